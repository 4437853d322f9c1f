/*
 * Builds command-line options out of plain functions, wrapping each in the step that the option's
 * parse returns. It also holds a failure flag that FailLater sets and nothing here clears.
 */
#include "cli/options.h"

namespace {
bool failedLater = false;
} // namespace

void FailLater() {
    failedLater = true;
}

bool FailedLater() {
    return failedLater;
}

OptionStep Effect(std::function<void()> effect) {
    // The constant 0 lets the stage go on to its next step.
    return [effect] {
        effect();
        return 0;
    };
}

OptionSpec PlainAction(const char* name, int (*run)(), const char* help) {
    return {name, nullptr, Stage::Action, [run](const std::string&) { return OptionStep(run); },
            help};
}

OptionSpec ValueAction(const char* name, const char* value_name, int (*run)(const std::string&),
                       const char* help) {
    return {
        name, value_name, Stage::Action,
        [run](const std::string& value) { return OptionStep([run, value] { return run(value); }); },
        help};
}

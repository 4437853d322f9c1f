/*
 * Builds option records and steps from plain functions, and keeps one process-wide failure mark
 * that nothing here clears.
 */
#include "runner/options.h"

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
    return [effect] {
        effect();
        return 0;
    };
}

OptionSpec PlainAction(const char* name, OptionStep run, const char* help) {
    return {name, nullptr, Stage::Action, [run](const std::string&) { return run; }, help};
}

// The value is copied into the step, which outlives parsing. It is first examined when the action
// runs.
OptionSpec ValueAction(const char* name, const char* value_name,
                       std::function<int(const std::string&)> run, const char* help) {
    return {
        name, value_name, Stage::Action,
        [run](const std::string& value) { return OptionStep([run, value] { return run(value); }); },
        help};
}

// Options and actions of the keyboard and the text screen.
#include <cstdio>
#include <string>
#include <vector>

#include "core/machine/keyboard.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/video/screen_text.h"
#include "runner/arguments.h"
#include "runner/machine_driver.h"
#include "runner/options.h"

namespace {

// The keys of a --type text, escapes resolved: key codes < $80 go through KeyPressed, codes with
// bit 7 set are latched as they are.
std::vector<int> ParseKeys(const std::string& text) {
    // As an example, the text A\r\xC1 gives the codes 65, 13 and 193.
    std::vector<int> keys;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c != '\\') {
            // The keyboard takes no multi-byte characters: such bytes would arrive as other keys.
            if (static_cast<unsigned char>(c) >= 0x80)
                throw UsageError("--type: not an ASCII character in '" + text + "' (use \\xHH)");
            keys.push_back(static_cast<unsigned char>(c));
            continue;
        }
        // Moves on to the character after the backslash, which must exist before the switch reads
        // it.
        if (++i >= text.size()) throw UsageError("--type: '\\' at the end of '" + text + "'");
        switch (text[i]) {
        case 'r':
        case 'n': keys.push_back(13); break;
        case 'e': keys.push_back(27); break;
        case '\\': keys.push_back('\\'); break;
        case 'x': {
            // At the end of the text substr returns fewer than two characters and does not throw,
            // so "\x4" gives "4" and fails the size test below.
            std::string hex = text.substr(i + 1, 2);
            // The digits are checked first because stoul would accept a sign or a leading space
            // and would stop quietly at a wrong character.
            if (hex.size() != 2 ||
                hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                throw UsageError("--type: bad \\x escape in '" + text + "'");
            keys.push_back(static_cast<int>(std::stoul(hex, nullptr, 16)));
            // Leaves i on the second digit; the loop's own increment then passes it.
            i += 2;
            break;
        }
        default: throw UsageError("--type: unknown escape in '" + text + "'");
        }
    }
    return keys;
}

// Bit 7 of the key code is the strobe: it is set while a key waits and cleared once the program
// has taken it.
bool StrobeClear(Machine& m) {
    return (m.keyboard.KeyCode.load(std::memory_order_relaxed) & 0x80) == 0;
}

// One deadline in emulated cycles covers the whole text, not each key: if the first key uses 400
// of 1000 cycles, 600 are left for all the others. Each key waits for a clear strobe, since
// storing it earlier would overwrite the one before.
int TypeKeys(Machine& m, MachineDriver& driver, const std::vector<int>& keys) {
    int64_t deadline = m.clock.EmulatedCycles.load() + driver.TimeoutCycles();
    for (int key : keys) {
        // RunFor may give up although the strobe is clear, for instance with no cycles left, so
        // the strobe itself decides whether typing goes on.
        if (!driver.RunFor(deadline - m.clock.EmulatedCycles.load(), StrobeClear) &&
            !StrobeClear(m))
            break;
        if (key < 0x80) {
            char byte = static_cast<char>(key);
            KeyPressed(m, &byte, 1);
        } else {
            m.keyboard.KeyCode.store(static_cast<uint8_t>(key), std::memory_order_relaxed);
        }
    }
    // Waits for the last key as well, so that the next action starts with an empty keyboard. After
    // the break above this is also where the failure is found.
    if (driver.RunFor(deadline - m.clock.EmulatedCycles.load(), StrobeClear) || StrobeClear(m))
        return 0;
    std::fprintf(stderr, "tarvelin-run: --type: the keys were not read within the timeout\n");
    return 1;
}

// The text of the --wait-text in progress: a stop condition is handed only the machine.
std::string wantedText;
bool WantedTextShown(Machine& m) {
    return DisplayedTextContains(m, wantedText);
}

// The text must be stored before RunFor, whose condition reads it. A miss is printed on standard
// output as the action's answer, and the status 1 keeps later actions from running.
int WaitText(MachineDriver& driver, const std::string& text) {
    wantedText = text;
    if (driver.RunFor(driver.TimeoutCycles(), WantedTextShown)) return 0;
    std::printf("text not found: %s\n", text.c_str());
    return 1;
}

int PrintScreenText(Machine& m) {
    for (int row = 0; row < 24; row++) {
        std::string line = DisplayedTextLine(m, row);
        // Cuts the trailing spaces: "AB  " is erased from index 2. For a blank line
        // find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line goes and an
        // empty one is printed.
        line.erase(line.find_last_not_of(' ') + 1);
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

} // namespace

void AddScreenOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options) {
    options.push_back({"--reset", nullptr, Stage::Action,
                       [&m](const std::string&) { return Effect([&m] { ResetMachine(m); }); },
                       "the Reset key"});
    options.push_back({"--type", "TEXT", Stage::Action,
                       [&m, &driver](const std::string& text) {
                           // The escapes are resolved during parsing, so a bad one is a usage
                           // error before the machine starts. The step keeps its own copy of the
                           // keys, because this vector is gone when it runs.
                           std::vector<int> keys = ParseKeys(text);
                           return OptionStep(
                               [&m, &driver, keys] { return TypeKeys(m, driver, keys); });
                       },
                       "type TEXT, one key after the program read the previous one "
                       "(\\r \\n Return, \\e Escape, \\\\, \\xHH)"});
    options.push_back(ValueAction(
        "--wait-text", "TEXT",
        [&driver](const std::string& text) { return WaitText(driver, text); },
        "run until a line of the text screen shows TEXT"));
    options.push_back(PlainAction(
        "--screen-text", [&m] { return PrintScreenText(m); },
        "print the 24 lines of the text screen"));
}

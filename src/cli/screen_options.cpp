// Options and actions of the keyboard and the text screen.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/machine_driver.h"
#include "cli/options.h"
#include "cli/screen_text.h"
#include "machine/keyboard.h"
#include "machine/processor_thread.h"

namespace {

// The keys of a --type text, escapes resolved: key codes < $80 go through KeyPressed, codes with
// bit 7 set are latched as they are.
std::vector<int> ParseKeys(const std::string& text) {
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
        // Moves on to the character after the backslash; a backslash that ends the text has none.
        if (++i >= text.size()) throw UsageError("--type: '\\' at the end of '" + text + "'");
        switch (text[i]) {
        case 'r':
        // \r and \n both become 13, the code of Return.
        case 'n': keys.push_back(13); break;
        case 'e': keys.push_back(27); break;
        case '\\': keys.push_back('\\'); break;
        case 'x': {
            // Near the end of the text substr returns fewer than two characters, which the size
            // test catches. The digit test is needed because stoul alone would accept a sign or a
            // space, or stop early at a wrong character.
            std::string hex = text.substr(i + 1, 2);
            if (hex.size() != 2 ||
                hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                throw UsageError("--type: bad \\x escape in '" + text + "'");
            keys.push_back(static_cast<int>(std::stoul(hex, nullptr, 16)));
            // Leaves i on the second digit; the loop's own i++ then steps past it. "\xC1" thus
            // gives the single key $C1.
            i += 2;
            break;
        }
        default: throw UsageError("--type: unknown escape in '" + text + "'");
        }
    }
    return keys;
}

// Bit 7 of KeyCode marks a key that the program has not taken yet.
bool StrobeClear() {
    return (m.keyboard.KeyCode.load(std::memory_order_relaxed) & 0x80) == 0;
}

// Types each key once the one before it has been read. The deadline is fixed once for the whole
// text, so every wait gets only what the earlier ones left over.
int TypeKeys(const std::vector<int>& keys) {
    int64_t deadline = m.clock.SimCycles.load() + TimeoutCycles();
    for (int key : keys) {
        // The second test accepts a strobe that was cleared just as the time ran out.
        if (!RunFor(deadline - m.clock.SimCycles.load(), StrobeClear) && !StrobeClear()) break;
        if (key < 0x80) {
            char byte = static_cast<char>(key);
            KeyPressed(&byte, 1);
        } else {
            // The code already has bit 7 set, so storing it also marks the key as waiting.
            m.keyboard.KeyCode.store(static_cast<uint8_t>(key), std::memory_order_relaxed);
        }
    }
    // Waits for the last key as well, so that the next action starts after the whole text was
    // read.
    if (RunFor(deadline - m.clock.SimCycles.load(), StrobeClear) || StrobeClear()) return 0;
    std::fprintf(stderr, "tarvelin-run: --type: the keys were not read within the timeout\n");
    return 1;
}

// The stop condition is a function without arguments, so the text reaches it through this
// variable, which must be set before the run starts.
std::string wantedText;
bool WantedTextShown() {
    return DisplayedTextContains(wantedText);
}

// Returns 1 when the text has not appeared within the timeout, which keeps the actions after it
// from running.
int WaitText(const std::string& text) {
    wantedText = text;
    if (RunFor(TimeoutCycles(), WantedTextShown)) return 0;
    std::printf("text not found: %s\n", text.c_str());
    return 1;
}

int PrintScreenText() {
    for (int row = 0; row < 24; row++) {
        std::string line = DisplayedTextLine(row);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0: the whole line is
        // erased and an empty one printed, so the output keeps its 24 lines.
        line.erase(line.find_last_not_of(' ') + 1);
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

} // namespace

void AddScreenOptions(std::vector<OptionSpec>& options) {
    options.push_back({"--reset", nullptr, Stage::Action,
                       [](const std::string&) { return Effect([] { InterCPU(1); }); },
                       "the Reset key"});
    options.push_back({"--type", "TEXT", Stage::Action,
                       [](const std::string& text) {
                           // Parsed before the step is made, so a bad escape is a usage error at
                           // start and not a failure in the middle of the run.
                           std::vector<int> keys = ParseKeys(text);
                           return OptionStep([keys] { return TypeKeys(keys); });
                       },
                       "type TEXT, one key after the program read the previous one "
                       "(\\r \\n Return, \\e Escape, \\\\, \\xHH)"});
    options.push_back(ValueAction("--wait-text", "TEXT", WaitText,
                                  "run until a line of the text screen shows TEXT"));
    options.push_back(
        PlainAction("--screen-text", PrintScreenText, "print the 24 lines of the text screen"));
}

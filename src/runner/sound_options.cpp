// Options and actions of the speaker and the cassette.
#include <cstdio>
#include <string>
#include <vector>

#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/platform/files.h"
#include "core/platform/media_file.h"
#include "core/sound/speaker.h"
#include "core/sound/tape.h"
#include "runner/arguments.h"
#include "runner/options.h"

namespace {

// Nobody hears the runner's sound: it is synthesised only for a recording.
bool recordChosen = false;

// OpenTape tells only that it failed. The file is therefore opened a second time to find the
// reason: a read problem is reported as such, and a file that opens well is reported as holding no
// audio.
int InsertTape(Machine& m, const std::string& path) {
    int32_t result = OpenTape(m, path);
    if (result == 0) return 0;
    platform::File file;
    if (std::string problem = file.OpenToRead(path, platform::MaxMediaFileBytes); !problem.empty())
        std::fprintf(stderr, "tarvelin-run: --tape: cannot open '%s': %s\n", path.c_str(),
                     problem.c_str());
    else
        std::fprintf(stderr, "tarvelin-run: --tape: no audio to play in '%s'\n", path.c_str());
    return 1;
}

} // namespace

// The stages fix the order whatever the command line says: --tape-out, --no-speaker and --filter
// act at AfterBoot, before --record starts at AfterReset, so the recording has these settings from
// its beginning. --tape waits for its turn among the actions.
void AddSoundOptions(Machine& m, std::vector<OptionSpec>& options) {
    options.push_back({"--record", "FILE.wav", Stage::AfterReset,
                       [&m](const std::string& path) {
                           // Set while parsing and not in the step, because main asks
                           // SoundConsumed before it starts the machine, and the step runs only
                           // during that start.
                           recordChosen = true;
                           // Whatever code SaveTape fails with becomes 1, since 2 and 3 have their
                           // own meaning as exit statuses.
                           return OptionStep([&m, path] { return SaveTape(m, path) ? 1 : 0; });
                       },
                       "record the sound into a WAV file until the end"});
    options.push_back(
        {"--tape-out", nullptr, Stage::AfterBoot,
         [&m](const std::string&) { return Effect([&m] { m.tape.OutTape.store(1); }); },
         "the cassette output feeds the sound"});
    options.push_back(
        {"--no-speaker", nullptr, Stage::AfterBoot,
         [&m](const std::string&) { return Effect([&m] { m.speaker.audible.store(0); }); },
         "the speaker does not feed the sound"});
    options.push_back({"--filter", "N", Stage::AfterBoot,
                       [&m](const std::string& text) {
                           // The number is read with the bounds 0 and 3 during parsing; the step
                           // only stores the result.
                           auto level = static_cast<int32_t>(ParseInteger("--filter", text, 0, 3));
                           return Effect([&m, level] { m.speaker.filterStrength.store(level); });
                       },
                       "sound filter: 0 none, 1 light, 2 medium, 3 heavy"});
    options.push_back({"--tape", "FILE", Stage::Action,
                       [&m](const std::string& path) {
                           // A missing file is a usage error; anything else there that is no
                           // tape fails the run.
                           if (!platform::PathExists(path))
                               throw UsageError("--tape: not a readable file: '" + path + "'");
                           // The path is copied into the step, which runs long after parsing. If
                           // the file has vanished by then, InsertTape reports it.
                           return OptionStep([&m, path] { return InsertTape(m, path); });
                       },
                       "insert FILE as the cassette"});
}

// Has its final answer only once the command line is parsed; before that it is false.
bool SoundConsumed() {
    return recordChosen;
}

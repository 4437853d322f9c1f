// Options and actions of frozen sessions and the settings file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/config/config.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/files.h"
#include "core/platform/trace.h"
#include "core/session/field_io.h"
#include "core/session/session.h"
#include "core/session/session_format.h"
#include "core/video/graphic.h"
#include "runner/file_reason.h"
#include "runner/machine_driver.h"
#include "runner/options.h"

namespace {

bool settingsChosen = false;

int Freeze(Machine& m, const std::string& path) {
    platform::Trace("Freeze: %s\n", path.c_str());
    return FreezeSession(m, path); // a failure has its alert: the file and the reason
}

// Whether the file begins with the header chunk that every frozen session begins with.
bool IsFrozenSession(const std::string& path) {
    using namespace session_format;
    platform::File file;
    if (!file.OpenToRead(path, kMaxSessionBytes).empty()) return false;
    uint8_t kind = 0xFF, version = 0xFF, byte = 0xFF;
    uint32_t length = 0;
    if (ReadInt8(&file, &kind) != 1 || ReadInt8(&file, &version) != 1 || kind != kHeaderKind ||
        version != kHeaderVersion)
        return false;
    ReadInt32(&file, &length);
    int64_t end = std::min<int64_t>(file.Position() + length, file.Size());
    do
        if (!BytesLeft(&file, end, 1) || ReadInt8(&file, &byte) != 1) return false;
    while (byte != 0);
    return BytesLeft(&file, end, 1 + 4) && ReadInt8(&file, &byte) == 1 && byte == kHeaderMarker;
}

int Unfreeze(Machine& m, MachineDriver& driver, const std::string& path) {
    std::string unreadable = CannotRead(path);
    // Anything else would restore nothing, or pieces of the machine from a stranger's bytes.
    if (unreadable.empty() && !IsFrozenSession(path)) {
        std::fprintf(stderr, "tarvelin-run: --unfreeze: not a frozen session: %s\n", path.c_str());
        return 1;
    }
    platform::Trace("Restore: %s\n", path.c_str());
    int failed = RestoreSession(m, path);
    driver.RestartPeriodicSteps();
    GraphicModeUpdate(m); // the restored screen is redrawn whole
    if (!failed) return 0;
    if (failed == 2) return 1; // refused, and the alert said why
    std::fprintf(stderr, "tarvelin-run: --unfreeze: cannot open '%s': %s\n", path.c_str(),
                 unreadable.empty() ? std::strerror(EIO) : unreadable.c_str());
    return 1;
}

} // namespace

void AddSessionOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options) {
    options.push_back(ValueAction(
        "--freeze", "FILE", [&m](const std::string& path) { return Freeze(m, path); },
        "freeze the machine into the session file FILE"));
    options.push_back(ValueAction(
        "--unfreeze", "FILE",
        [&m, &driver](const std::string& path) { return Unfreeze(m, driver, path); },
        "restore the machine from the session file FILE"));
    options.push_back({"--settings", nullptr, Stage::BeforeBoot,
                       [&m](const std::string&) {
                           return Effect([&m] {
                               settingsChosen = true;
                               // A file there that cannot be read has had its alert.
                               if (LoadConfig(m) == 2) FailLater();
                           });
                       },
                       "read the user's settings file and slots file (tarvelin-slots) at start "
                       "and write them at the end"});
}

int SaveSettingsIfChosen(Machine& m) {
    return settingsChosen ? SaveConfig(m) : 0;
}

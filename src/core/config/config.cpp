#include "core/config/config.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "core/config/slots_file.h"
#include "core/machine/cpu.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/places.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"
#include "core/sound/speaker.h"
#include "core/video/composite.h"
#include "core/video/graphic.h"

namespace {

constexpr const char* kConfigName = "VovuduviVozurIZ_settings";
constexpr int kConfigSize = 21;
// A longer file keeps what follows the settings; beyond this it is not a settings file.
constexpr int64_t kMaxConfigBytes = 1 << 20;

// The file's bytes, filled field after field.
struct ConfigBytes {
    uint8_t bytes[kConfigSize] = {};
    int length = 0; // offset of the next field

    void PutBytes(uint32_t value, int size) {
        for (int i = 0; i < size; i++)
            bytes[length++] = static_cast<uint8_t>(value >> (8 * i));
    }
    // The field's current value with the leading bytes that the file holds laid over it.
    uint32_t TakeBytes(uint32_t current, int size, int available) {
        uint32_t value = current;
        for (int i = 0; i < size; i++, length++) {
            if (length >= available) continue;
            value &= ~(0xFFu << (8 * i));
            value |= static_cast<uint32_t>(bytes[length]) << (8 * i);
        }
        return value;
    }
};

uint32_t SettingOf(int32_t value) {
    return static_cast<uint32_t>(value);
}

// One setting of the file: its size and how its machine value is read and set as raw bits.
struct ConfigField {
    int size;
    uint32_t (*get)(Machine& m);
    void (*set)(Machine& m, uint32_t bits);
};

// The file's layout, in order.
const ConfigField kFields[] = {
    // A speed outside the slider's range would stall the pacing or divide it by zero:
    // SetSpeed replaces it with 1000, and sets CyclesPerSlice.
    {4, [](Machine& m) { return SettingOf(m.clock.Speed.load()); },
     [](Machine& m, uint32_t bits) { SetSpeed(m, static_cast<int32_t>(bits)); }},
    {1, [](Machine& m) { return uint32_t{m.cpu.CMOS.load()}; },
     [](Machine& m, uint32_t bits) { m.cpu.CMOS.store(static_cast<uint8_t>(bits)); }},
    {4, [](Machine& m) { return SettingOf(m.video.DisplayModel.load()); },
     [](Machine& m, uint32_t bits) { m.video.DisplayModel.store(static_cast<int32_t>(bits)); }},
    {4, [](Machine& m) { return SettingOf(m.speaker.filterStrength.load()); },
     [](Machine& m, uint32_t bits) { m.speaker.filterStrength.store(static_cast<int32_t>(bits)); }},
    {1, [](Machine& m) { return uint32_t{m.diskSettings.turbo.load()}; },
     [](Machine& m, uint32_t bits) { m.diskSettings.turbo.store(static_cast<uint8_t>(bits)); }},
    {1, [](Machine& m) { return uint32_t{m.game.JoyControl.load()}; },
     [](Machine& m, uint32_t bits) { m.game.JoyControl.store(static_cast<uint8_t>(bits)); }},
    {4, [](Machine& m) { return std::bit_cast<uint32_t>(m.game.JoyMaximum.load()); },
     [](Machine& m, uint32_t bits) { m.game.JoyMaximum.store(std::bit_cast<float>(bits)); }},
    {1, [](Machine& m) { return uint32_t{m.speaker.audible.load()}; },
     [](Machine& m, uint32_t bits) { m.speaker.audible.store(static_cast<uint8_t>(bits)); }},
    {1, [](Machine& m) { return uint32_t{m.tape.OutTape.load()}; },
     [](Machine& m, uint32_t bits) { m.tape.OutTape.store(static_cast<uint8_t>(bits)); }},
};

} // namespace

std::string ConfigPath() {
    return platform::JoinPath(platform::UserSettingsDirectory(), kConfigName);
}

int32_t LoadConfig(Machine& m) {
    InstallSlotsFile(m);
    std::string path = ConfigPath();
    platform::RemoveStaleTemporaries(path);
    platform::File file;
    std::string problem = file.OpenToRead(path, kMaxConfigBytes);
    if (!problem.empty()) {
        platform::Trace("Settings not loaded\n");
        if (!platform::PathExists(path)) { // a new user sees the picture of a real monitor
            m.video.DisplayModel.store(CompositeModel);
            return 1;
        }
        platform::ShowAlert("Settings",
                            "The settings file " + path + " cannot be read (" + problem +
                                "); the settings keep their values.",
                            "OK");
        return 2;
    }
    ConfigBytes in;
    int64_t got = file.Read(in.bytes, kConfigSize);
    int available = got > 0 ? static_cast<int>(got) : 0;
    for (const ConfigField& field : kFields)
        field.set(m, in.TakeBytes(field.get(m), field.size, available));
    return 0;
}

int32_t SaveConfig(Machine& m) {
    ConfigBytes out;
    for (const ConfigField& field : kFields)
        out.PutBytes(field.get(m), field.size);
    // A longer file keeps what follows the 21 bytes: the new content is the old one with its
    // first 21 bytes replaced, and it replaces the file in one step.
    std::string path = ConfigPath();
    std::vector<uint8_t> content;
    std::string error = platform::MakeDirectories(platform::UserSettingsDirectory(), 0700);
    if (error.empty() && platform::PathExists(path))
        error = platform::ReadWholeRegularFile(path, kMaxConfigBytes, &content);
    if (content.size() < kConfigSize) content.resize(kConfigSize);
    std::copy(std::begin(out.bytes), std::end(out.bytes), content.begin());
    if (!error.empty() ||
        !platform::ReplaceFileContent(path, content.data(), content.size(), &error)) {
        platform::Trace("Settings not saved\n");
        platform::ShowAlert(
            "Settings", "The settings could not be saved in " + path + " (" + error + ").", "OK");
        return 1;
    }
    platform::Trace("Speed=%i\n", m.clock.Speed.load());
    return SaveSlotsFile(m);
}

/*
 * Loads and saves the emulator's settings as a 21-byte record in the user's settings directory.
 * LoadConfig reads the record into a ConfigBytes and takes the fields from it one by one;
 * SaveConfig puts them into another in the same order. The record holds no names or sizes, so both
 * functions must agree on the order and width of every field. A change to one needs the same
 * change in the other, and in kConfigSize.
 */
#include "config/config.h"

#include <bit>
#include <cstdio>

#include "disk/disk.h"
#include "machine/cpu.h"
#include "machine/processor_thread.h"
#include "machine/switches.h"
#include "platform/files.h"
#include "platform/places.h"
#include "sound/speaker.h"
#include "video/graphic.h"

namespace {

constexpr const char* kConfigName = "VovuduviVozurIZ_settings";
// The sum of the field sizes in file order: 4 + 1 + 4 + 4 + 1 + 1 + 4 + 1 + 1.
constexpr int kConfigSize = 21;

// The file's bytes, filled field after field.
struct ConfigBytes {
    uint8_t bytes[kConfigSize] = {};
    int length = 0; // bytes present (when loading) or written so far

    // Lowest byte first, whatever the host's byte order: a speed of 1000 ($3E8) is stored as E8 03
    // 00 00. There is no bounds check, so the sizes put must not add up to more than kConfigSize.
    void PutBytes(uint32_t value, int size) {
        for (int i = 0; i < size; i++)
            bytes[length++] = static_cast<uint8_t>(value >> (8 * i));
    }
    // The field's current value with the leading bytes that the file holds laid over it.
    uint32_t TakeBytes(uint32_t current, int size, int available) {
        uint32_t value = current;
        for (int i = 0; i < size; i++, length++) {
            // length still advances past the end of a short file, so later fields keep their
            // offsets and their current values. With 2 bytes available, 10 27 laid over a current
            // $000003E8 gives $00002710.
            if (length >= available) continue;
            value &= ~(0xFFu << (8 * i));
            value |= static_cast<uint32_t>(bytes[length]) << (8 * i);
        }
        return value;
    }
};

// Keeps the bit pattern, so a negative setting comes back unchanged through the cast in
// LoadConfig.
uint32_t SettingOf(int32_t value) {
    return static_cast<uint32_t>(value);
}

} // namespace

std::string ConfigPath() {
    return platform::JoinPath(platform::UserSettingsDirectory(), kConfigName);
}

int32_t LoadConfig() {
    platform::File file(ConfigPath(), platform::OpenMode::ReadOnly);
    if (!file.IsOpen()) {
        std::printf("ERREUR LOAD CONFIG\n");
        return 1;
    }
    ConfigBytes in;
    int64_t got = file.Read(in.bytes, kConfigSize);
    // A failed or empty read counts as 0 bytes, and each field is then set to the value it already
    // had.
    int available = got > 0 ? static_cast<int>(got) : 0;

    // A speed outside the slider's range would stall or divide the pacing by zero: SetSpeed
    // replaces it with 1000.
    SetSpeed(static_cast<int32_t>(in.TakeBytes(SettingOf(Speed.load()), 4, available)));
    CMOS.store(static_cast<uint8_t>(in.TakeBytes(CMOS.load(), 1, available)));
    DisplayModel.store(
        static_cast<int32_t>(in.TakeBytes(SettingOf(DisplayModel.load()), 4, available)));
    SpkFilter.store(static_cast<int32_t>(in.TakeBytes(SettingOf(SpkFilter.load()), 4, available)));
    TurboDisk.store(static_cast<uint8_t>(in.TakeBytes(TurboDisk.load(), 1, available)));
    JoyControl.store(static_cast<uint8_t>(in.TakeBytes(JoyControl.load(), 1, available)));
    // The float travels as its raw 32 bits, not converted to an integer, so its fraction survives.
    JoyMaximum.store(std::bit_cast<float>(
        in.TakeBytes(std::bit_cast<uint32_t>(JoyMaximum.load()), 4, available)));
    OutSpk.store(static_cast<uint8_t>(in.TakeBytes(OutSpk.load(), 1, available)));
    OutTape.store(static_cast<uint8_t>(in.TakeBytes(OutTape.load(), 1, available)));
    return 0;
}

int32_t SaveConfig() {
    // Not truncated: a longer file keeps what follows the 21 bytes.
    platform::File file(ConfigPath(), platform::OpenMode::CreateWrite);
    if (!file.IsOpen()) {
        std::printf("ERREUR SAVE CONFIG\n");
        return 1;
    }
    ConfigBytes out;
    out.PutBytes(SettingOf(Speed.load()), 4);
    out.PutBytes(CMOS.load(), 1);
    out.PutBytes(SettingOf(DisplayModel.load()), 4);
    out.PutBytes(SettingOf(SpkFilter.load()), 4);
    out.PutBytes(TurboDisk.load(), 1);
    out.PutBytes(JoyControl.load(), 1);
    out.PutBytes(std::bit_cast<uint32_t>(JoyMaximum.load()), 4);
    out.PutBytes(OutSpk.load(), 1);
    out.PutBytes(OutTape.load(), 1);
    file.Write(out.bytes, kConfigSize);
    std::printf("Speed=%i\n", Speed.load());
    return 0;
}

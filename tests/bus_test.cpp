/*
 * Checks how bus reads and writes are routed: to the I/O handlers, to RAM with its refresh marks,
 * to the language card, and to the firmware that InitBus loads. The first fixture fills the ROM
 * with a pattern and maps memory itself, so those tests need no firmware file. The second leaves
 * the loading to each test, which points the ROM directory somewhere before calling InitBus. The
 * recording handlers report through two variables of the file, which link a bus access to the
 * expectations after it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cards/language_card.h"
#include "core/machine/builtin_firmware.h"
#include "core/machine/bus.h"
#include "core/machine/machine.h"
#include "core/platform/places.h"
#include "test_support.h"

namespace {

// Kept outside the fixture because the handlers are plain functions that can hold no state of
// their own. SetUp clears the count but not lastLow, which means something only after a recorded
// call.
uint8_t lastLow = 0;
int calls = 0;
uint8_t RecordRead(Machine&, uint8_t low) {
    lastLow = low;
    calls++;
    return 0x5A;
}
void RecordWrite(Machine&, uint8_t low, uint8_t) {
    lastLow = low;
    calls++;
}

class BusTest : public MachineTest {
  protected:
    void SetUp() override {
        // The factor 7 makes neighbouring bytes differ, so a read from the wrong address nearby is
        // noticed. The pattern repeats every 256 bytes.
        for (int i = 0; i < 16384; i++)
            m.memory.rom[i] = static_cast<uint8_t>(i * 7);
        InitMem(m);
        calls = 0;
    }
};

class InitBusTest : public MachineTest {};

TEST_F(BusTest, IOPageGoesToTheHandlersAndNothingElseDoes) {
    SetIOHooks(m, 6, RecordWrite, RecordRead);
    // Slot 6 has entry 8 + 6 = 14, the E in $C0E5. The handler receives the whole low byte, $E5,
    // not just the line number 5.
    EXPECT_EQ(m.IOReadBase[14], RecordRead);
    EXPECT_EQ(m.IOWriteBase[14], RecordWrite);
    EXPECT_EQ(ReadBus(m, 0xC0E5), 0x5A);
    EXPECT_EQ(lastLow, 0xE5);
    WriteBus(m, 0xC0E0, 1);
    EXPECT_EQ(lastLow, 0xE0);
    EXPECT_EQ(calls, 2);
    // $C100 lies just past the I/O page: the count staying at 2 shows that neither handler ran.
    EXPECT_EQ(ReadBus(m, 0xC100), ReadMemory(m, 0xC100));
    EXPECT_EQ(calls, 2);
}

TEST_F(BusTest, HooksOutsideTheirSlotsChangeNothing) {
    IOReadHandler before[16];
    std::memcpy(before, m.IOReadBase, sizeof before);
    // The slots just outside 0 to 7. Their entries would be 16, past the end of the table, and 7,
    // which belongs to no slot.
    SetIOHooks(m, 8, RecordWrite, RecordRead);
    SetIOHooks(m, -1, RecordWrite, RecordRead);
    EXPECT_EQ(std::memcmp(before, m.IOReadBase, sizeof before), 0);
}

TEST_F(BusTest, WritesAboveTheRamFollowTheLanguageCard) {
    // ram_index is the place in the card's RAM. With bankOne set, $D123 goes to 0x1123, otherwise
    // to 0x0123; $E456 goes to 0x2456 in either bank, as $E000 begins at 0x2000.
    struct Case {
        uint8_t write, read;
        int page;
        uint16_t address;
        int ram_index; // -1: the write is dropped
    } cases[] = {
        {1, 0, 1, 0xD123, 0x1123}, {1, 0, 0, 0xD123, 0x0123}, {1, 0, 0, 0xE456, 0x2456},
        {0, 0, 0, 0xF000, -1},     {1, 0, 0, 0xC100, -1},     {1, 0, 0, 0xCFFF, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        InitMem(m);
        std::memset(LanguageCard(m).ram, 0, sizeof LanguageCard(m).ram);
        std::memset(m.RefMem, 0, sizeof m.RefMem);
        LanguageCard(m).writeEnabled = c.write;
        LanguageCard(m).readRam = c.read;
        LanguageCard(m).bankOne = c.page;
        MapLanguageCard(m);
        // Taken before the write: with readRam 0 the same byte must still be read afterwards, even
        // where the card's RAM took the $A5.
        uint8_t romByte = ReadMemory(m, c.address);
        WriteBus(m, c.address, 0xA5);
        EXPECT_EQ(ReadMemory(m, c.address), romByte) << "the processor reads the ROM";
        if (c.ram_index >= 0)
            EXPECT_EQ(LanguageCard(m).ram[c.ram_index], 0xA5);
        else
            for (uint8_t b : LanguageCard(m).ram)
                ASSERT_EQ(b, 0);
    }
}

// Every write lands in RAM; only the pages a screen mode shows (text and lo-res $0400-$0BFF,
// hi-res $2000-$5FFF) carry a mark for the screen refresh.
TEST_F(BusTest, WritesMarkOnlyTheScreensPages) {
    const struct {
        uint16_t address;
        bool marked;
    } cases[] = {{0x0000, false}, {0x03FF, false}, {0x0400, true}, {0x0BFF, true},
                 {0x0C00, false}, {0x1FFF, false}, {0x2000, true}, {0x5FFF, true},
                 {0x6000, false}, {0xBFFF, false}};
    for (const auto& c : cases) {
        // Marks stay set once made, so they are cleared for each address.
        std::memset(m.RefMem, 0, sizeof m.RefMem);
        WriteBus(m, c.address, 0xA7);
        EXPECT_EQ(ReadMemory(m, c.address), 0xA7) << std::hex << c.address;
        EXPECT_EQ(m.memory.ram[c.address], 0xA7) << std::hex << c.address;
        EXPECT_EQ(m.RefMem[c.address], c.marked ? 1 : 0) << std::hex << c.address;
    }
}

TEST_F(InitBusTest, LoadsTheFirmwareImage) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    auto bytes = ReadFileBytes(rom);
    ASSERT_EQ(bytes.size(), 20480u);
    platform::SetRomDirectory(TestDataDir() + "/apple2");
    ASSERT_EQ(InitBus(m), platform::RomFile::Used);
    // The 20480-byte image begins at $B000: $FFFC is byte 0x4FFC (20476) and $C600 is byte 0x1600
    // (5632).
    EXPECT_EQ(ReadMemory(m, 0xFFFC), bytes[20476]);
    EXPECT_EQ(ReadMemory(m, 0xC600), bytes[5632]);
    EXPECT_EQ(ReadMemory(m, 0xFFFC) | ReadMemory(m, 0xFFFD) << 8, 0xFA62);
}

TEST_F(InitBusTest, WrongSizedFirmwareIsRefusedWithTheReason) {
    TempDir dir;
    // An empty file and sizes one byte off an accepted one, so that a check by range instead of
    // exact size would fail.
    for (size_t size : {0, 12289, 16383, 20479, 20481}) {
        WriteFileBytes(dir.File("Apple2.rom"), std::vector<uint8_t>(size, 0xA5));
        platform::SetRomDirectory(dir.path());
        // Cleared in each round, so the match with the built-in firmware below must come from this
        // call of InitBus.
        std::memset(m.memory.rom, 0, sizeof m.memory.rom);
        std::string problem;
        testing::internal::CaptureStderr();
        EXPECT_EQ(InitBus(m, &problem), platform::RomFile::Refused) << size;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      "'" + dir.File("Apple2.rom") + "' has " + std::to_string(size) +
                      " bytes; the sizes accepted are 20480"),
                  std::string::npos);
        EXPECT_EQ(problem, dir.File("Apple2.rom") + ": not a firmware image: " +
                               std::to_string(size) + " bytes, not 20480, 16384 or 12288");
        EXPECT_EQ(std::memcmp(m.memory.rom, BuiltinRom, sizeof m.memory.rom), 0)
            << "the built-in one instead";
    }
    std::string missing;
    platform::SetRomDirectory(dir.File("none"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitBus(m, &missing), platform::RomFile::Missing);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(missing, "Apple2.rom: not found in " + dir.File("none"));
    platform::SetRomDirectory("");
}

TEST_F(InitBusTest, MissingFirmwareGivesTheAlertThenTheBuiltInOne) {
    TempDir empty;
    platform::SetRomDirectory(empty.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitBus(m), platform::RomFile::Missing);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'Apple2.rom' not found!"),
              std::string::npos);
    // The ROM array begins at $C000, so the reset vector at $FFFC is at 0x3FFC, low byte first.
    EXPECT_EQ(ReadMemory(m, 0xFFFC) | ReadMemory(m, 0xFFFD) << 8,
              BuiltinRom[0x3FFC] | BuiltinRom[0x3FFD] << 8);
    EXPECT_EQ(std::memcmp(m.memory.rom, BuiltinRom, sizeof BuiltinRom), 0);
}

} // namespace

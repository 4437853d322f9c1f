// The built-in firmware image and character set: vectors, fixed bytes, and the screen, keyboard
// and lo-res entry points run on the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/machine/builtin_firmware.h"
#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/keyboard.h"
#include "core/machine/machine.h"
#include "disk_controller.h"
#include "test_support.h"

namespace {

// BuiltinRom starts at $C000, so $FA62 is read at index 0x3A62. The address must be $C000 or
// above, since a lower one would index before the array.
uint8_t Rom(uint16_t address) {
    return BuiltinRom[address - 0xC000];
}
// Joins two bytes, low byte first as the 6502 stores words: 62 FA at $FFFC gives 0xFA62.
uint16_t RomWord(uint16_t address) {
    return Rom(address) | Rom(address + 1) << 8;
}

// Where a called routine lands when it returns. Call stops as soon as the program counter gets
// here, so nothing needs to be stored at this address.
constexpr uint16_t ReturnTrap = 0x0300;

class FirmwareTest : public MachineTest {
  protected:
    // The ROM has to be in the machine before the firmware calls below, because they execute it.
    // The calls leave normal text, the default output and input routines and a cleared screen, and
    // the printing tests start from that state.
    void SetUp() override {
        ResetMachineForTest(m);
        std::memcpy(m.memory.rom, BuiltinRom, sizeof m.memory.rom);
        InitMem(m);
        Call(0xFE84); // SETNORM
        Call(0xFB2F); // INIT
        Call(0xFE93); // SETVID
        Call(0xFE89); // SETKBD
        Call(0xFC58); // HOME
    }
    // Runs the routine at `address` until it returns.
    void Call(uint16_t address, uint8_t a = 0, uint8_t x = 0, uint8_t y = 0) {
        m.cpu.SP = 0xFF;
        // RTS pulls the low byte, then the high byte, and adds one. The stack therefore holds
        // $02FF, low byte at $01FE, and with SP at 0xFD the first pull reads exactly that byte.
        m.memory.ram[0x01FF] = (ReturnTrap - 1) >> 8;
        m.memory.ram[0x01FE] = (ReturnTrap - 1) & 0xFF;
        m.cpu.SP = 0xFD;
        m.cpu.A = a;
        m.cpu.X = x;
        m.cpu.Y = y;
        m.cpu.PC = address;
        // The limit turns a routine that never returns into a failure instead of a hang. The
        // assertion leaves Call alone, and the test that called it goes on.
        for (int steps = 0; m.cpu.PC != ReturnTrap; steps++) {
            ASSERT_LT(steps, 2000000) << "no return from $" << std::hex << address;
            Step(m);
        }
    }
    void Print(const std::string& text) {
        // COUT takes characters with bit 7 set, so 'H' (0x48) is sent as 0xC8. Control codes
        // already written that way, such as \x88, pass unchanged.
        for (char c : text)
            Call(0xFDED, static_cast<uint8_t>(c | 0x80));
    }
    // Text row `row` as ASCII (normal characters only).
    std::string Row(int row) {
        // Text rows are interleaved in memory: neighbours within a group of eight lie 128 bytes
        // apart, and each group starts 40 bytes after the one before. Row 23 gives 0x0400 + 7 *
        // 128 + 2 * 40 = 0x07D0.
        uint16_t base = 0x0400 + (row & 7) * 128 + (row / 8) * 40;
        std::string text;
        for (int column = 0; column < 40; column++)
            text += static_cast<char>(m.memory.ram[base + column] & 0x7F);
        // On a blank row find_last_not_of returns npos, and adding one wraps it to 0, so the whole
        // text is erased and the row reads as "".
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
};

TEST(FirmwareImageTest, VectorsAndIdentificationBytes) {
    struct Case {
        uint16_t address;
        unsigned value;
        bool word;
    } cases[] = {
        {0xFFFA, 0x03FB, true}, // NMI through the page-3 jump
        {0xFFFC, 0xFA62, true}, // reset
        {0xFFFE, 0xFA40, true}, // IRQ and BRK
        {0xFBB3, 0xEA, false},  {0xFBC0, 0xEA, false},
        {0xFB1E, 0xAD, false},  {0xFF58, 0x60, false}, // the RTS cards call to find their slot
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.word ? RomWord(c.address) : Rom(c.address), c.value)
            << "$" << std::hex << c.address;
}

TEST(FirmwareImageTest, BootProgramFillsItsSlotPageAndFindsTheBlockDriver) {
    // Disk II identification: bytes 1, 3, 5 and 7.
    for (auto [address, value] :
         {std::pair{0xC601, 0x20}, {0xC603, 0x00}, {0xC605, 0x03}, {0xC607, 0x3C}})
        EXPECT_EQ(Rom(address), value) << std::hex << address;
    EXPECT_NE(Rom(0xC65C), 0x00) << "the sector reader's entry holds code";
    // A block device: $C6FF is the driver's entry in the page (below $F9), $C6FE its abilities.
    uint16_t entry = 0xC600 + Rom(0xC6FF);
    // An offset of at most 0xF8 lets the three bytes of the jump end by $C6FA, clear of the bytes
    // at $C6FE and $C6FF.
    EXPECT_LT(Rom(0xC6FF), 0xF9);
    EXPECT_EQ(Rom(0xC6FE), 0x07) << "status, read and write";
    // 0x4C is JMP absolute. The check is an assertion because the next lines read the two bytes
    // after it as the jump's target, which must lie from $C800 to $CFFF.
    ASSERT_EQ(Rom(entry), 0x4C);
    EXPECT_GE(RomWord(entry + 1), 0xC800);
    EXPECT_LT(RomWord(entry + 1), 0xD000);
    // The range is half open: `to` is the first address not examined, so adjoining ranges can
    // share a boundary.
    auto empty = [](uint16_t from, uint16_t to) {
        return std::all_of(BuiltinRom + (from - 0xC000), BuiltinRom + (to - 0xC000),
                           [](uint8_t b) { return b == 0; });
    };
    EXPECT_TRUE(empty(0xC000, 0xC600)) << "I/O page and slots 1-5";
    EXPECT_TRUE(empty(0xC700, 0xC800)) << "slot 7";
    EXPECT_FALSE(empty(0xC600, 0xC700));
}

TEST(FirmwareImageTest, EveryEntryPointHoldsCode) {
    // Each documented entry either holds its routine or jumps into the firmware.
    const uint16_t entries[] = {
        0xF800, 0xF819, 0xF828, 0xF832, 0xF836, 0xF847, 0xF85F, 0xF864, 0xF871, 0xF941, 0xF948,
        0xFA62, 0xFB1E, 0xFB2F, 0xFB39, 0xFB40, 0xFB4B, 0xFB5B, 0xFBC1, 0xFBDD, 0xFC10, 0xFC1A,
        0xFC22, 0xFC42, 0xFC58, 0xFC62, 0xFC66, 0xFC70, 0xFC9C, 0xFCA8, 0xFD0C, 0xFD1B, 0xFD35,
        0xFD67, 0xFD6A, 0xFD6F, 0xFD8B, 0xFD8E, 0xFDDA, 0xFDE3, 0xFDED, 0xFDF0, 0xFE2C, 0xFE80,
        0xFE84, 0xFE89, 0xFE93, 0xFF3A, 0xFF3F, 0xFF4A, 0xFF59, 0xFF65, 0xFF69};
    // An entry starting with 0x00 would be a BRK or an unfilled gap. If it starts with a JMP, the
    // target must be at $D000 or above, outside the I/O and slot pages.
    for (uint16_t entry : entries) {
        EXPECT_NE(Rom(entry), 0x00) << std::hex << entry;
        if (Rom(entry) == 0x4C) { EXPECT_GE(RomWord(entry + 1), 0xD000) << std::hex << entry; }
    }
}

TEST(FirmwareImageTest, CharacterSetHas64DistinctShapesRepeatedFourTimes) {
    // Each shape is eight bytes, one per row, built from a pointer range because zero bytes are
    // part of it. Two equal shapes would merge in the set and bring its size below 64.
    std::set<std::string> shapes;
    for (int c = 0; c < 64; c++)
        shapes.insert(std::string(BuiltinCharacters + 8 * c, BuiltinCharacters + 8 * c + 8));
    EXPECT_EQ(shapes.size(), 64u);
    for (int copy = 1; copy < 4; copy++)
        EXPECT_EQ(std::memcmp(BuiltinCharacters, BuiltinCharacters + 512 * copy, 512), 0);
    for (int row = 0; row < 8; row++)
        EXPECT_EQ(BuiltinCharacters[8 * 0x20 + row], 0) << "space is blank";
    for (uint8_t byte : BuiltinCharacters)
        EXPECT_EQ(byte & 1, 0) << "bit 0 is not shown";
}

TEST_F(FirmwareTest, BascalcGivesTheTextRowAddresses) {
    for (auto [row, base] : {std::pair{0, 0x0400},
                             {1, 0x0480},
                             {7, 0x0780},
                             {8, 0x0428},
                             {15, 0x07A8},
                             {16, 0x0450},
                             {23, 0x07D0}}) {
        // The row goes in A and the address comes back in $28 and $29, low byte first. The values
        // in X and Y are markers that show both registers survive the call.
        Call(0xFBC1, static_cast<uint8_t>(row), 0x12, 0x34);
        EXPECT_EQ(m.memory.ram[0x28] | m.memory.ram[0x29] << 8, base) << row;
        EXPECT_EQ(m.cpu.X, 0x12);
        EXPECT_EQ(m.cpu.Y, 0x34);
    }
}

TEST_F(FirmwareTest, CoutPrintsWrapsAndScrollsInTheWindow) {
    EXPECT_EQ(m.memory.ram[0x25], 0) << "HOME puts the cursor at the top";
    Print("HELLO");
    Call(0xFD8E); // CROUT
    Call(0xFDDA, 0xA9);
    EXPECT_EQ(Row(0), "HELLO");
    EXPECT_EQ(Row(1), "A9");
    Call(0xFE80); // SETINV
    Print("I");
    Call(0xFE84);
    // "A9" took columns 0 and 1 of row 1, so the letter lands at 0x0480 + 2. Inverse keeps the low
    // six bits of the code: 0xC9 & 0x3F = 0x09.
    EXPECT_EQ(m.memory.ram[0x0482], 0x09) << "inverse I";
    Call(0xFC58);
    Print(std::string(45, 'X'));
    EXPECT_EQ(Row(0), std::string(40, 'X'));
    EXPECT_EQ(Row(1), "XXXXX");
    // The wrapped text left the cursor on row 1. Twenty-two returns bring it to row 23 and the
    // last one scrolls, moving the five X's from row 1 to row 0.
    for (int i = 0; i < 23; i++)
        Call(0xFD8E);
    EXPECT_EQ(Row(0), "XXXXX") << "one line scrolled off the top";
    EXPECT_EQ(Row(23), "");
    EXPECT_EQ(m.memory.ram[0x25], 23);
    // CLREOL from the cursor.
    Call(0xFC58);
    // Three backspaces take the cursor from column 6 back to column 3 without erasing, so CLREOL
    // removes D, E and F.
    Print("ABCDEF\x88\x88\x88");
    Call(0xFC9C);
    EXPECT_EQ(Row(0), "ABC");
}

TEST_F(FirmwareTest, RdkeyShowsAFlashingCursorAndReturnsTheKey) {
    Print("Q");
    m.memory.ram[0x0401] = 0xA0;
    // Bit 7 set means a key is waiting, so RDKEY finds 'A' (0xC1) at once. Without it the call
    // would wait until the step limit.
    m.keyboard.KeyCode = 0xC1;
    Call(0xFD0C);
    EXPECT_EQ(m.cpu.A, 0xC1);
    EXPECT_EQ(m.keyboard.KeyCode.load() & 0x80, 0) << "strobe cleared";
    EXPECT_EQ(m.memory.ram[0x0401], 0xA0) << "the character under the cursor is back";
}

TEST_F(FirmwareTest, LoresPlotLinesAndScrn) {
    Call(0xFB40); // SETGR: mixed mode, graphics cleared
    EXPECT_EQ(m.memory.ram[0x22], 20) << "text window below the graphics";
    // SETCOL copies the colour into both nibbles, so that it can serve even and odd rows alike.
    Call(0xF864, 0x05);
    EXPECT_EQ(m.memory.ram[0x30], 0x55);
    // Two lo-res rows share one text row: row 3 falls in text row 1 at 0x0480, and column 2 makes
    // it 0x0482.
    Call(0xF800, 3, 0, 2); // PLOT row 3 (odd: high nibble), column 2
    EXPECT_EQ(m.memory.ram[0x0482], 0x50);
    // $2C holds the last column HLINE draws, itself included. $2D does the same below for VLINE's
    // last row.
    m.memory.ram[0x2C] = 9;
    Call(0xF864, 0x0A);
    Call(0xF819, 10, 0, 4); // HLINE row 10, columns 4-9
    for (int column = 4; column <= 9; column++)
        EXPECT_EQ(m.memory.ram[0x0680 + column], 0x0A) << column; // text row 5, low nibble
    EXPECT_EQ(m.memory.ram[0x0683], 0x00);
    m.memory.ram[0x2D] = 47;
    Call(0xF864, 0x0C);
    Call(0xF828, 40, 0, 39); // VLINE column 39, rows 40-47
    // SCRN returns the colour of one block in A, whichever nibble holds it. Row 39, just above the
    // line, must still be black.
    for (int row : {40, 45, 47}) {
        Call(0xF871, static_cast<uint8_t>(row), 0, 39);
        EXPECT_EQ(m.cpu.A, 0x0C) << row;
    }
    Call(0xF871, 39, 0, 39);
    EXPECT_EQ(m.cpu.A, 0x00);
    Call(0xF871, 3, 0, 2);
    EXPECT_EQ(m.cpu.A, 0x05);
}

// The block driver of slot 6 on a blank image in ProDOS order, made by the disk code.
class BlockDriverTest : public FirmwareTest {
  protected:
    void SetUp() override {
        FirmwareTest::SetUp();
        image = dir.File("blank.po");
        // 143360 bytes are 280 blocks of 512. The sector order is chosen before the image is read,
        // so that the file is taken in ProDOS order.
        WriteFileBytes(image, std::vector<uint8_t>(143360, 0));
        m.diskSettings.sectorOrder = 1;
        InitDisk(Disk6(m));
        testing::internal::CaptureStdout();
        ASSERT_EQ(Disk6(m).Drive1.ReadImage(m, image), 0);
        testing::internal::GetCapturedStdout();
    }
    // Runs command `command` for `block` of `unit` with the buffer at `buffer`; A and carry.
    std::pair<uint8_t, bool> Driver(uint8_t command, uint16_t block, uint16_t buffer,
                                    uint8_t unit = 0x60) {
        // The ProDOS driver parameters: command, unit, then buffer and block, each low byte first.
        // The unit has the slot in bits 4 to 6 and the drive in bit 7, so 0x60 is slot 6 drive 1
        // and 0xE0 is drive 2.
        m.memory.ram[0x42] = command;
        m.memory.ram[0x43] = unit;
        m.memory.ram[0x44] = buffer & 0xFF;
        m.memory.ram[0x45] = buffer >> 8;
        m.memory.ram[0x46] = block & 0xFF;
        m.memory.ram[0x47] = block >> 8;
        Call(static_cast<uint16_t>(0xC600 + Rom(0xC6FF)));
        return {m.cpu.A, m.cpu.P & 1};
    }
    TempDir dir;
    std::string image;
};

TEST_F(BlockDriverTest, WritesBlocksThatReadBackAndReachTheImageFile) {
    for (int i = 0; i < 512; i++)
        m.memory.ram[0x2000 + i] = static_cast<uint8_t>(i * 7 + 3);
    m.memory.ram[0x26] = 0x34;
    m.memory.ram[0x27] = 0x12;
    const uint16_t blocks[] = {37, 0, 279, 12}; // tracks 4, 0, 34 and 1: the head moves both ways
    for (uint16_t block : blocks) {
        SCOPED_TRACE(block);
        // Marks the buffer with the block's low byte (279 gives 0x17), so the four blocks differ
        // and one read in place of another shows.
        m.memory.ram[0x2000] = static_cast<uint8_t>(block);
        EXPECT_EQ(Driver(2, block, 0x2000), (std::pair<uint8_t, bool>{0, false}));
        // Filling the target first means a read that reports success but stores nothing cannot
        // pass.
        std::memset(m.memory.ram + 0x3000, 0xEE, 512);
        EXPECT_EQ(Driver(1, block, 0x3000), (std::pair<uint8_t, bool>{0, false}));
        EXPECT_EQ(std::memcmp(m.memory.ram + 0x2000, m.memory.ram + 0x3000, 512), 0);
    }
    for (uint16_t other = 32; other < 40; other++) { // the rest of track 4 is untouched
        if (other == 37) continue;
        EXPECT_EQ(Driver(1, other, 0x3000), (std::pair<uint8_t, bool>{0, false}));
        EXPECT_EQ(std::count(m.memory.ram + 0x3000, m.memory.ram + 0x3200, 0), 512) << other;
    }
    EXPECT_EQ(m.memory.ram[0x26] | m.memory.ram[0x27] << 8, 0x1234) << "GBASL kept";

    testing::internal::CaptureStdout();
    ASSERT_EQ(Disk6(m).Drive1.CloseImage(m, &image), 0); // writes the image back
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Erreur"), std::string::npos)
        << "no damaged field";
    std::vector<uint8_t> file = ReadFileBytes(image);
    // Only 0x3000 was used for reading, so 0x2000 still holds the pattern and needs just its mark
    // again. In ProDOS order block n starts at byte 512 * n, so block 37 is at 18944.
    for (uint16_t block : blocks) {
        m.memory.ram[0x2000] = static_cast<uint8_t>(block);
        EXPECT_EQ(std::memcmp(file.data() + 512 * block, m.memory.ram + 0x2000, 512), 0) << block;
    }
}

TEST_F(BlockDriverTest, ErrorsComeBackWithCarrySet) {
    EXPECT_EQ(Driver(0, 0, 0x2000), (std::pair<uint8_t, bool>{0, false})) << "status";
    // The count comes back with its low byte in X and its high byte in Y: 0x18 and 0x01 make 280.
    // Block 279 is thus the last valid one.
    EXPECT_EQ(m.cpu.X | m.cpu.Y << 8, 280) << "blocks on the volume";
    EXPECT_EQ(Driver(1, 280, 0x2000), (std::pair<uint8_t, bool>{0x27, true})) << "past the end";
    EXPECT_EQ(Driver(3, 0, 0x2000), (std::pair<uint8_t, bool>{0x27, true})) << "format";
    EXPECT_EQ(Driver(1, 2, 0x2000, 0xE0), (std::pair<uint8_t, bool>{0x28, true})) << "no disk";
    Disk6(m).Drive1.Protect = 1;
    EXPECT_EQ(Driver(2, 2, 0x2000), (std::pair<uint8_t, bool>{0x2B, true})) << "protected";
    Disk6(m).Drive1.Protect = 0;
}

// The furthest half-track the slot-6 head reached, seen by a read handler wrapped around the
// controller's.
int32_t furthestHalfTrack = 0;
// Must be set before WatchHead is installed, since WatchHead passes each access on through it.
IOReadHandler controllerRead = nullptr;
uint8_t WatchHead(Machine& m, uint8_t low) {
    // The position is sampled before the controller handles the access, so a step caused by this
    // access is seen at the next one.
    furthestHalfTrack = std::max(furthestHalfTrack, Disk6(m).selected->HalfTrack.load());
    return controllerRead(m, low);
}

class FirmwareBootTest : public MachineTest {};

TEST_F(FirmwareBootTest, DosMasterBootHandsOverToDosDiskCode) {
    REQUIRE_TEST_DATA(master, "apple2/dos33-master.dsk");
    ResetMachineForTest(m);
    std::memcpy(m.memory.rom, BuiltinRom, sizeof m.memory.rom);
    InitMem(m);
    InitDisk(Disk6(m));
    testing::internal::CaptureStdout();
    ASSERT_EQ(Disk6(m).Drive1.ReadImage(m, master), 0);
    testing::internal::GetCapturedStdout();
    // Index 14 is slot 6 plus 8, its I/O range being $C0E0 to $C0EF. The original handler is saved
    // before the hook replaces it, and the write handler is handed back unchanged.
    controllerRead = m.IOReadBase[14];
    SetIOHooks(m, 6, m.IOWriteBase[14], WatchHead);
    furthestHalfTrack = 0;
    m.cpu.PC = 0xFA62; // reset
    // Track 0 holds the boot sectors; DOS's own code reads the rest of DOS from tracks 1 and 2.
    for (int steps = 0; steps < 20000000 && furthestHalfTrack < 4; steps++)
        Step(m);
    EXPECT_GE(furthestHalfTrack, 4);
    std::vector<uint8_t> image = ReadFileBytes(master);
    EXPECT_EQ(std::memcmp(m.memory.ram + 0x0800, image.data(), 16), 0)
        << "track 0 sector 0 at $0800";
}

} // namespace

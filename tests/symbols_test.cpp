// Names of addresses: the ][+ names, a label file of ld65 -Ln, the built-in firmware's labels.
#include <gtest/gtest.h>

#include <cstring>

#include "core/debugger/condition.h"
#include "core/debugger/symbols.h"
#include "core/machine/builtin_firmware.h"
#include "test_support.h"

namespace {

TEST(Symbols, LabelsAsLd65WritesThem) {
    Symbols symbols;
    std::string error;
    ASSERT_TRUE(
        symbols.LoadLabels("al 000803 .main\nal 00080A .loop\n\nal C:FDED .print\n", &error))
        << error;
    EXPECT_EQ(symbols.AddressOf("main"), 0x0803);
    EXPECT_EQ(symbols.AddressOf("LOOP"), 0x080A); // any case
    EXPECT_EQ(*symbols.NameOf(0x080A), "loop");
    // A program's label goes before the ][+ name of its address; the ][+ name still finds it.
    EXPECT_EQ(*symbols.NameOf(0xFDED), "print");
    EXPECT_EQ(symbols.AddressOf("COUT"), 0xFDED);
    EXPECT_EQ(symbols.AddressOf("nowhere"), std::nullopt);
}

// A bare number is hexadecimal, unless a label has that name.
TEST(Symbols, NumbersAndNames) {
    Symbols symbols;
    symbols.Add(0x0900, "add");
    struct Case {
        const char* text;
        bool good;
        uint32_t value;
    } cases[] = {
        {"$1F", true, 0x1F},   {"0x1f", true, 0x1F},  {"0300", true, 0x0300},
        {"add", true, 0x0900}, {"$add", true, 0xADD}, {"cout", true, 0xFDED},
        {"$10000", false, 0},  {"1x", false, 0},      {"", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(ParseDebugNumber(c.text, symbols, value), c.good) << c.text;
        if (c.good) { EXPECT_EQ(value, c.value) << c.text; }
    }
}

TEST(Symbols, ABadLineIsNamedAndTheLabelsBeforeItKept) {
    for (const char* text : {"al 000803 .main\nal 0803 main\n", "al 000803 .main\nbreak 0803\n",
                             "al 000803 .main\nal 1234567 .far\n", "al 000803 .main\nal .x\n",
                             "al 000803 .main\nal 0900 .a extra\n"}) {
        Symbols symbols;
        std::string error;
        EXPECT_FALSE(symbols.LoadLabels(text, &error)) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_EQ(symbols.AddressOf("main"), 0x0803);
    }
}

class FirmwareSymbols : public MachineTest {};

TEST_F(FirmwareSymbols, OnlyWithTheBuiltInFirmware) {
    std::memcpy(m.memory.rom, BuiltinRom, sizeof m.memory.rom);
    Symbols ours;
    ours.AddFirmwareLabels(m);
    std::optional<uint16_t> cold = ours.AddressOf("ColdStart");
    ASSERT_TRUE(cold.has_value());
    EXPECT_GE(*cold, 0xC000);
    EXPECT_EQ(*ours.NameOf(0xFDED), "COUT"); // the ][+ name comes first
    m.memory.rom[0] ^= 0xFF;                 // another firmware
    Symbols theirs;
    theirs.AddFirmwareLabels(m);
    EXPECT_EQ(theirs.AddressOf("ColdStart"), std::nullopt);
}

} // namespace

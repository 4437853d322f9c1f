// The slots file: its lines, and its reading and writing with the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/config.h"
#include "core/config/slots_file.h"
#include "core/machine/machine.h"
#include "test_support.h"

namespace {

// Checks the slots text at two levels: the parser and formatter on strings alone, then loading and
// saving against a real file. Table cases pair a text with the layout and the messages it must
// give, and formatted layouts are parsed again to show that the two functions agree. The fixture
// points the settings at a temporary directory, so that a test can plant a slots file, load and
// save through the machine, and compare the bytes left on disk.
struct ParseCase {
    const char* text;
    // The whole layout expected; the cases build it from the default by naming just the slots that
    // differ.
    SlotLayout layout;
    // The expected messages in line order; empty means that the text must parse without complaint.
    std::vector<std::string> problems;
};

TEST(SlotsFileTest, LinesGiveTheLayoutAndTheirProblems) {
    // The tail shared by the messages for an unknown card and for a malformed line; those for a
    // wrong slot or a repeated slot go without it.
    const std::string cards =
        "(the cards: disk-ii, hard-disk, mockingboard; slot 0: language-card)";
    const ParseCase cases[] = {
        {"", DefaultSlotLayout(), {}},
        {"# nothing\n\n   \n", DefaultSlotLayout(), {}},
        {"slot6 =\n", Layout({{6, ""}}), {}},
        {"slot5 = disk-ii\n", Layout({{5, "disk-ii"}, {6, ""}}), {}},
        {"  slot3=disk-ii  \r\nslot0 =\r\n", Layout({{3, "disk-ii"}, {6, ""}, {0, ""}}), {}},
        {"slot6 = disk-ii\n", DefaultSlotLayout(), {}},
        {"slot5 = Disk 2\n",
         DefaultSlotLayout(),
         {"line 1: no card is named \"Disk 2\" " + cards + "; slot 5 stays empty"}},
        {"\nslot6 = disk ii\n",
         DefaultSlotLayout(),
         {"line 2: no card is named \"disk ii\" " + cards + "; slot 6 keeps the disk-ii"}},
        {"slot8 = disk-ii\nslot = x\nslot6\nSlot6 =\n",
         DefaultSlotLayout(),
         {"line 1: not \"slotN = CARD\" with N from 0 to 7 " + cards,
          "line 2: not \"slotN = CARD\" with N from 0 to 7 " + cards,
          "line 3: not \"slotN = CARD\" with N from 0 to 7 " + cards,
          "line 4: not \"slotN = CARD\" with N from 0 to 7 " + cards}},
        // Cards of one kind that lines give are each in their slot; the one of the default slot
        // moves unless a line keeps it there.
        {"slot5 = disk-ii\nslot3 = disk-ii\n",
         Layout({{5, "disk-ii"}, {3, "disk-ii"}, {6, ""}}),
         {}},
        {"slot5 = disk-ii\nslot4 = Disk II\n",
         Layout({{5, "disk-ii"}, {4, "disk-ii"}, {6, ""}}),
         {}},
        {"slot4 =\nslot2 = mockingboard\n", Layout({{4, ""}, {2, "mockingboard"}}), {}},
        // The slot 0 card goes in slot 0 only, and slot 0 takes no other.
        {"slot3 = language-card\n",
         DefaultSlotLayout(),
         {"line 1: the language-card goes in slot 0 only; slot 3 stays empty"}},
        {"slot0 = disk-ii\n",
         DefaultSlotLayout(),
         {"line 1: the disk-ii goes in slots 1-7 only; slot 0 keeps the language-card"}},
        // The names earlier builds wrote.
        {"slot0 = language card\nslot5 = Disk II\nslot2 = Mockingboard\nslot1 = hard disk\n",
         Layout({{5, "disk-ii"}, {6, ""}, {2, "mockingboard"}, {4, ""}, {1, "hard-disk"}}),
         {}},
        {"slot6 = Disk II\nslot5 = disk-ii\n", Layout({{5, "disk-ii"}}), {}},
        // Written by a build that knew no Mockingboard: its empty slot 4 said nothing of it.
        {"# The card in each slot (language card, Disk II); nothing after = leaves the slot "
         "empty.\nslot0 = language card\nslot4 =\nslot6 = Disk II\n",
         DefaultSlotLayout(),
         {}},
        {"# The card in each slot (language card, Disk II); nothing after = leaves the slot "
         "empty.\nslot4 = Disk II\n",
         Layout({{4, "disk-ii"}, {6, ""}}),
         {}},
        // A build that knew it, by its former name or its name, left it out on purpose.
        {"# The card in each slot (language card, Disk II, Mockingboard); nothing after\nslot4 =\n",
         Layout({{4, ""}}),
         {}},
        {"# The card in each slot (language-card, disk-ii, hard-disk, mockingboard); nothing "
         "after\nslot4 =\n",
         Layout({{4, ""}}),
         {}},
        {"slot6 =\nslot6 = disk-ii\n",
         Layout({{6, ""}}),
         {"line 2: slot 6 was given on line 1 already"}},
    };
    for (const ParseCase& c : cases) {
        // Fresh for each case, so that messages of one text can't be counted against the next.
        std::vector<std::string> problems;
        EXPECT_EQ(ParseSlotLayout(c.text, &problems), c.layout) << c.text;
        EXPECT_EQ(problems, c.problems) << c.text;
    }
}

// With a disk-ii in both 5 and 6, the text has to name slot 6 too, or parsing would move the
// default card away. Likewise the wholly empty layout has to come back with slot 4 empty, not
// refilled with the default mockingboard.
TEST(SlotsFileTest, FormattedLayoutsReadBackAsThemselves) {
    for (const SlotLayout& layout :
         {DefaultSlotLayout(), SlotLayout{}, Layout({{5, "disk-ii"}, {6, ""}}),
          Layout({{5, "disk-ii"}}),
          Layout({{2, "mockingboard"}, {5, "disk-ii"}, {6, "disk-ii"}})}) {
        std::vector<std::string> problems;
        EXPECT_EQ(ParseSlotLayout(FormatSlotLayout(layout), &problems), layout);
        EXPECT_TRUE(problems.empty());
    }
    // The round trip would pass with any format the two functions share, so the exact lines are
    // checked as well: empty slots are written out, in slot order, with a space after the equals
    // sign.
    std::string text = FormatSlotLayout(DefaultSlotLayout());
    EXPECT_NE(text.find("\nslot0 = language-card\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nslot5 = \nslot6 = disk-ii\nslot7 = \n"), std::string::npos) << text;
}

// The slots file beside the settings file in a settings directory of the test's own.
class SlotsSettingsTest : public MachineTest {
  protected:
    std::string Slots() const { return dir.File("tarvelin-slots"); }
    void Write(const std::string& text) {
        WriteFileBytes(Slots(), std::vector<uint8_t>(text.begin(), text.end()));
    }
    // LoadConfig then SaveConfig, their trace lines left out.
    void LoadAndSave() {
        testing::internal::CaptureStdout();
        LoadConfig(m);
        // EXPECT rather than ASSERT: a failed save must still reach the call below that ends the
        // capture.
        EXPECT_EQ(SaveConfig(m), 0);
        testing::internal::GetCapturedStdout();
    }
    // Declared before home, which is built from its path and is destroyed first.
    TempDir dir;
    SettingsHome home{dir.path()};
};

TEST_F(SlotsSettingsTest, AMissingFileGivesTheDefaultAndIsWrittenWithTheSettings) {
    // Starts from a layout other than the default, so that the default found afterwards must come
    // from the load.
    InstallCards(m, Layout({{6, ""}}));
    LoadAndSave();
    EXPECT_EQ(CurrentSlotLayout(m), DefaultSlotLayout());
    std::string text = FormatSlotLayout(DefaultSlotLayout());
    EXPECT_EQ(ReadFileBytes(Slots()), std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(ReadFileBytes(dir.File("VovuduviVozurIZ_settings")).size(), 21u);
}

TEST_F(SlotsSettingsTest, TheFileIsInstalledAndKeptAsItIsWhenItGivesTheLayout) {
    // An earlier card name and an unknown one: the layout is slot 5 filled and slot 6 emptied,
    // though the text differs from what the formatter would write.
    const std::string text = "# mine\nslot5 = Disk II\nslot7 = Disk 2\n";
    Write(text);
    LoadAndSave();
    EXPECT_EQ(CurrentSlotLayout(m), Layout({{5, "disk-ii"}, {6, ""}}));
    EXPECT_EQ(ReadFileBytes(Slots()), std::vector<uint8_t>(text.begin(), text.end()))
        << "its comment and the line left out stay";

    // Now the file's layout (slot 5) and the machine's (slot 6) differ, so the save has to rewrite
    // the file.
    InstallCards(m, DefaultSlotLayout());
    testing::internal::CaptureStdout();
    EXPECT_EQ(SaveConfig(m), 0);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> problems;
    EXPECT_EQ(LoadSlotLayout(Slots(), &problems), DefaultSlotLayout()) << "another layout";
    // The "Disk 2" line would be reported again had it survived the rewrite.
    EXPECT_TRUE(problems.empty());
}

} // namespace

// The slots file: its lines, and its reading and writing with the settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config/config.h"
#include "core/config/slots_file.h"
#include "core/machine/machine.h"
#include "test_support.h"

namespace {

// The default layout with some slots changed.
SlotLayout Layout(std::initializer_list<std::pair<int, const char*>> changes) {
    // Only the listed slots differ from the default, so moving a card takes two changes: {5, "Disk
    // II"} puts it in slot 5 and {6, ""} empties its old slot. Slot numbers index the layout
    // directly and must be from 0 to 7.
    SlotLayout layout = DefaultSlotLayout();
    for (auto [slot, name] : changes)
        layout[slot] = name;
    return layout;
}

// One row of the table: the file's text, the layout it must give, and the messages expected in the
// order of the lines.
struct ParseCase {
    const char* text;
    SlotLayout layout;
    std::vector<std::string> problems;
};

// The rows fix these rules. A card named in a new slot leaves its default slot, so "slot5 = Disk
// II" alone empties slot 6. The first valid line wins, both for a slot and for a card. A refused
// line leaves its slot as it was. Names are matched with their case, while spaces around them and
// a carriage return at the end are ignored. An empty slot 4 is overruled only when the heading's
// list of cards lacks the Mockingboard.
TEST(SlotsFileTest, LinesGiveTheLayoutAndTheirProblems) {
    // The ending shared by several messages. It names the known cards, so a new kind of card
    // changes this text too.
    const std::string cards = "(the cards: language card, Disk II, hard disk, Mockingboard)";
    const ParseCase cases[] = {
        {"", DefaultSlotLayout(), {}},
        {"# nothing\n\n   \n", DefaultSlotLayout(), {}},
        {"slot6 =\n", Layout({{6, ""}}), {}},
        {"slot5 = Disk II\n", Layout({{5, "Disk II"}, {6, ""}}), {}},
        {"  slot3=Disk II  \r\nslot0 =\r\n", Layout({{3, "Disk II"}, {6, ""}, {0, ""}}), {}},
        {"slot6 = Disk II\n", DefaultSlotLayout(), {}},
        {"slot5 = Disk 2\n",
         DefaultSlotLayout(),
         {"line 1: no card is named \"Disk 2\" " + cards + "; slot 5 stays empty"}},
        {"\nslot6 = disk ii\n",
         DefaultSlotLayout(),
         {"line 2: no card is named \"disk ii\" " + cards + "; slot 6 keeps the Disk II"}},
        {"slot8 = Disk II\nslot = x\nslot6\nSlot6 =\n",
         DefaultSlotLayout(),
         {"line 1: not \"slotN = CARD\" with N from 0 to 7 " + cards,
          "line 2: not \"slotN = CARD\" with N from 0 to 7 " + cards,
          "line 3: not \"slotN = CARD\" with N from 0 to 7 " + cards,
          "line 4: not \"slotN = CARD\" with N from 0 to 7 " + cards}},
        {"slot5 = Disk II\nslot3 = Disk II\n",
         Layout({{5, "Disk II"}, {6, ""}}),
         {"line 2: the Disk II is in slot 5 already (one card of each kind); slot 3 stays "
          "empty"}},
        {"slot5 = Disk II\nslot4 = Disk II\n",
         Layout({{5, "Disk II"}, {6, ""}}),
         {"line 2: the Disk II is in slot 5 already (one card of each kind); slot 4 keeps the "
          "Mockingboard"}},
        {"slot4 =\nslot2 = Mockingboard\n", Layout({{4, ""}, {2, "Mockingboard"}}), {}},
        // Written by a build that knew no Mockingboard: its empty slot 4 said nothing of it.
        {"# The card in each slot (language card, Disk II); nothing after = leaves the slot "
         "empty.\nslot0 = language card\nslot4 =\nslot6 = Disk II\n",
         DefaultSlotLayout(),
         {}},
        {"# The card in each slot (language card, Disk II); nothing after = leaves the slot "
         "empty.\nslot4 = Disk II\n",
         Layout({{4, "Disk II"}, {6, ""}}),
         {}},
        {"# The card in each slot (language card, Disk II, Mockingboard); nothing after\nslot4 =\n",
         Layout({{4, ""}}),
         {}},
        {"slot6 =\nslot6 = Disk II\n",
         Layout({{6, ""}}),
         {"line 2: slot 6 was given on line 1 already"}},
    };
    for (const ParseCase& c : cases) {
        // A fresh list for each row, so that messages of one text cannot count for the next.
        std::vector<std::string> problems;
        EXPECT_EQ(ParseSlotLayout(c.text, &problems), c.layout) << c.text;
        EXPECT_EQ(problems, c.problems) << c.text;
    }
}

TEST(SlotsFileTest, FormattedLayoutsReadBackAsThemselves) {
    // The layouts cover the default, one with no card named, and one with a card moved.
    for (const SlotLayout& layout :
         {DefaultSlotLayout(), SlotLayout{}, Layout({{5, "Disk II"}, {6, ""}})}) {
        std::vector<std::string> problems;
        EXPECT_EQ(ParseSlotLayout(FormatSlotLayout(layout), &problems), layout);
        EXPECT_TRUE(problems.empty());
    }
    // Reading back alone would also pass if the writer and the parser shared a mistake, so the
    // text itself is checked. The newlines in the searched strings make them match whole lines,
    // and an empty slot keeps the space after its equals sign.
    std::string text = FormatSlotLayout(DefaultSlotLayout());
    EXPECT_NE(text.find("\nslot0 = language card\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nslot5 = \nslot6 = Disk II\nslot7 = \n"), std::string::npos) << text;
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
        // EXPECT lets the function go on after a failed save, so the capture is still ended below.
        // An ASSERT would return with standard output captured.
        EXPECT_EQ(SaveConfig(m), 0);
        testing::internal::GetCapturedStdout();
    }
    TempDir dir;
    SettingsHome home{dir.path()};
};

TEST_F(SlotsSettingsTest, AMissingFileGivesTheDefaultAndIsWrittenWithTheSettings) {
    // The machine starts without the Disk II, so the default layout found afterwards must have
    // come from LoadConfig.
    InstallCards(m, Layout({{6, ""}}));
    LoadAndSave();
    EXPECT_EQ(CurrentSlotLayout(m), DefaultSlotLayout());
    std::string text = FormatSlotLayout(DefaultSlotLayout());
    EXPECT_EQ(ReadFileBytes(Slots()), std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(ReadFileBytes(dir.File("VovuduviVozurIZ_settings")).size(), 21u);
}

TEST_F(SlotsSettingsTest, TheFileIsInstalledAndKeptAsItIsWhenItGivesTheLayout) {
    // The last line names no known card, so it is left out of the layout and slot 7 stays empty.
    // SaveConfig must still keep the text, because the rest gives the layout that is installed.
    const std::string text = "# mine\nslot5 = Disk II\nslot7 = Disk 2\n";
    Write(text);
    LoadAndSave();
    EXPECT_EQ(CurrentSlotLayout(m), Layout({{5, "Disk II"}, {6, ""}}));
    EXPECT_EQ(ReadFileBytes(Slots()), std::vector<uint8_t>(text.begin(), text.end()))
        << "its comment and the line left out stay";

    // Now the machine and the file disagree, so the save has to write the file anew. SaveConfig is
    // called alone, because LoadConfig would install the file's layout again and undo this change.
    InstallCards(m, DefaultSlotLayout());
    testing::internal::CaptureStdout();
    EXPECT_EQ(SaveConfig(m), 0);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> problems;
    EXPECT_EQ(LoadSlotLayout(Slots(), &problems), DefaultSlotLayout()) << "another layout";
    // The file was written whole: the old line with "Disk 2" would have been reported as a
    // problem.
    EXPECT_TRUE(problems.empty());
}

} // namespace

// The machine's description: the machine built from one, the choices of a run over it, and the
// names of the cards, the former ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/description.h"
#include "core/machine/machine.h"
#include "core/platform/places.h"
#include "core/session/session.h"
#include "core/session/session_chunks.h"
#include "session_fixtures.h"
#include "test_support.h"

namespace {

// Builds machines from descriptions and compares the cards found in their slots with expected
// layouts. A description starts as DefaultDescription or is read off a live machine; its fields
// are changed, it is built or applied, and the result is read back through CurrentSlotLayout or
// DescribeMachine. A run's choices arrive as text, are checked by ChooseSlot and ChooseRam, then
// go over a description or straight onto a machine. Slot 0 is special throughout: its language
// card comes from the RAM size, present with 64 KiB and absent with 48, whatever the description
// names there.
TEST(DescriptionTest, TheDefaultIsThePlusAsItComes) {
    MachineDescription d = DefaultDescription();
    EXPECT_EQ(d.model, MachineModel::AppleIIPlus);
    EXPECT_EQ(d.processor, ProcessorKind::Nmos6502);
    EXPECT_EQ(d.ramKiB, 64);
    EXPECT_EQ(d.firmware.main, "Apple2.rom");
    EXPECT_EQ(d.firmware.characters, "character.rom");
    EXPECT_EQ(d.cards, SlotLayout({"", "", "", "", "mockingboard", "", "disk-ii", ""}));
    EXPECT_EQ(CardsOf(d), DefaultSlotLayout());
    auto m = std::make_unique<Machine>();
    EXPECT_EQ(DescribeMachine(*m), d);
    EXPECT_EQ(CurrentSlotLayout(*m),
              SlotLayout({"language-card", "", "", "", "mockingboard", "", "disk-ii", ""}));
}

TEST(DescriptionTest, TheMachineIsMadeAsItsDescriptionSays) {
    MachineDescription d = DefaultDescription();
    d.processor = ProcessorKind::Cmos65C02;
    d.ramKiB = 48;
    d.firmware.main = "mine.rom";
    // Slot 0 is empty in the expected layout because of the 48 KiB above, not because of the empty
    // name here.
    d.cards = {"", "hard-disk", "", "", "", "disk-ii", "", ""};
    auto m = std::make_unique<Machine>(d);
    EXPECT_EQ(m->cpu.CMOS.load(), 1);
    EXPECT_EQ(CurrentSlotLayout(*m), SlotLayout({"", "hard-disk", "", "", "", "disk-ii", "", ""}));
    EXPECT_EQ(DescribeMachine(*m), d);
    // The slot 0 card goes nowhere else; slot 0's card follows from the RAM alone.
    d.cards = {"disk-ii", "language-card", "", "", "", "", "", ""};
    // The RAM is still 48 KiB, so slot 0 stays empty. Both misplaced names are passed over rather
    // than put elsewhere, and the hard disk and Disk II of the first layout go, since their slots
    // are now named empty.
    ApplyDescription(*m, d);
    EXPECT_EQ(CurrentSlotLayout(*m), SlotLayout());
}

TEST(DescriptionTest, CardsAlreadyInTheirSlotsStayAndNewOnesAreReset) {
    auto m = std::make_unique<Machine>();
    // Kept for its address alone; the machine owns the card. The same address after
    // ApplyDescription shows that slot 6 was left alone instead of getting a new card of the same
    // kind.
    const Card* disk = m->cards.card[6].get();
    MachineDescription d = DescribeMachine(*m);
    d.cards[4].clear();
    d.cards[2] = "mockingboard";
    ApplyDescription(*m, d);
    EXPECT_EQ(m->cards.card[6].get(), disk);
    EXPECT_EQ(CurrentSlotLayout(*m), Layout({{4, ""}, {2, "mockingboard"}}));
}

TEST(DescriptionTest, FirmwareFilesAreReadByTheirNames) {
    TempDir dir;
    // Only mine.rom is written to the directory, so the default name Apple2.rom finds no file
    // there.
    std::vector<uint8_t> rom(16384, 0xEA);
    WriteFileBytes(dir.File("mine.rom"), rom);
    platform::SetRomDirectory(dir.path());
    MachineDescription d = DefaultDescription();
    for (const char* name : {"Apple2.rom", "mine.rom"}) {
        d.firmware.main = name;
        auto m = std::make_unique<Machine>(d);
        std::string problem;
        platform::RomFile taken = InitBus(*m, &problem);
        // Both checks are equivalences, so one loop body serves the two names: mine.rom must be
        // used, and Apple2.rom must fail with a problem that begins with the file's name.
        EXPECT_EQ(taken == platform::RomFile::Used, name == std::string("mine.rom")) << problem;
        EXPECT_EQ(problem.rfind(name, 0) == 0, name == std::string("Apple2.rom")) << problem;
    }
    // The directory is set outside the machine and outlasts it, so later tests in this process
    // must not inherit this test's path.
    platform::SetRomDirectory("");
}

struct ChoiceCase {
    std::vector<const char*> slots; // --slot values, in order
    const char* problem;            // of the last one, "" none
};

TEST(DescriptionTest, SlotChoicesAreCheckedAgainstEachOther) {
    // The list has no language-card: that card follows from the RAM and cannot be chosen for a
    // slot.
    const std::string cards = "(the cards: disk-ii, hard-disk, mockingboard";
    const ChoiceCase cases[] = {
        {{"5=disk-ii"}, ""},
        {{"7=hard-disk", "6="}, ""},
        {{"2=Mockingboard"}, ""}, // a former name
        {{"0=disk-ii"}, "not N=NAME with a slot N from 1 to 7 "},
        {{"8=disk-ii"}, "not N=NAME with a slot N from 1 to 7 "},
        {{"disk-ii"}, "not N=NAME with a slot N from 1 to 7 "},
        {{"55=disk-ii"}, "not N=NAME with a slot N from 1 to 7 "},
        {{"5=floppy"}, "no card is named \"floppy\" "},
        {{"3=language-card"}, "no card is named \"language-card\" "},
        {{"5=disk-ii", "5="}, "slot 5 is chosen twice"},
    };
    for (const ChoiceCase& c : cases) {
        RunChoices choices;
        std::string problem;
        // The slots of a case go into the same choices, which is how the second "5=" meets the
        // first. Only the last answer is kept for the checks.
        for (const char* slot : c.slots)
            problem = choices.ChooseSlot(slot);
        EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.slots.back();
        // Refusals that begin with "slot", such as the double choice, are about the slot and need
        // no list of cards; one like "no card is named" must show it.
        if (*c.problem && problem.find("slot") != 0 && problem.find("the ") != 0) {
            EXPECT_NE(problem.find(cards), std::string::npos) << problem;
        }
    }
    RunChoices ram;
    EXPECT_EQ(ram.ChooseRam("48"), "");
    EXPECT_EQ(ram.ramKiB, 48);
    // "048" is refused though it reads as 48, so the text itself counts, not just its number.
    for (const char* bad : {"32", "", "64k", "048"})
        EXPECT_NE(RunChoices().ChooseRam(bad), "") << bad;
}

TEST(DescriptionTest, ChoicesPutTheirCardsOverTheDescription) {
    RunChoices choices;
    ASSERT_EQ(choices.ChooseSlot("5=disk-ii"), "");
    ASSERT_EQ(choices.ChooseSlot("4="), "");
    ASSERT_EQ(choices.ChooseSlot("7=hard-disk"), "");
    ASSERT_EQ(choices.ChooseRam("48"), "");
    // Only the chosen slots change: 4 is emptied, 5 and 7 are filled, and 6 keeps the
    // description's card.
    MachineDescription d = choices.Over(DefaultDescription());
    EXPECT_EQ(CardsOf(d), SlotLayout({"", "", "", "", "", "disk-ii", "disk-ii", "hard-disk"}))
        << "a second Disk II in slot 5, the first staying in slot 6";
    EXPECT_EQ(d.ramKiB, 48);
}

// The slots file keeps what the settings gave the slots a run chose, until the user chooses.
TEST(DescriptionTest, TheRunsOwnCardsAreNotSaved) {
    auto m = std::make_unique<Machine>();
    RunChoices choices;
    ASSERT_EQ(choices.ChooseSlot("5=disk-ii"), "");
    ASSERT_EQ(choices.ChooseRam("48"), "");
    ApplyRunChoices(*m, choices);
    EXPECT_EQ(CurrentSlotLayout(*m), Layout({{0, ""}, {5, "disk-ii"}}));
    EXPECT_EQ(SavedCards(*m), DefaultSlotLayout());
    // This stands for the user's own choice. From here the whole current layout is what gets
    // saved, including the run's empty slot 0 and its Disk II in slot 5.
    EXPECT_TRUE(SetCardIn(*m, "hard-disk", true));
    EXPECT_EQ(SavedCards(*m), CurrentSlotLayout(*m));
    EXPECT_EQ(SavedCards(*m), Layout({{0, ""}, {5, "disk-ii"}, {1, "hard-disk"}}));
}

// A session of an earlier build names its cards by their former names (of the same lengths).
TEST(DescriptionTest, SessionsNamingTheFormerNamesRestore) {
    TempDir dir;
    auto m = std::make_unique<Machine>();
    session_test::ResetDrives(*m); // drives as at a start
    std::string session = dir.File("state.frz");
    testing::internal::CaptureStdout();
    ASSERT_EQ(FreezeSession(*m, session), 0);
    SessionBytes bytes = ReadFileBytes(session);
    for (size_t i = 0; i < CardKindCount; i++) {
        std::string name = CardKinds[i].name, former = CardKinds[i].formerName;
        // The names are overwritten in place, so a different length would shift or damage the
        // bytes that follow.
        ASSERT_EQ(name.size(), former.size());
        auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end() + 1);
        if (at != bytes.end()) std::copy(former.begin(), former.end(), at);
    }
    // Has to come after the last change to the bytes and before they are written.
    SealChunks(bytes);
    WriteFileBytes(session, bytes);
    auto fresh = std::make_unique<Machine>();
    session_test::ResetDrives(*fresh);
    // Empties a slot the session fills; otherwise the fresh machine would already match the
    // default layout without the restore placing a card.
    InstallCard(*fresh, 4, nullptr);
    int restored = RestoreSession(*fresh, session);
    std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(restored, 0) << trace;
    EXPECT_EQ(CurrentSlotLayout(*fresh), DefaultSlotLayout());
}

} // namespace

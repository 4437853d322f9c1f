// The slots as a card sees them: its I/O lines, ROM pages, the shared expansion ROM space and
// the interrupt lines; and the cards in frozen sessions.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/bus.h"
#include "core/machine/card.h"
#include "core/machine/machine.h"
#include "core/session/session.h"
#include "core/session/session_chunks.h"
#include "core/video/video_scanner.h"
#include "session_fixtures.h"

namespace {

using namespace session_test;

// A card with 16 registers at its I/O lines, which are its state, and a ROM page and an
// expansion ROM filled from its seed.
class ProbeCard : public Card {
  public:
    static constexpr uint8_t kVersion = 3;
    // Both patterns depend on the seed at every index, so two probes with different seeds differ
    // in every byte. Seed $40 gives rom[1] = $41 and expansion[1] = $47. The sums wrap at 256, and
    // the expansion pattern repeats every 256 bytes.
    explicit ProbeCard(uint8_t seed) {
        for (size_t i = 0; i < rom.size(); i++)
            rom[i] = static_cast<uint8_t>(seed + i);
        for (size_t i = 0; i < expansion.size(); i++)
            expansion[i] = static_cast<uint8_t>(seed ^ (i * 7));
    }
    const char* Name() const override { return "probe"; }
    // The mask leaves the line number whether or not `low` still carries the slot's bits: $C5 and
    // 5 both reach register 5.
    uint8_t ReadIO(Machine&, uint8_t low) override { return registers[low & 15]; }
    void WriteIO(Machine&, uint8_t low, uint8_t value) override { registers[low & 15] = value; }
    // This pointer and the next lead into the card's own arrays, so they hold only as long as the
    // card lives.
    const uint8_t* SlotRom() const override { return rom.data(); }
    const uint8_t* ExpansionRom() const override { return expansion.data(); }
    uint8_t StateVersion() const override { return kVersion; }
    std::vector<uint8_t> SaveState(const Machine&) const override {
        return {registers.begin(), registers.end()};
    }
    // Version and size are both checked before a register is touched, so a refused state leaves
    // the card as it was.
    bool LoadState(const Machine&, uint8_t version, const std::vector<uint8_t>& state) override {
        if (version != kVersion || state.size() != registers.size()) return false;
        std::copy(state.begin(), state.end(), registers.begin());
        return true;
    }

    std::array<uint8_t, 16> registers{};
    alignas(256) std::array<uint8_t, 256> rom;
    alignas(256) std::array<uint8_t, 2048> expansion;
};

constexpr uint8_t kProbeSeed = 0x40;
// The seed is fixed because the saved state holds just the registers: a probe made during a
// restore must have the same ROMs as the frozen one.
std::unique_ptr<Card> MakeProbe() {
    return std::make_unique<ProbeCard>(kProbeSeed);
}
const CardKind kProbeKind = {"probe", -1, MakeProbe, -1};

// The card table with the probe.
const CardKind* WithProbe(const std::string& name) {
    // Falls back on the program's own table, so the language card and the Disk II in a session are
    // still found. Passing FindCardKind alone makes the probe an unknown card.
    return name == kProbeKind.name ? &kProbeKind : FindCardKind(name);
}

// The cast is unchecked: the slot must hold a probe or be empty, which gives null.
ProbeCard* Probe(Machine& m, int slot) {
    return static_cast<ProbeCard*>(m.cards.card[slot].get());
}

constexpr uint8_t kFirmwareByte = 0xE7; // the firmware image's $C800-$CFFF in these tests
constexpr uint8_t kFloatingByte = 0x5A;

class CardTest : public MachineTest {
  protected:
    // No cards, the firmware image's $C800-$CFFF filled, and the video scanner at line 100,
    // cycle 30 of a hi-res frame, where it fetches kFloatingByte.
    void SetUp() override {
        ResetMachineForTest(m);
        InstallCards(m, SlotLayout());
        // The ROM array begins at $C000, so 0x800 is $C800, and 0x800 bytes reach to $CFFF.
        std::memset(m.memory.rom + 0x800, kFirmwareByte, 0x800);
        CopyCardRoms(m);
        m.video.Graph_Text = 1;
        m.video.All_4Lines = 0;
        m.video.PageSwitch = 0;
        m.video.Lo_HiGraph = 1;
        // Three whole frames, then 100 lines and 30 cycles. The flags in the next line must agree
        // with the display switches set above, or the byte lands where the scanner does not fetch.
        m.clock.EmulatedCycles = 3 * ScannerFrameCycles + 100 * ScannerLineCycles + 30;
        m.memory.ram[ScannerAddress(100, 30, {true, false, false, true})] = kFloatingByte;
    }

    static uint16_t IOLine(int slot, int low) {
        return static_cast<uint16_t>(0xC080 + 16 * slot + low);
    }
    // Whether $C800-$CFFE shows these bytes ($CFFF itself is not read: that releases them).
    bool ExpansionShows(const uint8_t* bytes) {
        // Goes through the bus, so it sees what the processor would. The slot's page must have
        // been accessed first to select the ROM.
        for (uint16_t a = 0xC800; a < 0xCFFF; a++)
            if (ReadBus(m, a) != bytes[a - 0xC800]) return false;
        return true;
    }
};

TEST_F(CardTest, CardAnswersAtItsSlotsLinesAndEmptySlotsFloat) {
    for (int slot = 1; slot <= 7; slot++) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // Empties all the slots, or the probe of the previous round would still answer in its old
        // one.
        InstallCards(m, SlotLayout());
        InstallCard(m, slot, MakeProbe());
        for (int low = 0; low < 16; low++)
            WriteBus(m, IOLine(slot, low), static_cast<uint8_t>(0x90 + low));
        // Slot 0 is among them, as the empty layout has no language card either. Every other line
        // is written with $01 before the probe is read back, so a write that strayed into its
        // registers would show.
        for (int other = 0; other <= 7; other++) {
            if (other == slot) continue;
            for (int low = 0; low < 16; low++) {
                WriteBus(m, IOLine(other, low), 0x01);
                EXPECT_EQ(ReadBus(m, IOLine(other, low)), kFloatingByte) << "slot " << other;
            }
        }
        for (int low = 0; low < 16; low++)
            EXPECT_EQ(ReadBus(m, IOLine(slot, low)), 0x90 + low) << "line " << low;
    }
}

TEST_F(CardTest, RomPageAndExpansionRomAppearInTheSlotSpace) {
    for (int slot = 1; slot <= 7; slot++) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // The next slot, with 7 going round to 1, so it differs from `slot` in every round.
        int second = slot % 7 + 1;
        InstallCards(m, SlotLayout());
        InstallCard(m, slot, MakeProbe());
        // Another seed than the first probe's, so that the two expansion ROMs can be told apart.
        InstallCard(m, second, std::make_unique<ProbeCard>(0x90));
        const ProbeCard& probe = *Probe(m, slot);
        const ProbeCard& other = *Probe(m, second);
        EXPECT_EQ(ReadBus(m, 0xC800), kFirmwareByte) << "nothing selected yet";

        // Gathers the 256 comparisons into one result. These reads also select the probe's
        // expansion ROM for the check after them.
        bool romShown = true;
        for (int i = 0; i < 256; i++)
            romShown &=
                ReadBus(m, static_cast<uint16_t>(0xC000 + 0x100 * slot + i)) == probe.rom[i];
        EXPECT_TRUE(romShown);
        EXPECT_TRUE(ExpansionShows(probe.expansion.data())) << "selected by its page";

        // One access anywhere in the page is enough to switch the shared space over, without a
        // $CFFF in between.
        ReadBus(m, static_cast<uint16_t>(0xC000 + 0x100 * second + 0x42));
        EXPECT_TRUE(ExpansionShows(other.expansion.data())) << "the other card's own access";
        WriteBus(m, static_cast<uint16_t>(0xC000 + 0x100 * slot), 0);
        EXPECT_TRUE(ExpansionShows(probe.expansion.data())) << "a write selects as well";

        // The release already holds for this very read: it gives the firmware's byte, where the
        // probe's expansion ROM ends in $B9.
        EXPECT_EQ(ReadBus(m, 0xCFFF), kFirmwareByte);
        EXPECT_EQ(ReadBus(m, 0xC800), kFirmwareByte) << "released by $CFFF";
        EXPECT_EQ(m.cards.expansionOwner, -1);
    }
}

TEST_F(CardTest, InterruptLinesAreHeldPerSlot) {
    struct Change {
        int slot;
        InterruptLine line;
        bool active;
        // Slot n is bit n: slot 3 is $08 and slot 5 is $20, so both together are $28.
        uint8_t irq, nmi; // the lines after it
    };
    const Change changes[] = {
        {3, InterruptLine::Irq, true, 0x08, 0x00},  {5, InterruptLine::Irq, true, 0x28, 0x00},
        {5, InterruptLine::Nmi, true, 0x28, 0x20},  {3, InterruptLine::Irq, false, 0x20, 0x20},
        {3, InterruptLine::Irq, false, 0x20, 0x20}, {7, InterruptLine::Nmi, true, 0x20, 0xA0},
        {5, InterruptLine::Nmi, false, 0x20, 0x80}, {5, InterruptLine::Irq, false, 0x00, 0x80},
    };
    // The rows build on one another, so their order matters. Releasing slot 3's IRQ a second time
    // must change nothing, and slot 5's two lines go separately.
    for (const Change& c : changes) {
        SetInterruptLine(m, c.slot, c.line, c.active);
        EXPECT_EQ(m.cards.irq, c.irq);
        EXPECT_EQ(m.cards.nmi, c.nmi);
    }
    // The table leaves slot 7's NMI held ($80); putting a card in that slot must drop it.
    InstallCard(m, 7, MakeProbe());
    EXPECT_EQ(m.cards.nmi, 0x00) << "a new card holds no line";
}

// Sessions of machines with the default cards, and with a probe in slot 4 whose registers are
// set, its expansion ROM shown and its IRQ line held.
class CardSessionTest : public MachineTest {
  protected:
    void SetUp() override { ResetDrives(m); }

    // The card goes in first, since installing one clears the slot's lines. The registers get 0,
    // 13, 26 up to 195, the read in $C4xx selects the expansion ROM, and the IRQ line becomes bit
    // 4, $10.
    void SetUpProbe(Machine& machine) {
        InstallCard(machine, 4, MakeProbe());
        for (int low = 0; low < 16; low++)
            WriteBus(machine, static_cast<uint16_t>(0xC0C0 + low), static_cast<uint8_t>(low * 13));
        ReadBus(machine, 0xC4A0);
        SetInterruptLine(machine, 4, InterruptLine::Irq, true);
    }

    // Where the chunk of that kind begins in the file.
    static size_t ChunkAt(const Bytes& file, uint8_t kind) {
        // A chunk's head is six bytes: kind, version and a four-byte length, low byte first. A
        // length of 20 therefore moves on by 26. The search has no end check, so the kind must be
        // in the file.
        size_t at = 0;
        while (file[at] != kind)
            at += 6 + (file[at + 2] | file[at + 3] << 8 | file[at + 4] << 16 | file[at + 5] << 24);
        return at;
    }

    // Declared before the two paths because members are initialised in this order and the paths
    // are made from it.
    TempDir dir;
    std::string session = dir.File("state.frz"), again = dir.File("again.frz");
};

TEST_F(CardSessionTest, RestoredSessionFreezesToTheSameFile) {
    SetMachine(m, 0x21);
    // The second round adds the probe to the same machine, so both files begin from the same
    // memory.
    for (bool probe : {false, true}) {
        SCOPED_TRACE(probe ? "a probe in slot 4" : "the default cards");
        if (probe) SetUpProbe(m);
        ASSERT_EQ(FreezeSession(m, session), 0);

        auto fresh = std::make_unique<Machine>();
        ResetDrives(*fresh);
        // An ASSERT that fails in here leaves just the lambda; the test itself goes on.
        Captured([&] { ASSERT_EQ(RestoreSession(*fresh, session, WithProbe), 0); });
        ASSERT_EQ(FreezeSession(*fresh, again), 0);
        // Freezing the restored machine again and comparing whole files catches a field that is
        // saved but not put back, even one without an expectation of its own below.
        EXPECT_TRUE(ReadFileBytes(again) == ReadFileBytes(session));
        // The 64 KiB, the text page among them, and the display switches.
        EXPECT_TRUE(CaptureMachine(*fresh) == CaptureMachine(m));
        EXPECT_EQ(CurrentSlotLayout(*fresh), CurrentSlotLayout(m));
        EXPECT_EQ(fresh->cards.irq, m.cards.irq);
        EXPECT_EQ(fresh->cards.expansionOwner, m.cards.expansionOwner);
        if (probe) { EXPECT_EQ(Probe(*fresh, 4)->registers, Probe(m, 4)->registers); }
    }
}

TEST_F(CardSessionTest, ProbeStateAndSlotsComeBack) {
    SetUpProbe(m);
    ASSERT_EQ(FreezeSession(m, session), 0);
    auto fresh = std::make_unique<Machine>();
    ResetDrives(*fresh);
    Captured([&] { ASSERT_EQ(RestoreSession(*fresh, session, WithProbe), 0); });
    ASSERT_NE(Probe(*fresh, 4), nullptr);
    // Register 5 was written with 5 * 13 = 65. The $10 below is slot 4's IRQ bit, and the read of
    // $C800 shows that the expansion ROM is mapped again, not just its owner noted.
    EXPECT_EQ(ReadBus(*fresh, 0xC0C5), 5 * 13);
    EXPECT_EQ(fresh->cards.irq, 0x10);
    EXPECT_EQ(fresh->cards.expansionOwner, 4);
    EXPECT_EQ(ReadBus(*fresh, 0xC800), Probe(*fresh, 4)->expansion[0]);
    EXPECT_EQ(CurrentSlotLayout(*fresh),
              SlotLayout({"language-card", "", "", "", "probe", "", "disk-ii", ""}));
}

TEST_F(CardSessionTest, SessionTheCardsCannotTakeIsRefusedAndChangesNothing) {
    SetMachine(m, 0x21);
    SetUpProbe(m);
    ASSERT_EQ(FreezeSession(m, session), 0);
    const Bytes good = ReadFileBytes(session);
    const size_t cards = ChunkAt(good, 4);
    // The probe's record follows the chunk's head, its lines and count, and the language
    // card's record: its slot, name and NUL, state version, length (20 bytes) and state.
    const size_t probe = cards + 6 + 4 + 20 + session_test::kLanguageCardState;
    // Guards the offset worked out above: were it wrong, the damage below would hit other bytes
    // and the refusals would prove something else.
    ASSERT_EQ(good[probe], 4);
    // Each damage is a lambda without captures, so it fits a plain function pointer and gets the
    // two offsets as arguments. `says` is a part of the alert that must appear.
    struct Refusal {
        const char* name;
        void (*damage)(Bytes& file, size_t cards, size_t probe);
        CardLookup lookup;
        const char* says;
    };
    // From `probe` on, the slot is byte 0, "probe" and its NUL are 1 to 6, the state version is 7,
    // the length is 8 to 11 and the state begins at 12; a cut at 10 thus falls inside the length.
    // From `cards` on, byte 6 is the slot whose expansion ROM is shown and byte 7 the IRQ lines:
    // $12 is slots 4 and 1, and slot 1 is empty.
    const Refusal refusals[] = {
        {"a card the program does not have", [](Bytes&, size_t, size_t) {}, FindCardKind,
         "it has a card this program does not know, \"probe\" in slot 4"},
        {"a newer list", [](Bytes& f, size_t c, size_t) { f[c + 1] = 2; }, WithProbe,
         "newer version of the program (list version 2, this one reads 1)"},
        {"a state version the card refuses", [](Bytes& f, size_t, size_t p) { f[p + 7] = 4; },
         WithProbe, "state of its card \"probe\" in slot 4 cannot be taken (state version 4"},
        {"a state one byte short", [](Bytes& f, size_t, size_t p) { f[p + 8] = 15; }, WithProbe,
         "cannot be taken (state version 3, 15 bytes)"},
        {"a slot past 7", [](Bytes& f, size_t, size_t p) { f[p] = 8; }, WithProbe, "damaged"},
        {"the language card's expansion ROM shown",
         [](Bytes& f, size_t c, size_t) { f[c + 6] = 0; }, WithProbe, "damaged"},
        {"a line held by an empty slot", [](Bytes& f, size_t c, size_t) { f[c + 7] = 0x12; },
         WithProbe, "damaged"},
        {"the file cut inside the list", [](Bytes& f, size_t, size_t p) { f.resize(p + 10); },
         WithProbe, "cut short"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // Starts from the good file each time, so each refusal has a single cause.
        Bytes file = good;
        r.damage(file, cards, probe);
        SealChunks(file); // changed on purpose: the CRCs follow
        WriteFileBytes(session, file);
        // Filled from another value than the $21 that was frozen, so a restore that took over even
        // part of the file would show in the comparison. The probe from the start of the test
        // stays in slot 4.
        SetMachine(m, 0x56);
        ResetDrives(m);
        MachineState before = CaptureMachine(m);
        // The address is kept to show that the card was not replaced by an equal one.
        const Card* card = m.cards.card[4].get();
        testing::internal::CaptureStderr();
        // A refusal returns 2, where a successful restore returns 0. The reason goes to stderr and
        // the failure line to the captured output, so both are collected.
        std::string out = Captured([&] { EXPECT_EQ(RestoreSession(m, session, r.lookup), 2); });
        std::string alert = testing::internal::GetCapturedStderr();
        EXPECT_NE(alert.find("The session " + session + " cannot be restored: "), std::string::npos)
            << alert;
        EXPECT_NE(alert.find(r.says), std::string::npos) << alert;
        EXPECT_NE(out.find("restore failed: " + session), std::string::npos) << out;
        EXPECT_TRUE(CaptureMachine(m) == before);
        EXPECT_EQ(m.cards.card[4].get(), card) << "the same card, untouched";
        EXPECT_EQ(m.cards.irq, 0x10);
    }
}

} // namespace

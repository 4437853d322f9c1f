// The Mockingboard: the 6522's timers and interrupt flags, the AY-3-8910's generators and bus,
// the processor's interrupt lines, and the card at work in programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cards/mockingboard/ay38910.h"
#include "cards/mockingboard/via6522.h"
#include "core/machine/card.h"
#include "core/machine/machine.h"
#include "sound_fixtures.h"
#include "test_support.h"

namespace {

// ---- The 6522's timers. The data sheets: a counter written with N counts down once a cycle,
// and its flag comes N + 1.5 cycles after the write of the high byte; a free-running T1 then
// interrupts every N + 2 cycles, T2 and a one-shot T1 flag once. In whole cycles: N on the
// cycle after the write, 0 N cycles later, $FFFF and the flag on the next (N + 2 after the
// write), and a free-running T1 reads N again on the one after.
constexpr int64_t Written = 1000;
constexpr uint16_t N = 16;

struct TimerCase {
    const char* what;
    uint8_t acr;
    int timer; // 1 or 2
    int64_t after;
    uint16_t counter;
    bool flag;
};

TEST(Via6522Test, TimersCountAndFlagAtNPlusTwo) {
    const TimerCase cases[] = {
        {"T1 one-shot", 0x00, 1, 1, N, false},
        {"T1 one-shot", 0x00, 1, N + 1, 0, false},
        {"T1 one-shot", 0x00, 1, N + 2, 0xFFFF, true},
        {"T1 one-shot", 0x00, 1, N + 3, 0xFFFE, true},
        {"T1 free-run", 0x40, 1, N + 1, 0, false},
        {"T1 free-run", 0x40, 1, N + 2, 0xFFFF, true},
        {"T1 free-run", 0x40, 1, N + 3, N, true},
        {"T1 free-run", 0x40, 1, N + 4, N - 1, true},
        {"T1 free-run", 0x40, 1, 2 * (N + 2), 0xFFFF, true},
        {"T1 free-run", 0x40, 1, 100 * (N + 2) + 1, N, true},
        {"T1 free-run, PB7 square wave", 0xC0, 1, N + 3, N, true},
        {"T2 one-shot", 0x00, 2, 1, N, false},
        {"T2 one-shot", 0x00, 2, N + 1, 0, false},
        {"T2 one-shot", 0x00, 2, N + 2, 0xFFFF, true},
        {"T2 one-shot", 0x00, 2, N + 3, 0xFFFE, true},
        {"T2 counting PB6 pulses (none on the card)", 0x20, 2, 500, N, false},
    };
    for (const TimerCase& c : cases) {
        Via6522 via;
        int low = c.timer == 1 ? 4 : 8;
        uint8_t flag = c.timer == 1 ? 0x40 : 0x20;
        WriteVia(via, 0, 11, c.acr);
        WriteVia(via, Written - 10, low, N & 0xFF);
        WriteVia(via, Written, low + 1, N >> 8);
        int64_t at = Written + c.after;
        bool flagged = ReadVia(via, at, 13, 0xFF) & flag;
        auto counter = static_cast<uint16_t>(ReadVia(via, at, low + 1, 0xFF) << 8 |
                                             ReadVia(via, at, low, 0xFF));
        EXPECT_EQ(counter, c.counter) << c.what << ", " << c.after << " cycles after";
        EXPECT_EQ(flagged, c.flag) << c.what << ", " << c.after << " cycles after";
    }
}

// The flag: cleared by a read of the low counter (not of the high one, nor of the latches), set
// again by a free-running T1 only; the next interrupt's cycle is where the flag comes.
TEST(Via6522Test, FlagsAreClearedByTheLowCounterAndComeAtTheForeseenCycle) {
    for (uint8_t acr : {0x00, 0x40}) {
        Via6522 via;
        WriteVia(via, 0, 11, acr);
        WriteVia(via, 0, 14, 0xC0); // T1 enabled
        WriteVia(via, 1, 4, N);
        WriteVia(via, Written, 5, 0);
        for (int period = 0; period < 4; period++) {
            int64_t next = ViaNextIrq(via);
            if (acr == 0 && period > 0) {
                EXPECT_EQ(next, INT64_MAX) << "a one-shot time-out flags once";
                RunVia(via, Written + 70000);
                EXPECT_FALSE(ViaIrq(via));
                break;
            }
            EXPECT_EQ(next, Written + (period + 1) * (N + 2)) << int(acr) << " " << period;
            RunVia(via, next - 1);
            EXPECT_FALSE(ViaIrq(via)) << period;
            RunVia(via, next);
            EXPECT_TRUE(ViaIrq(via)) << period;
            ReadVia(via, next, 5, 0xFF);
            ReadVia(via, next, 6, 0xFF);
            ReadVia(via, next, 7, 0xFF);
            EXPECT_TRUE(ViaIrq(via)) << "T1C-H and the latches leave the flag";
            ReadVia(via, next, 4, 0xFF);
            EXPECT_FALSE(ViaIrq(via)) << "T1C-L clears it";
        }
    }
}

// IER: bit 7 set sets the enables of the 1 bits, clear clears them, reads with bit 7 set; IFR
// bit 7 is set while an enabled flag is; writing 1s to IFR clears those flags.
TEST(Via6522Test, InterruptFlagsAndEnables) {
    Via6522 via;
    WriteVia(via, 0, 11, 0x40);
    WriteVia(via, 0, 4, 0);
    WriteVia(via, 0, 5, 0); // T1 flags after 2 cycles
    RunVia(via, 10);
    struct Step {
        int reg;
        uint8_t value;
        uint8_t ier, ifr;
    };
    const Step steps[] = {
        {14, 0x82, 0x82, 0x40}, // CA1 enabled: T1's flag set but not enabled
        {14, 0xC0, 0xC2, 0xC0}, // T1 enabled too
        {14, 0x02, 0xC0, 0xC0}, // CA1 disabled
        {14, 0x40, 0x80, 0x40}, // T1 disabled: no IRQ
        {14, 0xC0, 0xC0, 0xC0}, {13, 0x7F, 0xC0, 0x00}, // all flags cleared
    };
    for (const Step& s : steps) {
        WriteVia(via, 10, s.reg, s.value);
        EXPECT_EQ(ReadVia(via, 10, 14, 0xFF), s.ier) << s.reg << " " << int(s.value);
        EXPECT_EQ(ReadVia(via, 10, 13, 0xFF), s.ifr) << s.reg << " " << int(s.value);
    }
}

// RES clears flags, enables, controls and ports; the counters go on.
TEST(Via6522Test, ResetLeavesTheTimersRunning) {
    Via6522 via;
    WriteVia(via, 0, 14, 0xC0);
    WriteVia(via, 0, 2, 0xFF);
    WriteVia(via, 0, 4, 0x00);
    WriteVia(via, 0, 5, 0x10); // $1000 one-shot
    RunVia(via, 50);
    ResetVia(via);
    EXPECT_EQ(ReadVia(via, 100, 14, 0xFF), 0x80);
    EXPECT_EQ(ReadVia(via, 100, 2, 0xFF), 0x00);
    EXPECT_EQ(ReadVia(via, 100, 5, 0xFF) << 8 | ReadVia(via, 100, 4, 0xFF), 0x1000 + 1 - 100);
}

// Ports: output bits read their register, input bits the pins (pulled high, or what drives
// port A).
TEST(Via6522Test, PortsMixOutputsAndInputs) {
    Via6522 via;
    WriteVia(via, 0, 2, 0x07);
    WriteVia(via, 0, 0, 0x05);
    WriteVia(via, 0, 3, 0xF0);
    WriteVia(via, 0, 1, 0x3C);
    EXPECT_EQ(ReadVia(via, 0, 0, 0x00), 0xFD);
    EXPECT_EQ(PortBPins(via), 0xFD);
    EXPECT_EQ(ReadVia(via, 0, 1, 0x5A), 0x3A);
    EXPECT_EQ(ReadVia(via, 0, 15, 0x5A), 0x3A);
    EXPECT_EQ(PortAPins(via), 0x3F);
}

// ---- The AY-3-8910 (its data sheet): a tone of period TP is a square wave of 16 TP clocks, a
// level of the envelope of period EP lasts 16 EP clocks; one step here is 8 clocks.

// Steps to the next change of the output from `last`, the output of the last step.
int StepsToChange(Ay38910& ay, float& last) {
    for (int steps = 1; steps < 10000; steps++) {
        float out = StepAy(ay);
        if (out != last) {
            last = out;
            return steps;
        }
    }
    return -1;
}

TEST(Ay38910Test, ToneHalfPeriodIsTpSteps) {
    for (int tp : {1, 2, 145, 4095, 0}) {
        Ay38910 ay;
        WriteAy(ay, 0, static_cast<uint8_t>(tp & 0xFF));
        WriteAy(ay, 1, static_cast<uint8_t>(tp >> 8));
        WriteAy(ay, 7, 0x3E); // tone A only
        WriteAy(ay, 8, 15);
        float last = StepAy(ay);
        StepsToChange(ay, last);
        for (int half = 0; half < 3; half++)
            EXPECT_EQ(StepsToChange(ay, last), tp ? tp : 1) << "TP " << tp;
    }
}

// The 16 shapes over three ramps (the data sheet's drawings): \ falls 15 to 0, / rises 0 to
// 15, _ holds 0, ^ holds 15.
TEST(Ay38910Test, EnvelopeShapes) {
    const char* shapes[16] = {"\\__",   "\\__", "\\__",  "\\__", "/__", "/__", "/__",  "/__",
                              "\\\\\\", "\\__", "\\/\\", "\\^^", "///", "/^^", "/\\/", "/__"};
    for (int shape = 0; shape < 16; shape++) {
        Ay38910 ay;
        WriteAy(ay, 11, 1); // EP 1: two steps a level
        WriteAy(ay, 12, 0);
        WriteAy(ay, 13, static_cast<uint8_t>(shape));
        for (int level = 0; level < 48; level++) {
            int i = level % 16;
            int expected = 0;
            switch (shapes[shape][level / 16]) {
            case '\\': expected = 15 - i; break;
            case '/': expected = i; break;
            case '^': expected = 15; break;
            default: expected = 0; break;
            }
            ASSERT_EQ(AyEnvelopeLevel(ay), expected) << "shape " << shape << ", level " << level;
            StepAy(ay);
            StepAy(ay);
        }
    }
}

// Skipping steps of a silent chip leaves its generators where stepping would.
TEST(Ay38910Test, SkippingKeepsTheGenerators) {
    Ay38910 stepped;
    WriteAy(stepped, 0, 7);
    WriteAy(stepped, 3, 1);
    WriteAy(stepped, 11, 3);
    WriteAy(stepped, 13, 10);
    Ay38910 skipped = stepped;
    for (int i = 0; i < 1000; i++)
        StepAy(stepped);
    SkipAy(skipped, 1000);
    EXPECT_EQ(skipped.toneCount[0], stepped.toneCount[0]);
    EXPECT_EQ(skipped.toneCount[1], stepped.toneCount[1]);
    EXPECT_EQ(skipped.toneHigh, stepped.toneHigh);
    EXPECT_EQ(AyEnvelopeLevel(skipped), AyEnvelopeLevel(stepped));
    EXPECT_EQ(skipped.envelopeUp, stepped.envelopeUp);
}

// Amplitudes are 3 dB a level (1/sqrt(2)); with tone and noise disabled a channel holds its
// level; a tone and the noise enabled together are ANDed.
TEST(Ay38910Test, AmplitudesAndMixer) {
    const struct {
        int level;
        float amplitude;
    } levels[] = {{15, 1.0f}, {14, 0.7071f}, {13, 0.5f}, {1, 0.0078f}, {0, 0.0f}};
    for (const auto& l : levels) {
        Ay38910 ay;
        WriteAy(ay, 7, 0x3F);
        WriteAy(ay, 8, static_cast<uint8_t>(l.level));
        EXPECT_NEAR(StepAy(ay), l.amplitude, 1e-4) << l.level;
    }
    Ay38910 ay;
    WriteAy(ay, 7, 0x36); // tone and noise on A
    WriteAy(ay, 8, 15);
    WriteAy(ay, 6, 1);
    int high = 0, steps = 20000, toneHigh = 0;
    for (int i = 0; i < steps; i++) {
        float out = StepAy(ay);
        high += out > 0;
        toneHigh += ay.toneHigh & 1;
        if (out > 0) { ASSERT_TRUE(ay.toneHigh & 1) << "the noise gates the tone"; }
    }
    EXPECT_NEAR(high, toneHigh / 2.0, steps * 0.03);
}

// The bus (BC2 high): 7 latches the address, 6 writes, 5 reads, 4 is inactive, bit 2 low
// resets; an address with a high nibble deselects the chip.
TEST(Ay38910Test, BusProtocol) {
    Ay38910 ay;
    AyBus(ay, 7, 8);
    AyBus(ay, 4, 0x55);
    AyBus(ay, 6, 12);
    EXPECT_EQ(ay.reg[8], 12);
    EXPECT_EQ(AyDataOut(ay, 5), 12);
    EXPECT_EQ(AyDataOut(ay, 4), 0xFF);
    AyBus(ay, 7, 0x18);
    AyBus(ay, 6, 3);
    EXPECT_EQ(ay.reg[8], 12) << "deselected";
    EXPECT_EQ(AyDataOut(ay, 5), 0xFF);
    AyBus(ay, 7, 0x08);
    AyBus(ay, 0, 0);
    EXPECT_EQ(ay.reg[8], 0) << "reset";
}

// ---- The processor's interrupt lines. A program of NOPs at $0200; IRQ vector $0300, NMI
// $0400. The figures are the 6502's: 7 cycles to enter, PC and P pushed (B clear), I set; the
// 65C02 also clears D; CLI, SEI and PLP change I for the look after the next instruction; a
// line is seen when active before an instruction's last cycle.
class InterruptTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        std::memset(m.memory.ram + 0x200, 0xEA, 0x100);
        std::memset(m.memory.ram + 0x300, 0xEA, 0x100);
        std::memset(m.memory.ram + 0x400, 0xEA, 0x100);
        m.memory.rom[0xFFFE - 0xC000] = 0x00, m.memory.rom[0xFFFF - 0xC000] = 0x03;
        m.memory.rom[0xFFFA - 0xC000] = 0x00, m.memory.rom[0xFFFB - 0xC000] = 0x04;
        InstallCard(m, 4, nullptr);
        for (InterruptLine line : {InterruptLine::Irq, InterruptLine::Nmi})
            SetInterruptLine(m, 3, line, false);
        ScheduleInterrupt(m, 3, INT64_MAX);
        m.cpu.nmiPending = false;
    }
    // What the last entry pushed.
    uint16_t PushedPc() {
        return static_cast<uint16_t>(m.memory.ram[0x100 + ((m.cpu.SP + 2) & 0xFF)] |
                                     m.memory.ram[0x100 + ((m.cpu.SP + 3) & 0xFF)] << 8);
    }
    uint8_t PushedP() { return m.memory.ram[0x100 + ((m.cpu.SP + 1) & 0xFF)]; }
    int64_t Cycles() { return m.clock.EmulatedCycles.load(); }
};

TEST_F(InterruptTest, IrqIsTakenWhenIIsClearInSevenCycles) {
    for (bool cmos : {false, true}) {
        SetUp();
        m.cpu.CMOS = cmos;
        m.cpu.P = 0x28; // D set, I clear
        SetInterruptLine(m, 3, InterruptLine::Irq, true);
        Step(m);
        EXPECT_EQ(m.cpu.PC, 0x0300) << cmos;
        EXPECT_EQ(Cycles(), 7);
        EXPECT_EQ(PushedPc(), 0x0200);
        EXPECT_EQ(PushedP(), 0x28) << "B clear";
        EXPECT_EQ(m.cpu.P & 0x04, 0x04);
        EXPECT_EQ(m.cpu.P & 0x08, cmos ? 0 : 0x08) << "the 65C02 clears D";
        Step(m);
        EXPECT_EQ(m.cpu.PC, 0x0301) << "masked while the line stays";
    }
}

TEST_F(InterruptTest, CliTakesEffectAfterTheNextInstruction) {
    m.cpu.P = 0x24;
    m.memory.ram[0x200] = 0x58; // CLI
    SetInterruptLine(m, 3, InterruptLine::Irq, true);
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x0201);
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x0202) << "the NOP after CLI runs";
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x0300);
    EXPECT_EQ(PushedPc(), 0x0202);
}

TEST_F(InterruptTest, AnIrqComingDuringSeiIsStillTaken) {
    m.cpu.P = 0x20;
    m.memory.ram[0x200] = 0x78; // SEI
    ScheduleInterrupt(m, 3, 0);
    Step(m);
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x0300);
    EXPECT_EQ(PushedPc(), 0x0201);
    EXPECT_EQ(PushedP(), 0x24) << "with the I that SEI set";
}

// Active at cycle 5: the NOPs end at cycles 2, 4, 6 and 8; the one ending at 8 is the first
// whose last cycle (7) comes after it.
TEST_F(InterruptTest, AScheduledLineIsSeenBeforeTheLastCycle) {
    m.cpu.P = 0x20;
    ScheduleInterrupt(m, 3, 5);
    CPU(m, 12);
    EXPECT_EQ(PushedPc(), 0x0204);
    EXPECT_EQ(Cycles(), 8 + 7) << "entered after the fourth NOP";
}

TEST_F(InterruptTest, NmiIsAnEdge) {
    m.cpu.P = 0x24;
    SetInterruptLine(m, 3, InterruptLine::Nmi, true);
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x0400) << "whatever I";
    EXPECT_EQ(PushedP(), 0x24);
    for (int i = 0; i < 3; i++)
        Step(m);
    EXPECT_EQ(m.cpu.PC, 0x0403) << "the line held does not interrupt again";
    SetInterruptLine(m, 3, InterruptLine::Nmi, false);
    SetInterruptLine(m, 3, InterruptLine::Nmi, true);
    Step(m);
    EXPECT_EQ(m.cpu.PC, 0x0400);
    EXPECT_EQ(PushedPc(), 0x0403);
}

// The 65C02's WAI waits (3 cycles a turn) for a line; with I set it then goes on without the
// interrupt, else the interrupt returns after the WAI.
TEST_F(InterruptTest, WaiEndsAtAnInterrupt) {
    for (uint8_t p : {0x24, 0x20}) {
        SetUp();
        m.cpu.CMOS = 1;
        m.cpu.P = p;
        m.memory.ram[0x200] = 0xCB;
        for (int i = 0; i < 3; i++)
            Step(m);
        EXPECT_EQ(m.cpu.PC, 0x0200);
        EXPECT_EQ(Cycles(), 9);
        EXPECT_TRUE(IsTrapped(m)) << "no interrupt can come";
        ScheduleInterrupt(m, 3, Cycles());
        EXPECT_FALSE(IsTrapped(m)) << "an interrupt comes";
        for (int i = 0; i < 3; i++)
            Step(m);
        if (p & 0x04) {
            EXPECT_EQ(m.cpu.PC, 0x0203) << "a last turn of WAI, then two NOPs";
        } else {
            EXPECT_EQ(m.cpu.PC, 0x0301);
            EXPECT_EQ(PushedPc(), 0x0201);
        }
    }
}

// Zero crossings a second, after the mean is taken away.
double Frequency(const std::vector<short>& side) {
    double mean = 0;
    for (short s : side)
        mean += s;
    mean /= static_cast<double>(side.size());
    int crossings = 0;
    for (size_t i = 1; i < side.size(); i++)
        crossings += (side[i - 1] > mean) != (side[i] > mean);
    return crossings / 2.0 / (static_cast<double>(side.size()) / 44100);
}
double Deviation(const std::vector<short>& side) {
    double mean = 0, square = 0;
    for (short s : side)
        mean += s;
    mean /= static_cast<double>(side.size());
    for (short s : side)
        square += (s - mean) * (s - mean);
    return std::sqrt(square / static_cast<double>(side.size()));
}

// An access that makes the 6522's output active (IER enabling a flag already set, written on
// STA's last cycle) interrupts after the next instruction, as a line seen then would.
TEST_F(InterruptTest, AnIrqEnabledByAWriteComesAfterTheNextInstruction) {
    InstallCard(m, 4, FindCardKind("Mockingboard")->make());
    m.cpu.P = 0x20;
    const uint8_t program[] = {0xA9, 0x00, 0x8D, 0x04, 0xC4, 0x8D, 0x05, 0xC4,        // T1 = 0
                               0xEA, 0xEA, 0xEA, 0xEA, 0xA9, 0xC0, 0x8D, 0x0E, 0xC4}; // IER
    std::memcpy(m.memory.ram + 0x200, program, sizeof program);
    for (int i = 0; i < 12 && m.cpu.PC != 0x0300; i++)
        Step(m);
    EXPECT_EQ(m.cpu.PC, 0x0300);
    EXPECT_EQ(PushedPc(), 0x0212) << "after the NOP that follows the STA";
}

// The card in and out (the configuration window's box): in its usual slot 4, else the first
// empty slot.
TEST_F(InterruptTest, CardGoesInItsUsualSlotElseTheFirstEmptyOne) {
    EXPECT_EQ(SlotOfCard(m, "Mockingboard"), -1);
    EXPECT_TRUE(SetCardIn(m, "Mockingboard", true));
    EXPECT_EQ(SlotOfCard(m, "Mockingboard"), 4);
    EXPECT_TRUE(m.cards.pageIO & 0x10);
    EXPECT_FALSE(SetCardIn(m, "Mockingboard", false));
    EXPECT_EQ(SlotOfCard(m, "Mockingboard"), -1);
    EXPECT_FALSE(m.cards.pageIO & 0x10);
    InstallCard(m, 4, FindCardKind("Disk II")->make());
    EXPECT_TRUE(SetCardIn(m, "Mockingboard", true));
    EXPECT_EQ(SlotOfCard(m, "Mockingboard"), 1);
}

// ---- The card at work: the test programs of programs/*.s through the runner and in a
// machine.
#ifdef TARVELIN_TEST_PROGRAMS
std::string Program(const char* name) {
    return std::string(TARVELIN_TEST_PROGRAMS) + "/" + name + ".bin";
}

// The detection routine finds the card in slot 4, in slot 2 when the slots file puts it there,
// and in no slot without it.
TEST(MockingboardProgram, DetectionFindsTheCardInItsSlot) {
    const struct {
        const char* slots;
        const char* found;
    } cases[] = {{"", "0010- 04"},
                 {"slot4 =\n", "0010- 00"},
                 {"slot4 =\nslot2 = Mockingboard\n", "0010- 02"}};
    for (const auto& c : cases) {
        TempDir dir;
        SettingsHome home{dir.path()};
        WriteFileBytes(dir.File("tarvelin-slots"),
                       std::vector<uint8_t>(c.slots, c.slots + std::strlen(c.slots)));
        RunResult run = RunRunner({"--settings", "--rom-dir", dir.path(), "--unthrottled",
                                   "--memory-image", Program("mockingboard_detect"), "--pc", "6000",
                                   "--run", "0.05", "--peek", "10"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.found), std::string::npos) << c.slots << run.out;
    }
}

// The tone program's recording: the deviation from the mean and the frequency of each side,
// past the first buffers.
struct Sides {
    double deviation[2], frequency[2];
};
Sides RecordTone(uint8_t side, uint8_t period, const char* speed = "1000") {
    std::vector<uint8_t> image = ReadFileBytes(Program("mockingboard_tone"));
    EXPECT_EQ(image.size(), 65536u);
    if (image.size() != 65536) return {};
    TempDir dir;
    image[0x300] = side;
    image[0x301] = period;
    WriteFileBytes(dir.File("tone.bin"), image);
    RunResult run = RunRunner({"--rom-dir", dir.path(), "--unthrottled", "--speed", speed,
                               "--memory-image", dir.File("tone.bin"), "--pc", "6000", "--record",
                               dir.File("tone.wav"), "--run", "1.5"});
    EXPECT_EQ(run.status, 0) << run.err;
    AudioData data = ReadAudioFile(dir.File("tone.wav"));
    EXPECT_EQ(data.channels, 2);
    std::vector<short> sides[2];
    for (size_t i = 2 * 4096; i + 1 < data.samples.size(); i += 2)
        sides[0].push_back(data.samples[i]), sides[1].push_back(data.samples[i + 1]);
    EXPECT_GT(sides[0].size(), 44100u);
    if (sides[0].empty()) return {};
    return {{Deviation(sides[0]), Deviation(sides[1])}, {Frequency(sides[0]), Frequency(sides[1])}};
}

// 440 Hz (TP 145: 439.86 Hz) on channel A of the first AY is heard on the left only, of the
// second on the right only.
TEST(MockingboardProgram, ToneIsHeardOnItsChipsSide) {
    for (int right : {0, 1}) {
        Sides sides = RecordTone(right ? 0x80 : 0x00, 145);
        EXPECT_NEAR(sides.frequency[right], 440, 4.4) << right;
        EXPECT_GT(sides.deviation[right], 1000) << right;
        EXPECT_LT(sides.deviation[1 - right], 1) << "nothing on the other side";
    }
}

// Tones above what 44 100 Hz can carry (TP 1: 63.8 kHz, TP 2: 31.9 kHz, which would fold back
// to 19.7 and 12.2 kHz) are filtered out instead of folding back as audible tones: a hundredth of
// the level of an audible tone at most. At twice the speed the AY's clock doubles: TP 145 plays
// 880 Hz, and TP 2 and 4 give the same ultrasonic tones, filtered out as well.
TEST(MockingboardProgram, UltrasonicTonesDoNotAlias) {
    for (const char* speed : {"1000", "2000"}) {
        int times = speed[0] - '0';
        Sides audible = RecordTone(0x00, 145, speed);
        EXPECT_NEAR(audible.frequency[0], 440 * times, 4.4 * times) << speed;
        for (auto period : {static_cast<uint8_t>(times), static_cast<uint8_t>(2 * times)})
            EXPECT_LT(RecordTone(0x00, period, speed).deviation[0], audible.deviation[0] / 100)
                << speed << " kHz, TP " << int(period);
    }
}

// The interrupt counts that --peek 10.11 printed.
std::vector<unsigned> PeekedCounts(const std::string& out) {
    std::vector<unsigned> counts;
    for (size_t at = out.find("0010- "); at != std::string::npos; at = out.find("0010- ", at + 1)) {
        unsigned low = 0, high = 0;
        if (std::sscanf(out.c_str() + at, "0010- %x %x", &low, &high) == 2)
            counts.push_back(low | high << 8);
    }
    return counts;
}

// T1 free-running at 17008 cycles: 60 interrupts a second, 17008 cycles apart (within the
// 3-cycle JMP the wait loop runs, and the 7 cycles of an entry).
TEST(MockingboardProgram, TimerInterruptsSixtyTimesASecond) {
    TempDir dir;
    RunResult run = RunRunner({"--rom-dir", dir.path(), "--unthrottled", "--memory-image",
                               Program("mockingboard_irq"), "--pc", "6000", "--run", "1", "--peek",
                               "10.11", "--run", "1", "--peek", "10.11"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<unsigned> counts = PeekedCounts(run.out);
    ASSERT_EQ(counts.size(), 2u) << run.out;
    EXPECT_GE(counts[1] - counts[0], 60u);
    EXPECT_LE(counts[1] - counts[0], 61u);
}

// A frozen session keeps the timer running: 60 interrupts in the second after the restore.
TEST(MockingboardProgram, TimerGoesOnAfterAFrozenSession) {
    TempDir dir;
    std::string session = dir.File("irq.session");
    RunResult frozen =
        RunRunner({"--rom-dir", dir.path(), "--unthrottled", "--memory-image",
                   Program("mockingboard_irq"), "--pc", "6000", "--run", "1", "--freeze", session});
    ASSERT_EQ(frozen.status, 0) << frozen.err;
    RunResult thawed = RunRunner({"--rom-dir", dir.path(), "--unthrottled", "--unfreeze", session,
                                  "--peek", "10.11", "--run", "1", "--peek", "10.11"});
    ASSERT_EQ(thawed.status, 0) << thawed.err;
    std::vector<unsigned> counts = PeekedCounts(thawed.out);
    ASSERT_EQ(counts.size(), 2u) << thawed.out;
    EXPECT_GE(counts[0], 59u);
    EXPECT_GE(counts[1] - counts[0], 60u);
    EXPECT_LE(counts[1] - counts[0], 61u);
}

class MockingboardMachineTest : public MachineTest {
  protected:
    void SetUp() override {
        ResetMachineForTest(m);
        std::vector<uint8_t> image = ReadFileBytes(Program("mockingboard_irq"));
        ASSERT_EQ(image.size(), 65536u);
        std::memcpy(m.memory.ram, image.data(), 0xC000);
        std::memcpy(m.memory.rom + 0x3FFA, image.data() + 0xFFFA, 6);
        m.cpu.PC = 0x6000;
    }
};

TEST_F(MockingboardMachineTest, TimerInterruptsComeEveryNPlusTwoCycles) {
    uint16_t handler = static_cast<uint16_t>(ReadMemory(m, 0xFFFE) | ReadMemory(m, 0xFFFF) << 8);
    std::vector<int64_t> entries;
    while (entries.size() < 10 && m.clock.EmulatedCycles.load() < 200000) {
        Step(m);
        if (m.cpu.PC == handler) entries.push_back(m.clock.EmulatedCycles.load());
    }
    ASSERT_EQ(entries.size(), 10u);
    for (size_t i = 1; i < entries.size(); i++)
        EXPECT_NEAR(static_cast<double>(entries[i] - entries[i - 1]), 17008, 2) << i;
    EXPECT_EQ(m.memory.ram[0x10], 9) << "the tenth not yet counted";
}

// The Reset key resets the 6522s (ports inputs, no interrupt) but leaves the AYs playing, as on
// the boards; power-on silences them.
TEST_F(MockingboardMachineTest, ResetKeyLeavesTheAysAndPowerOnSilencesThem) {
    // DDRA $FF, DDRB $07, inactive; R8 latched, inactive, 15 written, inactive; IER T1; JMP *.
    std::vector<uint8_t> program;
    for (auto [value, reg] : {std::pair{0xFF, 3},
                              {0x07, 2},
                              {0x04, 0},
                              {0x08, 1},
                              {0x07, 0},
                              {0x04, 0},
                              {0x0F, 1},
                              {0x06, 0},
                              {0x04, 0},
                              {0xC0, 14}})
        program.insert(program.end(),
                       {0xA9, static_cast<uint8_t>(value), 0x8D, static_cast<uint8_t>(reg), 0xC4});
    program.insert(program.end(), {0x4C, static_cast<uint8_t>(program.size()), 0x02});
    std::memcpy(m.memory.ram + 0x200, program.data(), program.size());
    m.cpu.PC = 0x200;
    for (int i = 0; i < 30; i++)
        Step(m);
    EXPECT_EQ(ReadBus(m, 0xC40E), 0xC0);
    m.clock.EmulatedCycles = 5000;
    ResetMachine(m);
    EXPECT_EQ(ReadBus(m, 0xC40E), 0x80) << "the 6522 is reset";
    EXPECT_EQ(ReadBus(m, 0xC402), 0x00);
    // The AY, read through the bus: port B back to outputs at inactive (not 0, a reset), R8
    // latched, then read.
    auto readR8 = [this] {
        WriteBus(m, 0xC400, 0x04);
        WriteBus(m, 0xC402, 0x07);
        WriteBus(m, 0xC403, 0xFF);
        WriteBus(m, 0xC401, 0x08);
        WriteBus(m, 0xC400, 0x07);
        WriteBus(m, 0xC400, 0x04);
        WriteBus(m, 0xC403, 0x00);
        WriteBus(m, 0xC400, 0x05);
        return ReadBus(m, 0xC401);
    };
    EXPECT_EQ(readR8(), 15) << "the AY plays on";
    m.clock.EmulatedCycles = 0;
    ResetMachine(m);
    EXPECT_EQ(readR8(), 0) << "silent after power-on";
}

// The card's state in a frozen session: what it saves, it takes back; it refuses the bytes of
// another version, short or long ones, and values its chips cannot hold.
TEST_F(MockingboardMachineTest, StateIsSavedAndRefusedWhenDamaged) {
    for (int i = 0; i < 40; i++)
        Step(m);
    WriteBus(m, 0xC481, 0x33); // ORA of the second 6522
    Card& card = *m.cards.card[4];
    std::vector<uint8_t> state = card.SaveState(m);
    std::unique_ptr<Card> other = FindCardKind("Mockingboard")->make();
    ASSERT_TRUE(other->LoadState(m, card.StateVersion(), state));
    EXPECT_EQ(other->SaveState(m), state);
    EXPECT_FALSE(other->LoadState(m, 2, state));
    std::vector<uint8_t> shorter(state.begin(), state.end() - 1), longer = state;
    longer.push_back(0);
    EXPECT_FALSE(other->LoadState(m, 1, shorter));
    EXPECT_FALSE(other->LoadState(m, 1, longer));
    std::vector<uint8_t> badBool = state;
    badBool[20] = 2; // the first 6522's t1Armed
    EXPECT_FALSE(other->LoadState(m, 1, badBool));
    EXPECT_EQ(other->SaveState(m), state) << "a refused state changes nothing";
}
#endif

// The public player disk: it finds the card in slot 4 and plays music on both sides.
TEST(MockingboardDisk, Pt3PlayerFindsTheCardAndPlays) {
    REQUIRE_TEST_DATA(rom, "apple2/Apple2.rom");
    REQUIRE_TEST_DATA(disk, "music/pt3_lib.dsk");
    TempDir dir;
    RunResult run =
        RunRunner({"--rom-dir", rom.substr(0, rom.rfind('/')), "--unthrottled", "--disk1", disk,
                   "--record", dir.File("pt3.wav"), "--run", "40", "--screen-text"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("FOUND SLOT#4"), std::string::npos) << run.out;
    AudioData data = ReadAudioFile(dir.File("pt3.wav"));
    ASSERT_EQ(data.channels, 2);
    // The last 5 seconds: music, not the speaker's silence.
    ASSERT_GT(data.samples.size(), 2u * 44100 * 10);
    std::vector<short> sides[2];
    for (size_t i = data.samples.size() - 2 * 44100 * 5; i + 1 < data.samples.size(); i += 2)
        sides[0].push_back(data.samples[i]), sides[1].push_back(data.samples[i + 1]);
    EXPECT_GT(Deviation(sides[0]), 100);
    EXPECT_GT(Deviation(sides[1]), 100);
}

} // namespace

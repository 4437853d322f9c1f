// The screen drawn where the beam is: programs timed to the cycle, their screens and memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/machine/processor_thread.h"
#include "core/video/video_scanner.h"
#include "timed_program.h"
#include "video_fixture.h"

namespace {

// The ][+ NTSC timing (Sather, ch. 3 and 5): 65 cycles a line, the first 25 in horizontal
// blanking, then columns 0-39; 262 lines, 17,030 cycles a frame; half a frame is 8,515.
constexpr int64_t Frame = 17030, HalfFrame = 8515;
// The STA to $C050 starts at line 40, column 20, and writes on its fourth cycle (the 6502 data
// sheet): the lo-res band starts at column 23 and ends half a frame later, at line 171, column 23.
constexpr int64_t SwitchAt = 40 * 65 + 25 + 20, LoresAt = SwitchAt + 3;

class BeamTest : public VideoTest {
  public:
    // Lo-res from LoresAt to half a frame later, text for the rest of every frame: a loop of
    // exactly 17,030 cycles, started at cycle 0.
    void LoadSplitProgram() {
        TimedProgram p(m, 0x6000);
        p.Sta(0xC056); // lo-res
        p.Sta(0xC052); // full screen
        p.Delay(SwitchAt - p.Cycles());
        uint16_t loop = p.Here();
        ASSERT_EQ(p.Cycles(), SwitchAt);
        p.Sta(0xC050); // graphics
        p.Delay(HalfFrame - 4);
        p.Sta(0xC051); // text
        p.Delay(Frame - HalfFrame - 4 - 3);
        p.Jmp(loop);
        ASSERT_EQ(p.Cycles() - SwitchAt, Frame);
        std::memset(m.memory.ram + 0x400, 0xD5, 0x400); // text "U"; lo-res grey 1 over yellow
        m.cpu.PC = 0x6000;
    }

    // Samples the floating bus into the text page and $1000, a column further each turn: what
    // it reads depends on the exact cycle of every read and write.
    void LoadSamplingProgram() {
        TimedProgram p(m, 0x6100);
        p.Instruction({0xA2, 0x00}, 2); // LDX #0
        uint16_t loop = p.Here();
        p.Lda(0xC070);
        p.Instruction({0x9D, 0x00, 0x04}, 5); // STA $0400,X
        p.Instruction({0x9D, 0x00, 0x10}, 5); // STA $1000,X
        p.Instruction({0xE8}, 2);             // INX
        p.Instruction({0x8A}, 2);             // TXA
        p.Instruction({0xA8}, 2);             // TAY
        p.Delay(17);
        p.Jmp(loop);
        for (int i = 0; i < 0x400; i++)
            m.memory.ram[0x400 + i] = static_cast<uint8_t>(i * 7);
        m.cpu.PC = 0x6100;
    }

    void RunTo(int64_t cycles) {
        m.clock.Pacing = false;
        while (m.clock.EmulatedCycles.load() < cycles)
            RunSlice(m, cycles);
    }

    uint8_t Shown(int x, int y) { return m.video.screenBitmap->Row(y)[x]; }
    bool ShowsLores(int column, int line) {
        uint8_t colour = m.video.PaletteIndex[(line & 7) < 4 ? 0x5 : 0xD];
        for (int x = 0; x < 7; x++)
            if (Shown(7 * column + x, line) != colour) return false;
        return true;
    }
    bool ShowsText(int column, int line) {
        for (int x = 0; x < 7; x++)
            if (Shown(7 * column + x, line) != GlyphPixel(0xD5, x, line & 7)) return false;
        return true;
    }
};

// The frame shows lo-res from the cycle of the switch to graphics to that of the switch back:
// lines 41-170 whole, line 40 from column 23 and line 171 up to column 22 (131 lines in all).
// The same when the frame is drawn only when asked for (the runner's screenshot), from the
// modes of the last frame's cycles.
TEST_F(BeamTest, TheSplitProgramShowsItsSplitWhereItsCyclesPutIt) {
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "drawn when asked" : "drawn by the beam");
        ResetMachineForTest(m);
        StartVideo(PatternCharacterRom());
        m.video.scanOnlyWhenAsked = asked;
        LoadSplitProgram();
        RunTo(3 * Frame + 100); // three frames finished, the last of them shown
        if (asked) {
            GraphicModeUpdate(m);
            ScanWholeFrame(m);
        }
        for (int line = 0; line < ScreenHeight; line++)
            for (int column = 0; column < 40; column++) {
                int64_t cycle = line * 65 + 25 + column;
                bool lores = cycle >= LoresAt && cycle < LoresAt + HalfFrame;
                ASSERT_TRUE(lores ? ShowsLores(column, line) : ShowsText(column, line))
                    << "line " << line << " column " << column << (lores ? " lo-res" : " text");
            }
    }
}

// Slices of any length give the same memory and the same screen.
TEST_F(BeamTest, SliceLengthsChangeNothing) {
    struct Program {
        const char* name;
        void (BeamTest::*load)();
    };
    for (Program program : {Program{"split", &BeamTest::LoadSplitProgram},
                            Program{"sampling", &BeamTest::LoadSamplingProgram}}) {
        SCOPED_TRACE(program.name);
        std::vector<uint8_t> firstMemory, firstScreen;
        for (int32_t slice : {2000, 17, 1}) {
            SCOPED_TRACE(slice);
            ResetMachineForTest(m);
            StartVideo(PatternCharacterRom());
            (this->*program.load)();
            m.clock.CyclesPerSlice = slice;
            RunTo(2 * Frame + 12345);
            std::vector<uint8_t> memory(m.memory.ram, m.memory.ram + 0xC000);
            std::vector<uint8_t> screen(m.video.screenBitmap->Bits(),
                                        m.video.screenBitmap->Bits() +
                                            m.video.screenBitmap->BytesPerRow() * ScreenHeight);
            if (firstMemory.empty()) {
                firstMemory = memory;
                firstScreen = screen;
                continue;
            }
            EXPECT_TRUE(memory == firstMemory) << "memory differs";
            EXPECT_TRUE(screen == firstScreen) << "screen differs";
        }
    }
}

} // namespace

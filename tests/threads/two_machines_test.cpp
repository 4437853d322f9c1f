// Two machines in one process, each on its own processor thread: running side by side, each
// ends exactly where it ends when it runs alone.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "core/machine/builtin_firmware.h"
#include "core/machine/bus.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/machine_life.h"
#include "core/machine/processor_thread.h"
#include "core/video/screen_text.h"
#include "disk_controller.h"
#include "test_support.h"

namespace {

// Measured with tarvelin-run on the built-in firmware (--wait-text, then --regs), the disk
// turning at a bit every 4 cycles: ProDOS 2.4.3 lists the files of its volume in its menu from
// 12 206 721 cycles on; the DOS 3.3 master, whose start jumps to the BASIC the built-in firmware
// does not have, stops at the BRK at $E000 that the monitor shows ("E000-") at 2 595 947 cycles.
// Both screens are still there at 14 000 000 (--wait-cycles, --screen-text).
constexpr int64_t RunCycles = 14000000;

struct Disk {
    const char* file;
    const char* shown; // on the screen at RunCycles
};
const Disk Disks[] = {{"prodos-2.4.3.po", "- BASIC.SYSTEM"}, {"dos33-master.dsk", "E000-"}};

// What a run leaves: memory, the displayed text and the cycle count.
struct Outcome {
    std::vector<uint8_t> memory;
    std::vector<std::string> screen;
    int64_t cycles = 0;
    bool operator==(const Outcome&) const = default;
};

class TwoMachinesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const Disk& disk : Disks) {
            std::string original = TestDataFile(std::string("apple2/") + disk.file);
            if (original.empty()) GTEST_SKIP() << "test data apple2/" << disk.file << " is absent";
            images.push_back(dir.File(disk.file));
            WriteFileBytes(images.back(), ReadFileBytes(original));
        }
    }
    // A machine started as the programs start it, on the built-in firmware, with the image in
    // drive 1, unpaced, its emulation thread started and holding it.
    static std::unique_ptr<Machine> Started(const std::string& image) {
        auto machine = std::make_unique<Machine>();
        Machine& m = *machine;
        MachineStart start;
        start.sound = false;
        start.after_devices = [&m, &image] {
            std::memcpy(m.memory.rom, BuiltinRom, sizeof m.memory.rom);
            InitMem(m);
            return Disk6(m).Drive1.ReadImage(m, image);
        };
        EXPECT_EQ(StartMachine(m, start), 0);
        m.clock.Pacing = false;
        (new Emulation(m))->Start(); // owned through m.emulation until Stop
        return machine;
    }
    // Runs the machine to RunCycles on its thread and gives what it then holds.
    static Outcome Run(Machine& m) {
        m.emulation->RunUntil(RunCycles);
        Outcome outcome;
        ChangeMachine(m, [&outcome](Machine& m) {
            outcome = {std::vector<uint8_t>(m.memory.ram, m.memory.ram + sizeof m.memory.ram),
                       {},
                       CurrentCycles(m)};
            for (int row = 0; row < 24; row++)
                outcome.screen.push_back(DisplayedTextLine(m, row));
        });
        return outcome;
    }
    static void Stop(Machine& m) {
        delete m.emulation;
        EXPECT_EQ(StopMachine(m), 0);
    }
    TempDir dir;
    std::vector<std::string> images;
};

TEST_F(TwoMachinesTest, EachRunsSideBySideAsItRunsAlone) {
    std::vector<Outcome> alone;
    for (size_t i = 0; i < images.size(); i++) {
        std::unique_ptr<Machine> machine = Started(images[i]);
        alone.push_back(Run(*machine));
        Stop(*machine);
        EXPECT_GE(alone[i].cycles, RunCycles);
        EXPECT_TRUE(DisplayedTextContains(*machine, Disks[i].shown)) << Disks[i].file;
    }
    ASSERT_NE(alone[0].memory, alone[1].memory) << "the disks lead to different machines";

    std::unique_ptr<Machine> first = Started(images[0]), second = Started(images[1]);
    Outcome together[2];
    std::thread one([&] { together[0] = Run(*first); });
    std::thread two([&] { together[1] = Run(*second); });
    one.join();
    two.join();
    Stop(*first);
    Stop(*second);
    for (size_t i = 0; i < images.size(); i++) {
        EXPECT_EQ(together[i].cycles, alone[i].cycles) << Disks[i].file;
        EXPECT_EQ(together[i].screen, alone[i].screen) << Disks[i].file;
        EXPECT_TRUE(together[i].memory == alone[i].memory) << Disks[i].file;
    }
}

} // namespace

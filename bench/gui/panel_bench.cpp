// The panels' share of the desktop program's work, on the offscreen platform: the pulse's drive
// panel updates and a tape panel redraw, each with the painting it causes.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

#include "../../tests/support/disk_controller.h"
#include "cards/disk_ii/disk.h"
#include "core/machine/machine.h"
#include "core/sound/tape.h"
#include "window/disk_panel.h"
#include "window/tape_panel.h"

namespace {

struct Strip {
    std::unique_ptr<Machine> machine = std::make_unique<Machine>(); // outlives the panels
    Machine& m = *machine;
    QWidget box;
    DiskView* drive1;
    DiskView* drive2;
    TapeView* tape;
    Strip() {
        box.resize(340, 50);
        drive1 = new DiskView(m, 1, QRect(0, 0, 80, 50), "Disk 1", &box);
        drive2 = new DiskView(m, 2, QRect(80, 0, 80, 50), "Disk 2", &box);
        tape = new TapeView(m, QRect(QPoint(290, 10), QPoint(330, 30)), "Tape", &box);
        ConnectTapeLook(m, tape);
        box.show();
        QCoreApplication::processEvents();
    }
};

// Both drives moved their heads and switched their motors since the last pulse.
void BM_PulsePanelUpdates(benchmark::State& state) {
    Strip strip;
    Machine& m = strip.m;
    int step = 0;
    for (auto _ : state) {
        step++;
        for (SDrive* drive : {&Disk6(m).Drive1, &Disk6(m).Drive2}) {
            drive->HalfTrack = step % 69;
            drive->HeadMoved = 1;
            drive->MotorOn = step & 1;
            drive->MotorChanged = 1;
        }
        UpdateDiskPanels(m, strip.drive1, strip.drive2);
        QCoreApplication::processEvents(); // the LEDs and strips repaint
    }
}
BENCHMARK(BM_PulsePanelUpdates);

// A pulse with nothing to show, the usual case.
void BM_PulseWithoutChanges(benchmark::State& state) {
    Strip strip;
    for (auto _ : state) {
        UpdateDiskPanels(strip.m, strip.drive1, strip.drive2);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PulseWithoutChanges);

// TapeLook's posted redraw, delivered and painted.
void BM_TapePanelRedraw(benchmark::State& state) {
    Strip strip;
    Machine& m = strip.m;
    bool playing = false;
    for (auto _ : state) {
        m.tape.TapeLec = playing = !playing;
        TapeLook(m);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_TapePanelRedraw);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

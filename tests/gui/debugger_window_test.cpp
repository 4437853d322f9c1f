// The debugger window on a running machine: a breakpoint stops it and the window shows where
// and why; Step and Over move on; a byte and a register edited reach the machine; Run goes on.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/debugger/debugger.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "test_support.h"
#include "window/debugger_window.h"

namespace {

// $0300 LDX #0; $0302 INX; JSR $0310; JMP $0302.  $0310 NOP; RTS
void LoadProgram(Machine& m) {
    // Operands are stored low byte first, so 20 10 03 is JSR $0310. The JSR sits at $0303 and
    // takes three bytes, which puts the JMP at $0306, the address that Over and Out must reach
    // below.
    const uint8_t main[] = {0xA2, 0x00, 0xE8, 0x20, 0x10, 0x03, 0x4C, 0x02, 0x03};
    const uint8_t routine[] = {0xEA, 0x60};
    std::copy(std::begin(main), std::end(main), m.memory.ram + 0x0300);
    std::copy(std::begin(routine), std::end(routine), m.memory.ram + 0x0310);
}

// Reads the flag through ChangeMachine, because the emulation may be running on the machine
// meanwhile. The result comes back through the captured local, so the lambda must have run by the
// time ChangeMachine returns.
bool Stopped(Machine& m) {
    bool stopped = false;
    ChangeMachine(m, [&](Machine& m) { stopped = m.debugger.atStop; });
    return stopped;
}

uint16_t PC(Machine& m) {
    uint16_t pc = 0;
    ChangeMachine(m, [&](Machine& m) { pc = m.cpu.PC; });
    return pc;
}

} // namespace

// Each test gets a fresh machine with the small loop loaded, an emulation started on it and a
// shown window. Tests act through widgets, keys or the window's own methods, then poll with the
// QTRY macros, since the machine reaches a stop some time after the request.
class DebuggerWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Machine> machine_;
    std::unique_ptr<Emulation> emulation_;
    std::unique_ptr<DebuggerWindow> window_;

  private slots:
    // Qt Test calls this before each test function. The program and PC are put in place before
    // Start, while nothing else is using the machine, so plain writes are enough here.
    void init() {
        machine_ = std::make_unique<Machine>();
        Machine& m = *machine_;
        ResetMachineForTest(m);
        LoadProgram(m);
        m.cpu.PC = 0x0300;
        m.clock.Pacing = false;
        emulation_ = std::make_unique<Emulation>(m);
        emulation_->Start();
        window_ = std::make_unique<DebuggerWindow>(m, *emulation_);
        window_->show();
        window_->activateWindow();
        // The tests send keys to the window and its fields, so it has to be active first. If this
        // check fails, Qt Test skips the test function.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void cleanup() {
        // Reverse order of creation: the window was built on the emulation and the machine, and
        // the emulation on the machine.
        window_.reset();
        emulation_.reset();
        machine_.reset();
    }

    void stopsAtABreakpointAndShowsWhy() {
        Machine& m = *machine_;
        // X goes up by one each round before the JSR and wraps after 255, so the condition holds
        // on one call in 256 and the other calls must pass through.
        window_->newBreakpoint->setText("$0310,X==3");
        QTest::keyClick(window_->newBreakpoint, Qt::Key_Return);
        QCOMPARE(window_->breakpoints->count(), 1);
        QTest::mouseClick(window_->runButton, Qt::LeftButton);
        QTRY_VERIFY(Stopped(m));
        QCOMPARE(PC(m), 0x0310);
        // The label is polled separately, because the machine can be stopped before the window has
        // shown it.
        QTRY_VERIFY(window_->where->text().startsWith("Stopped at $0310: breakpoint exec $0310"));
        QCOMPARE(window_->registers[2]->text(), QString("03")); // X
        QVERIFY(window_->disassembly->toPlainText().contains("=>*0310"));
        // Arrivals at $0310 with another X are not counted as hits.
        QVERIFY(window_->breakpoints->item(0)->text().endsWith("hits 1"));
        // The stack holds the JSR's return address, $0305 less one.
        QVERIFY(window_->stack->toPlainText().startsWith("01FE: 05\n01FF: 03"));
    }

    void stepsOverAndOutWithTheirKeys() {
        Machine& m = *machine_;
        window_->AddBreakpoint("$0302");
        window_->Run();
        QTRY_VERIFY(Stopped(m));
        QCOMPARE(PC(m), 0x0302);
        QTest::keyClick(window_.get(), Qt::Key_F12); // Step: INX
        QTRY_COMPARE(PC(m), 0x0303);
        QTest::keyClick(window_.get(), Qt::Key_F10); // Over the JSR
        QTRY_COMPARE(PC(m), 0x0306);
        // Waiting for PC alone is not enough: the next key needs a machine that has really
        // stopped.
        QTRY_VERIFY(Stopped(m));
        QTest::keyClick(window_.get(), Qt::Key_F12); // JMP
        QTRY_COMPARE(PC(m), 0x0302);
        // With the breakpoint gone, the stops that follow come from stepping alone.
        window_->RemoveBreakpoint(0);
        QCOMPARE(window_->breakpoints->count(), 0);
        window_->Step(); // INX
        QTRY_COMPARE(PC(m), 0x0303);
        window_->Step(); // into the JSR
        QTRY_COMPARE(PC(m), 0x0310);
        // Out finishes the routine and stops at the instruction after the JSR, $0303 + 3 = $0306.
        QTest::keyClick(window_.get(), Qt::Key_F12, Qt::ShiftModifier); // Out
        QTRY_COMPARE(PC(m), 0x0306);
        QTRY_VERIFY(window_->cycles->text().contains("since the previous stop"));
        // Unchecked, a breakpoint stops nothing: the loop runs round it many times.
        window_->AddBreakpoint("$0302");
        window_->breakpoints->item(0)->setCheckState(Qt::Unchecked);
        int64_t start = CurrentCycles(m);
        window_->Run();
        // One round takes 2 + 6 + 2 + 6 + 3 = 19 cycles (INX, JSR, NOP, RTS, JMP), so 100000
        // cycles pass $0302 over 5000 times.
        QTRY_VERIFY(machine_->clock.EmulatedCycles.load() > start + 100000);
        QVERIFY(!Stopped(m));
        QVERIFY(window_->breakpoints->item(0)->text().endsWith("hits 0"));
    }

    void editsMemoryAndRegistersThenRunsOn() {
        Machine& m = *machine_;
        // The edits are made at a stop, so the running program cannot change PC or the flags
        // between an edit and its check.
        window_->Stop();
        QTRY_VERIFY(Stopped(m));
        window_->poke->setText("0400: C1 C2");
        QTest::keyClick(window_->poke, Qt::Key_Return);
        window_->memoryAddress->setText("0400");
        window_->Refresh();
        QVERIFY(window_->memory->toPlainText().startsWith("0400: C1 C2 00"));
        // $C1 and $C2 are the letters A and B with the high bit set. The text column shows them as
        // plain letters and the zero bytes as dots.
        QVERIFY(window_->memory->toPlainText().contains("AB......"));
        uint8_t written[2] = {};
        // Read back from the machine's RAM as well, since the window's text alone would not prove
        // that the bytes arrived.
        ChangeMachine(m, [&](Machine& m) {
            written[0] = m.memory.ram[0x400], written[1] = m.memory.ram[0x401];
        });
        QCOMPARE(written[0], 0xC1);
        QCOMPARE(written[1], 0xC2);
        // ROM takes no byte, and says so.
        bool poked = true;
        std::vector<std::string> alerts = RecordAlerts([&] { poked = window_->Poke("F800: 00"); });
        QVERIFY(!poked);
        QCOMPARE(alerts.size(), size_t(1));
        // PC to the routine, the carry on: the machine has them.
        window_->registers[0]->setText("0310");
        // setText does not emit editingFinished, so the test emits it as leaving the field would.
        window_->registers[0]->editingFinished();
        // Box 7 is the carry, which is bit 0 of P. The click toggles it, so the check below needs
        // the carry clear beforehand; no instruction of the test program changes it.
        window_->flags[7]->click();
        uint8_t p = 0;
        ChangeMachine(m, [&](Machine& m) { p = m.cpu.P; });
        QCOMPARE(PC(m), 0x0310);
        QVERIFY(p & 0x01);
        window_->Run();
        QTRY_VERIFY(!Stopped(m));
        QTRY_VERIFY(window_->where->text() == "Running");
    }

    // A label file names the disassembly's addresses and lets a breakpoint use a name.
    void labelFilesNameAddresses() {
        TempDir dir;
        std::string good = dir.File("good.lbl"), bad = dir.File("bad.lbl");
        std::string goodText = "al 000302 .again\nal 000310 .routine\n";
        std::string badText = "al 000302 .again\nlabel 0310\n";
        WriteFileBytes(good, std::vector<uint8_t>(goodText.begin(), goodText.end()));
        WriteFileBytes(bad, std::vector<uint8_t>(badText.begin(), badText.end()));
        QVERIFY(LoadLabelFile(*machine_, good));
        QVERIFY(window_->AddBreakpoint("routine"));
        window_->Refresh();
        QVERIFY(window_->disassembly->toPlainText().contains("JSR routine"));
        bool loaded = true;
        std::vector<std::string> alerts =
            RecordAlerts([&] { loaded = LoadLabelFile(*machine_, bad); });
        QVERIFY(!loaded);
        QCOMPARE(alerts.size(), size_t(1));
        QVERIFY(alerts[0].find("line 2") != std::string::npos);
    }

    void refusesABadBreakpoint() {
        bool added = true;
        // The range runs from $0400 to $0300, so its end lies below its start. The refusal must
        // return false, raise one alert and leave the list empty.
        std::vector<std::string> alerts =
            RecordAlerts([&] { added = window_->AddBreakpoint("write:$0400.$0300"); });
        QVERIFY(!added);
        QCOMPARE(alerts.size(), size_t(1));
        QVERIFY(alerts[0].find("ends before it starts") != std::string::npos);
        QCOMPARE(window_->breakpoints->count(), 0);
    }
};

// QTEST_MAIN supplies main() with a QApplication. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DebuggerWindowTest)
#include "debugger_window_test.moc"

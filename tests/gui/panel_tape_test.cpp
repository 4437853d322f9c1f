// The tape panel: its four states, and its redraw at the end of a tape from another thread.
#include <QTest>
#include <sndfile.h>
#include <thread>

#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/platform/trace.h"
#include "core/sound/tape.h"
#include "gui_fixtures.h"
#include "test_support.h"
#include "window/tape_panel.h"

namespace {

const QColor Green(0, 255, 0), Red(255, 0, 0), Black(0, 0, 0), White(255, 255, 255),
    Grey(128, 128, 128);

// A 16-bit mono WAV of `frames` frames.
void WriteShortTape(const std::string& path, int frames) {
    // libsndfile reads this struct when writing, so the fields not set below must be zero.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<short> samples(static_cast<size_t>(frames), 1000);
    sf_write_short(file, samples.data(), frames);
    // Closing completes the file, so it has to happen before OpenTape reads it.
    sf_close(file);
}

} // namespace

// Unlike a machine made anew for each test, this one is shared by the whole run, so init and
// cleanup must bring the tape state back. Tests change the playing and recording flags and read
// the colours of the two symbols from the screen.
class TapePanelTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    // Bound to *machine, so it must stay declared after it: members are initialised in order of
    // declaration.
    Machine& m = *machine;
    QWidget* box = nullptr;
    TapeView* tape = nullptr;

    // A point inside the triangle, clear of its edge at x = 5. Record() uses the middle of the
    // square, whose edges are at x = 20 and 30.
    QColor Play() { return PaintedPixel(tape, {8, 5}); }
    QColor Record() { return PaintedPixel(tape, {25, 5}); }

  private slots:
    void initTestCase() {
        platform::SetTraceSink([](const char*) {});
    }
    void init() {
        InitTape(m);
        m.tape.TapeEcr = false;
        box = new QWidget;
        box->resize(400, 50);
        // A QRect made from two corners includes both, so the size is 330 - 290 + 1 = 41 by 30 -
        // 10 + 1 = 21.
        tape = new TapeView(m, QRect(QPoint(290, 10), QPoint(330, 30)), "Tape", box);
        ConnectTapeLook(m, tape);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
    }
    void cleanup() {
        delete box;
        ClearTape(m);
        m.tape.TapeEcr = false;
        // The machine outlives the panel, so the handler must not stay set after the panel is
        // gone.
        SetTapeLookHandler(m, nullptr);
    }

    void startsBlackWithItsEdges() {
        QCOMPARE(tape->geometry(), QRect(290, 10, 41, 21));
        QCOMPARE(tape->objectName(), QString("Tape"));
        QCOMPARE(Play(), Black);
        QCOMPARE(Record(), Black);
        QCOMPARE(PaintedPixel(tape, {25, 0}), White); // top edge of the square
        QCOMPARE(PaintedPixel(tape, {20, 5}), White); // its left edge
        QCOMPARE(PaintedPixel(tape, {30, 5}), Grey);  // its right edge
        QCOMPARE(PaintedPixel(tape, {25, 10}), Grey); // its bottom edge
        QCOMPARE(PaintedPixel(tape, {5, 5}), White);  // the triangle's upright edge
        QCOMPARE(PaintedPixel(tape, {35, 5}), PaintedPixel(box, {5, 5})); // outside: panel
    }

    void showsEachStateAfterTapeLook_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("recording");
        QTest::newRow("idle") << false << false;
        QTest::newRow("playing") << true << false;
        QTest::newRow("recording") << false << true;
        QTest::newRow("both") << true << true;
    }
    void showsEachStateAfterTapeLook() {
        QFETCH(bool, playing);
        QFETCH(bool, recording);
        // Showing the opposite colours first means a TapeLook that does nothing cannot pass.
        m.tape.TapeLec = !playing; // start from the opposite state, shown
        m.tape.TapeEcr = !recording;
        // repaint() draws at once, whereas update() would wait for the event loop.
        tape->repaint();
        m.tape.TapeLec = playing;
        m.tape.TapeEcr = recording;
        TapeLook(m);
        QTRY_COMPARE(Play(), playing ? Green : Black);
        QTRY_COMPARE(Record(), recording ? Red : Black);
    }

    // The processor thread ends the tape; the panel turns black with no user action.
    void turnsBlackAtTheEndOfATapeFromAnotherThread() {
        TempDir dir;
        std::string path = dir.File("short.wav");
        WriteShortTape(path, 2000);
        QCOMPARE(OpenTape(m, path), 0);
        QTRY_COMPARE(Play(), Green);
        std::thread processor([this] {
            // Each pass moves the clock on by 10000 cycles and lets ReadTape catch up. The limit
            // of 1000 passes keeps a tape that never ends from hanging the test.
            for (int i = 0; i < 1000 && m.tape.TapeLec.load(); i++) {
                m.clock.EmulatedCycles += 10000;
                ReadTape(m);
            }
        });
        // The GUI thread is blocked in join, so a redraw asked for by the other thread must be
        // queued, not waited for. It is painted once the polling below runs the event loop.
        processor.join();
        QVERIFY(!m.tape.TapeLec.load());
        QTRY_COMPARE(Play(), Black);
        // The machine is shared, so the clock goes back to zero for the next test.
        m.clock.EmulatedCycles = 0;
    }
};

QTEST_MAIN(TapePanelTest)
#include "panel_tape_test.moc"

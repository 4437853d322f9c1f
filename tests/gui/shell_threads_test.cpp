// The desktop program's threads: alerts raised off the GUI thread, the video thread's refresh
// against painting, keys and zoom, and quitting while panels are open or the lock is held.
// Also run under ThreadSanitizer.
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "core/machine/keyboard.h"
#include "core/machine/processor_thread.h"
#include "shell_fixture.h"
#include "window/qt_alert.h"
#include "window/qt_file_panel.h"
#include "window/view.h"

using namespace shell_test;

class ShellThreadsTest : public QObject {
    Q_OBJECT
    TempDir home_;
    std::unique_ptr<Machine> machine_; // a fresh one for each test, gone after its threads

  private slots:
    void initTestCase() { SetUpEnvironment(home_); }
    void init() { machine_ = std::make_unique<Machine>(); }
    void cleanup() { machine_.reset(); }

    void alert_from_another_thread_does_not_wait() {
        platform::UseQtAlerts();
        // A thread the GUI thread waits for: a blocking alert would deadlock here.
        std::thread raiser([] { platform::ShowAlert("Disk", "written from a thread", "Too bad"); });
        raiser.join();
        // The box runs its own loop on the GUI thread; it is read and dismissed from there.
        QString text, button;
        bool dismissed = false;
        QTimer::singleShot(100, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            button = box->buttons().size() == 1 ? box->buttons()[0]->text() : "";
            QTest::keyClick(box, Qt::Key_Escape);
            dismissed = true;
        });
        QTRY_VERIFY(dismissed);
        QCOMPARE(text, QString("written from a thread"));
        QCOMPARE(button, QString("Too bad"));
        QVERIFY(!QApplication::activeModalWidget());
        platform::SetAlertHandler(RecordAlert);
    }

    void refresh_against_paints_keys_and_zoom() {
        Machine& m = *machine_;
        Application* application = StartProgram(m);
        QElapsedTimer timer;
        timer.start();
        int64_t start = m.clock.EmulatedCycles.load();
        int rounds = 0;
        while (timer.elapsed() < 1000) {
            Trigger(rounds % 2 ? "Zoom out" : "Zoom in");
            QTest::keyClick(mainWindow->screenWidget, Qt::Key_A);
            mainWindow->screenWidget->repaint();
            QTest::qWait(5);
            rounds++;
        }
        QVERIFY(rounds > 10);
        QVERIFY(m.clock.EmulatedCycles.load() > start); // the processor ran meanwhile
        QVERIFY(m.emulation);
        EndProgram(application);
        QVERIFY(!m.emulation);
    }

    void quit_with_panels_open() {
        Machine& m = *machine_;
        Application* application = StartProgram(m);
        Trigger("Disk 1 (F5/F6)");
        Trigger("Freeze state ..."); // pauses the processor until its panel replies
        QVERIFY(fpDisk->IsShown() && fpFreeze->IsShown());
        mainWindow->close(); // bench/gui_perf.py times it
        QVERIFY(!m.emulation);
        QVERIFY(!fpDisk);
        EndProgram(application);
        QVERIFY(!fpFreeze);
    }

    void quit_while_the_window_is_locked() {
        Machine& m = *machine_;
        Application* application = StartProgram(m);
        mainWindow->Lock(); // every refresh of the emulation thread now finds the window busy
        QTest::qWait(250);
        mainWindow->QuitRequested(); // returns: the emulation thread gives up on the lock
        QVERIFY(!m.emulation);
        mainWindow->Unlock();
        EndProgram(application);
    }
};

QTEST_MAIN(ShellThreadsTest)
#include "shell_threads_test.moc"

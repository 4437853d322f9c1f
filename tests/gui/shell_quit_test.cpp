// Quitting as the quit signals and Alt+Q do while a dialog or a menu runs its own event loop:
// the dialog is dismissed, the code that showed it goes on with its window whole, and the
// program quits from its main loop.
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "cards/disk_ii/disk.h"
#include "shell_fixture.h"
#include "window/debugger_window.h"
#include "window/disk_panel.h"
#include "window/qt_alert.h"

using namespace shell_test;

class ShellQuitTest : public QObject {
    Q_OBJECT
    TempDir home_;
    std::unique_ptr<Machine> machine_; // a fresh one for each test, gone after its threads

  private slots:
    void initTestCase() { SetUpEnvironment(home_); }
    void init() { machine_ = std::make_unique<Machine>(); }
    void cleanup() {
        platform::SetAlertHandler(RecordAlert);
        machine_.reset();
    }

    void quit_while_a_dialog_runs_its_own_loop_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("the debugger's alert for a bad breakpoint") << "alert";
        QTest::newRow("the debugger's Load labels dialog") << "labels";
        QTest::newRow("drive 1's image menu") << "image menu";
    }
    void quit_while_a_dialog_runs_its_own_loop() {
        QFETCH(QString, dialog);
        Machine& m = *machine_;
        Application* application = StartProgram(m);
        TempDir dir;
        std::string image = dir.File("one.dsk");
        WriteFileBytes(image, std::vector<uint8_t>(DskTrackBytes * DskMinTracks, 0));
        ChooseDisks(1, {image});
        platform::UseQtAlerts();
        Trigger("Debugger...");
        QPointer<DebuggerWindow> debugger = mainWindow->findChild<DebuggerWindow*>();
        QVERIFY(debugger);
        QAction* loadLabels = nullptr;
        for (QAction* item : debugger->menu->actions()[0]->menu()->actions())
            if (item->text() == "Load labels...") loadLabels = item;
        QVERIFY(loadLabels);

        // The quit once the dialog shows, from inside its loop.
        bool quitAsked = false, debuggerKept = false, dialogDismissed = false;
        std::function<void()> quitWhenShown = [&] {
            if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
                QTimer::singleShot(10, quitWhenShown);
                return;
            }
            mainWindow->Quit();
            quitAsked = true;
            debuggerKept = debugger;
            dialogDismissed =
                !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
            // Whatever the quit did, the dialog's loop is made to return.
            for (QWidget* shown : QApplication::topLevelWidgets())
                if (shown->isModal() || shown->windowType() == Qt::Popup) shown->close();
        };
        // As in the program, everything runs from an event loop (the dialog's is a second one).
        QEventLoop program;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, quitWhenShown);
            if (dialog == "alert")
                QVERIFY(!debugger->AddBreakpoint("nonsense"));
            else if (dialog == "labels")
                loadLabels->trigger();
            else
                mainWindow->dvDisk1->ImageField->showMenu();
        });
        QTimer quitDone;
        connect(&quitDone, &QTimer::timeout, &program, [&] {
            if (!m.emulation) program.quit();
        });
        quitDone.start(10);
        program.exec();

        QVERIFY(quitAsked);
        QVERIFY2(debuggerKept, "the debugger was deleted under its dialog's loop");
        QVERIFY(dialogDismissed);
        QVERIFY(!debugger); // the quit deleted it from the main loop
        QVERIFY(!mainWindow->isVisible());
        EndProgram(application);
    }
};

QTEST_MAIN(ShellQuitTest)
#include "shell_quit_test.moc"

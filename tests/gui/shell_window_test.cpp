// The main window: menus and their states, zoom, Pause, Reset, Restart, About, the file panels'
// replies and cancels, drops, the clipboard dump and the settings written at quit.
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "disk_controller.h"
#include "window/disk_panel.h"
#include "window/hard_disk_panel.h"
#include "window/tape_panel.h"

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/write_back.h"
#include "cards/hard_disk/hard_disk.h"
#include "core/config/config.h"
#include "core/machine/card.h"
#include "core/machine/emulation.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/places.h"
#include "core/platform/threads.h"
#include "core/sound/tape.h"
#include "core/video/composite.h"
#include "shell_fixture.h"
#include "window/about.h"
#include "window/debugger_window.h"
#include "window/help_menu.h"
#include "window/qt_file_panel.h"
#include "window/status_line.h"
#include "window/view.h"

using namespace shell_test;

namespace {

// Looks for an exact title among the menu bar's entries, in their order. The result is null when
// there is none, and Items() uses it unchecked, so a title given to Items() must be one that the
// window has.
QMenu* MenuNamed(const QString& title) {
    for (QAction* action : mainWindow->mbMenu->actions())
        if (action->text() == title) return action->menu();
    return nullptr;
}

// "Label" for an item, "-" for a separator, with " [Alt+K]" and " (marked)" / " (off)".
QStringList Items(const QString& menu) {
    // Each line is built from the action's state at the moment of the call, so a test that changes
    // the state must call this again to see it. An item that can be checked always carries a mark:
    // " (marked)" or " (unmarked)".
    QStringList items;
    for (QAction* action : MenuNamed(menu)->actions()) {
        if (action->isSeparator()) {
            items << "-";
            continue;
        }
        // An item without a key keeps its empty brackets, as in "README... []", so a lost shortcut
        // shows up in a comparison. An action with several shortcuts gives its first one here:
        // Full screen reads "[F11]" although Alt+Return works too.
        QString item = action->text() + " [" + action->shortcut().toString() + "]";
        if (action->isCheckable()) item += action->isChecked() ? " (marked)" : " (unmarked)";
        if (!action->isEnabled()) item += " (off)";
        items << item;
    }
    return items;
}

// A file of the size of a DSK image.
std::string MakeImage(const TempDir& dir, const std::string& name) {
    // Zeros are enough here: the drives take such a file as a disk by its size, and no test that
    // uses it needs a disk that starts up. The folder is the caller's, so it has to outlive the
    // use of the path returned.
    WriteFileBytes(dir.File(name), std::vector<uint8_t>(DskTrackBytes * DskMinTracks, 0));
    return dir.File(name);
}

// Drags the files onto the window at `at` and drops them there; false when the window refuses
// the drag (nothing is dropped then).
bool DropOnWindow(QWidget* window, const QList<QUrl>& urls, QPoint at) {
    // The events hold a pointer to this data and do not copy it. It can live on the stack because
    // sendEvent handles both events before it returns.
    QMimeData data;
    data.setUrls(urls);
    // As in a real drag, the window is first asked whether it takes the data. A drop sent without
    // that step would skip the code that decides on the offer.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) return false;
    // The drop carries the same position as the drag. It matters where the place chooses the
    // drive: slot_five_row() aims at the middle of one drive's panel.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return true;
}

} // namespace

// Tests of the whole window, run on a live machine. Each test starts the program on the machine
// that init() made, acts through menu items, keys, buttons or panel signals, and reads the result
// from the widgets and from the machine. The emulation runs on a thread of its own, so results
// that arrive through the event loop are waited for with QTRY_ checks, and machine state that the
// other thread uses is mostly reached through ChangeMachine. The settings folder is shared by all
// the tests in the class.
class ShellWindowTest : public QObject {
    Q_OBJECT
    TempDir home_;
    // It has to outlive the program started on it, whose threads work on it. Tests that start the
    // program a second time therefore end the first run before they replace the machine.
    std::unique_ptr<Machine> machine_; // a fresh one for each test
    // The program now running, or null when there is none for cleanup() to end. After an
    // EndProgram() in a test, it must be set to null or to a new program before the next check: a
    // failed check returns from the test at once, and cleanup() would end the same program twice.
    Application* application_ = nullptr;

  private slots:
    // Runs once, before the first test, so that the settings files are written in the temporary
    // home and not in the user's own.
    void initTestCase() { SetUpEnvironment(home_); }
    // Qt Test calls this before each data row too, not just before each test function, so rows do
    // not inherit a zoom, a pause or a loaded disk from one another.
    void init() { machine_ = std::make_unique<Machine>(); }
    // Runs after a failed test as well, since a failed check only returns from the test function.
    // This is why the tests can leave the program running at their end.
    void cleanup() {
        // The program goes before its machine: the threads that EndProgram() stops are still using
        // the machine until then.
        if (application_) EndProgram(application_);
        application_ = nullptr;
        machine_.reset();
        // Empties the list of recorded alerts. An alert left over from this test would otherwise
        // be counted by the next one, and many tests compare the exact number.
        TakeAlerts();
    }

    // The two rows differ by the tail of the Control menu: with a joystick there is a separator
    // and then the choice between Mouse and Joystick, with Mouse marked at the start.
    void menus_data() {
        QTest::addColumn<bool>("joystick");
        QTest::addColumn<QStringList>("control");
        QTest::newRow("no joystick")
            << false
            << QStringList{"Reset [Alt+R]", "Restart (power cycle) [Alt+I]",
                           "Pause [Alt+P] (unmarked)", "Full speed [Alt+W] (unmarked)"};
        QTest::newRow("joystick") << true
                                  << QStringList{"Reset [Alt+R]",
                                                 "Restart (power cycle) [Alt+I]",
                                                 "Pause [Alt+P] (unmarked)",
                                                 "Full speed [Alt+W] (unmarked)",
                                                 "-",
                                                 "Mouse [Alt+M] (marked)",
                                                 "Joystick [Alt+J] (unmarked)"};
    }
    // Compares every menu word for word, in order, as it stands just after the start: drives
    // empty, so the Eject items are off, and zoom 1, so Zoom out is off. A new, renamed or moved
    // menu item has to be entered here too.
    void menus() {
        QFETCH(bool, joystick);
        QFETCH(QStringList, control);
        application_ = StartProgram(*machine_, joystick);
        QStringList titles;
        for (QAction* action : mainWindow->mbMenu->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{"File", "Control", "Window", "Options", "Help"}));
        QCOMPARE(Items("File"),
                 (QStringList{"Disk 1 (F5/F6) [Alt+1]", "Disk 2 (F7/F8) [Alt+2]",
                              "Hard disk 1... [Alt+H]", "Hard disk 2... []", "Open Recent []",
                              "Eject Disk 1 [] (off)", "Write-protect Disk 1 [] (unmarked)",
                              "Eject Disk 2 [] (off)", "Write-protect Disk 2 [] (unmarked)",
                              "Eject Hard disk 1 [] (off)", "Eject Hard disk 2 [] (off)", "-",
                              "Load Tape [Alt+T]", "Save Tape [Alt+S] (unmarked)", "-",
                              "Freeze state ... [Alt+F]", "Unfreeze state ... [Alt+U]", "-",
                              "Quit [Alt+Q]"}));
        QCOMPARE(Items("Control"), control);
        QCOMPARE(Items("Window"),
                 (QStringList{"Zoom in [Alt++]", "Zoom out [Alt+-] (off)",
                              "Full screen [F11] (unmarked)", "-",
                              "Dump screen to Clipboard [Alt+D]", "Save Screenshot... [Alt+G]",
                              "Paste [Alt+V]", "-", "Debugger... [Alt+B]"}));
        QCOMPARE(Items("Options"), QStringList{"Configuration... [Alt+C]"});
        QCOMPARE(Items("Help"), (QStringList{"Keyboard shortcuts... []", "README... []", "-",
                                             "About... [Alt+A]"}));
        QCOMPARE(mainWindow->windowTitle(), QString("Tarvelin"));
        QCOMPARE(mainWindow->screenWidget->objectName(), QString("Screen"));
        QVERIFY(mainWindow->screenWidget->hasFocus());
    }

    // Fixes the places of the parts at zoom 1. The heights of the menu bar and the status line
    // depend on the font and style, so they are measured, and the rest is fixed numbers.
    void layout() {
        application_ = StartProgram(*machine_);
        // One less than the menu bar's height, so m + 2 is one pixel below the bar. With a bar 22
        // high, m is 21, the strip of drives and buttons starts at y = 23 and the screen 50 lower,
        // at 73.
        int m = mainWindow->mbMenu->height() - 1, status = mainWindow->status->height();
        QCOMPARE(mainWindow->size(), QSize(280, m + 2 + 50 + 192 + status));
        // Gives a widget's place in window coordinates however deep it is nested. The drive panels
        // and buttons below are compared by geometry(), which counts from their own parent
        // instead.
        auto inWindow = [](QWidget* widget) {
            return QRect(widget->mapTo(mainWindow, QPoint(0, 0)), widget->size());
        };
        QCOMPARE(inWindow(mainWindow->bxBackground), QRect(0, m + 2, 280, 50));
        QCOMPARE(inWindow(mainWindow->screenWidget), QRect(0, m + 52, 280, 192));
        QCOMPARE(inWindow(mainWindow->status), QRect(0, m + 52 + 192, 280, status)); // below it
        QCOMPARE(mainWindow->dvDisk1->geometry(), QRect(0, 0, 80, 50));
        QCOMPARE(mainWindow->dvDisk2->geometry(), QRect(80, 0, 80, 50));
        QCOMPARE(mainWindow->btReset->geometry(), QRect(160, 0, 60, 25));
        QCOMPARE(mainWindow->btInit->geometry(), QRect(160, 25, 60, 25));
        QCOMPARE(mainWindow->btInit->text(), QString("Restart"));
        QCOMPARE(mainWindow->btConfig->geometry(), QRect(220, 0, 60, 50));
        // It starts at x = 290, past the 280 pixels of the window at zoom 1. It has a place and a
        // size but nothing of it can be seen until the window is wider.
        QCOMPARE(mainWindow->tvTape->geometry(), QRect(290, 10, 41, 21));
        QVERIFY(mainWindow->tvTape->visibleRegion().isEmpty()); // right of the window at zoom 1
    }

    // The hard disk's panel line: hidden without the card, then each unit's image, and a dot
    // while a unit has moved blocks since the last look.
    void hard_disk_line_shows_its_units() {
        application_ = StartProgram(*machine_);
        HardDiskLine* line = mainWindow->hdLine;
        // Like the tape panel, the line lies outside the window at zoom 1. At zoom 2 the window is
        // 560 wide and the line, which ends at 290 + 260 = 550, fits.
        QCOMPARE(line->geometry(), QRect(290, 32, 260, 16));
        line->Refresh();
        QVERIFY(line->isHidden());
        TempDir dir;
        std::string path = dir.File("volume.hdv");
        // 280 blocks of 512 bytes, 143360 bytes in all.
        WriteFileBytes(path, std::vector<uint8_t>(280 * 512));
        std::string problem;
        // The load runs inside ChangeMachine because the emulation thread is using the machine at
        // the same time. The error text is carried out and checked afterwards, so a failed check
        // does not return from within the change.
        ChangeMachine(*machine_, [&](Machine& m) { problem = HardDiskInSlot7(m)->Load(0, path); });
        QCOMPARE(problem, std::string());
        line->Refresh();
        QVERIFY(!line->isHidden());
        QCOMPARE(line->text(), QString("HD 1: volume.hdv 2: -"));
        // The parameters of a ProDOS block call: command 1 (read) in $42, unit $70 (slot 7, drive
        // 1) in $43, the buffer address $2000 in $44 and $45, low byte first, and block 0 in $46
        // and $47.
        ChangeMachine(*machine_, [](Machine& m) {
            m.memory.ram[0x42] = 1, m.memory.ram[0x43] = 0x70, m.memory.ram[0x44] = 0,
            m.memory.ram[0x45] = 0x20;
            m.memory.ram[0x46] = m.memory.ram[0x47] = 0;
            FindHardDisk(m)->ReadIO(m, 0); // a block read
        });
        line->Refresh();
        QCOMPARE(line->text(), QString("HD 1:\u25CFvolume.hdv 2: -"));
        // A read just before the eject: the empty unit shows no light.
        ChangeMachine(*machine_, [](Machine& m) {
            // Read and eject belong to one change, so that the next Refresh() finds both at once.
            // The read uses the parameters put at $42 to $47 above. What is tested is that the
            // activity left by the read does not light an empty unit.
            FindHardDisk(m)->ReadIO(m, 0);
            FindHardDisk(m)->Eject(0);
        });
        line->Refresh();
        QCOMPARE(line->text(), QString("HD 1: - 2: -"));
    }

    // Each unit's image chosen from its menu item (the file dialog answered as a user would),
    // shown in the panel line, and ejected from its own item, which is on only while the unit
    // holds an image.
    void hard_disk_units_from_the_menu() {
        application_ = StartProgram(*machine_);
        // Paused: the firmware's boot scan, when it comes after the card is in slot 7, reads
        // unit 1 as soon as it holds a volume, and its light would show.
        Trigger("Pause");
        TempDir dir;
        // Makes a volume, triggers the menu item and answers its dialog, then returns the dialog's
        // title. The title stays empty when no file dialog came up, and the comparison at the call
        // then fails.
        auto choose = [&](const QString& item, const std::string& name) {
            std::string path = dir.File(name);
            WriteFileBytes(path, std::vector<uint8_t>(280 * 512));
            QString title;
            // Set before the item is triggered, because Trigger() does not return while the dialog
            // runs its own event loop. The timer fires inside that loop. Its references to local
            // variables hold, since the dialog is closed before this function returns.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                title = dialog->windowTitle();
                dialog->selectFile(QString::fromStdString(path));
                // QFileDialog declares accept() protected, while it is public in QDialog. The call
                // is virtual, so the file dialog's own version still runs and reports the chosen
                // file.
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept
            });
            Trigger(item);
            return title;
        };
        // Unit 2 is filled first, with unit 1 empty, so a mix-up between the two units would show
        // in the panel line and in the Eject items.
        QCOMPARE(choose("Hard disk 2...", "two.hdv"), QString("Hard disk: unit 2"));
        QCOMPARE(mainWindow->hdLine->text(), QString("HD 1: - 2: two.hdv"));
        QCOMPARE(Items("File").filter("Eject Hard disk"),
                 (QStringList{"Eject Hard disk 1 [] (off)", "Eject Hard disk 2 []"}));
        QCOMPARE(choose("Hard disk 1...", "one.po"), QString("Hard disk: unit 1"));
        QCOMPARE(mainWindow->hdLine->text(), QString("HD 1: one.po 2: two.hdv"));
        Trigger("Eject Hard disk 2");
        QCOMPARE(mainWindow->hdLine->text(), QString("HD 1: one.po 2: -"));
        QCOMPARE(Items("File").filter("Eject Hard disk"),
                 (QStringList{"Eject Hard disk 1 []", "Eject Hard disk 2 [] (off)"}));
        Trigger("Eject Hard disk 1");
        QCOMPARE(mainWindow->hdLine->text(), QString("HD 1: - 2: -"));
    }

    // Notices from any thread, the newest shown and the others in its tooltip; the speed
    // measured each second, and the pause.
    void status_line_shows_notices_speed_and_pause() {
        // Sends notices to the status line. The handler is global and not part of the machine, so
        // the test takes it away again at its end; otherwise it would stay in place for the tests
        // that follow.
        UseWindowNotices();
        application_ = StartProgram(*machine_);
        platform::ShowNotice("first");
        // The thread is joined here, before the GUI thread goes back to its event loop. A
        // ShowNotice() that waited for the GUI thread would hang at this point. The notice
        // therefore appears later, from the loop that QTRY_COMPARE runs.
        std::thread([] { platform::ShowNotice("from another thread"); }).join();
        QTRY_COMPARE(mainWindow->status->currentMessage(), QString("from another thread"));
        QVERIFY(mainWindow->status->toolTip().contains("first"));
        // The speed is measured once a second, so the usual wait of QTRY_ checks leaves room for
        // few measurements. Five seconds give several, on a slow host too.
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow->status->SpeedText().endsWith(" MHz"), 5000);
        Trigger("Full speed");
        QVERIFY(machine_->clock.FullSpeed.load());
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow->status->SpeedText().endsWith(" MHz, full speed"),
                                 5000);
        Trigger("Full speed");
        QVERIFY(!machine_->clock.FullSpeed.load());
        Trigger("Pause");
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow->status->SpeedText(), QString("Paused"), 5000);
        platform::SetNoticeHandler(nullptr);
    }

    // The speed is measured across a power cycle or a restored session, which start the
    // machine's cycle count again: it is never below zero.
    void speed_across_a_new_cycle_count_data() {
        QTest::addColumn<bool>("restore");
        QTest::newRow("Pause, Restart") << false;
        QTest::newRow("Unfreeze of an earlier session") << true;
    }
    void speed_across_a_new_cycle_count() {
        QFETCH(bool, restore);
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        std::string session = files.File("early.frz");
        // The session is saved right after the start, while the cycle count is still low.
        // Restoring it later sets the count back, which is the case under test.
        if (restore) application->FreezeChosen(files.path(), "early.frz");
        // The count must first rise above the limit used below. Only then does a value under
        // 200000 prove that the count went backwards.
        QTRY_VERIFY(m.clock.EmulatedCycles.load() > 200000);
        int64_t now = platform::real_time_clock_usecs();
        // Makes this moment the start of the measurement. The time is passed in, so the second
        // call can claim that exactly one second went by without the test waiting for it.
        mainWindow->status->Update(false, false, now);
        if (restore) {
            application->UnfreezeChosen(session);
        } else {
            Trigger("Pause");
            Trigger("Restart (power cycle)");
        }
        QVERIFY(TakeAlerts().empty());
        // Confirms that the count did fall between the two calls. If it went from 250000 to 50000,
        // a plain difference over the one second would be -200000 cycles, shown as a negative
        // speed.
        QVERIFY(m.clock.EmulatedCycles.load() <
                200000); // counted again from zero, or the session's
        mainWindow->status->Update(false, false, now + 1000000);
        QVERIFY2(!mainWindow->status->SpeedText().startsWith("-"),
                 qPrintable(mainWindow->status->SpeedText()));
        QVERIFY(mainWindow->status->SpeedText().endsWith(" MHz"));
    }

    // Without Apple2.rom the window tells it once, naming where it looked.
    void missing_firmware_is_one_notice() {
        // Static, so that the handler can reach it without capturing it. A static list also
        // outlives the call, which is why it is emptied before use.
        static std::vector<std::string> notices;
        notices.clear();
        platform::SetNoticeHandler([](const std::string& text) { notices.push_back(text); });
        TempDir empty;
        // The directory and the handler are both set before the program starts, since the firmware
        // is looked for, and its absence told, during the start.
        platform::SetRomDirectory(empty.path());
        application_ = StartProgram(*machine_);
        platform::SetRomDirectory("");
        platform::SetNoticeHandler(nullptr);
        // Other notices of the start are left out. The comparison below then holds both the exact
        // wording and the count: two notices about Apple2.rom would fail as well as none.
        QStringList firmware;
        for (const std::string& notice : notices)
            if (notice.find("Apple2.rom") != std::string::npos)
                firmware << QString::fromStdString(notice);
        QCOMPARE(firmware,
                 QStringList{QString::fromStdString("Apple2.rom: not found in " + empty.path() +
                                                    ": the built-in firmware is running.")});
    }

    // Each alert of the window has one button, "OK".
    void alerts_answer_ok_data() {
        QTest::addColumn<int>("fault");
        QTest::newRow("not a disk image") << 0;
        QTest::newRow("screenshot into no directory") << 1;
        QTest::newRow("freeze into no directory") << 2;
    }
    void alerts_answer_ok() {
        QFETCH(int, fault);
        // Static for the handler's sake, which captures nothing. It keeps its contents from one
        // data row to the next, so it has to be emptied here.
        static std::vector<std::string> buttons;
        buttons.clear();
        application_ = StartProgram(*machine_);
        // Put in after the start, so alerts raised while the program was opening are not counted.
        // The list must then hold exactly one button, which also shows that each fault raises one
        // alert and not two.
        platform::SetAlertHandler([](const std::string&, const std::string&,
                                     const std::string& button) { buttons.push_back(button); });
        TempDir files;
        WriteFileBytes(files.File("notes.txt"), {'h', 'i'});
        if (fault == 0) application->DisksChosen(1, {files.File("notes.txt")});
        if (fault == 1) mainWindow->WriteScreenshot(files.File("no/such/dir/shot.png"));
        if (fault == 2) application->FreezeChosen(files.File("no/such/dir"), "frozen");
        // The recording handler goes back before the check, because a failed check returns at once
        // and would leave this test's handler in place for the tests after it.
        platform::SetAlertHandler(RecordAlert);
        QCOMPARE(buttons, std::vector<std::string>{"OK"});
    }

    // The screenshot panel offers a name: the image's in drive 1.
    void screenshot_panel_suggests_a_name() {
        application_ = StartProgram(*machine_);
        TempDir files;
        ChooseDisks(1, {MakeImage(files, "lode.dsk")});
        // This panel does not run a loop of its own: Trigger() returns with the panel on the
        // screen. It is found among the visible top-level windows, since a hidden file dialog may
        // exist as well.
        Trigger("Save Screenshot...");
        QFileDialog* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<QFileDialog*>(window); panel && panel->isVisible())
                dialog = panel;
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedFiles().size(), 1);
        // The image's name with its extension changed: lode.dsk gives lode.png. The folder in
        // front of it is not compared.
        QVERIFY2(dialog->selectedFiles()[0].endsWith("/lode.png"),
                 qPrintable(dialog->selectedFiles()[0]));
        // Closes the panel without an answer, so no file is written.
        dialog->reject();
    }

    void screenshot_is_the_frame_as_shown_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("dots"); // of the frame, per emulated pixel
        QTest::newRow("Color") << 4 << 1;
        QTest::newRow("Composite") << static_cast<int>(CompositeModel) << 2;
    }

    // Saved as shown: at zoom 2 each emulated pixel is a 2 x 2 square, each composite dot a
    // pixel wide and two high (the top text line is compared: the cursor may flash elsewhere
    // meanwhile).
    void screenshot_is_the_frame_as_shown() {
        QFETCH(int, model);
        QFETCH(int, dots);
        // The model is set before the program starts, so the frames drawn from the first one on
        // are of this kind.
        machine_->video.DisplayModel = model;
        application_ = StartProgram(*machine_);
        TempDir dir;
        Trigger("Zoom in");
        QVERIFY(mainWindow->WriteScreenshot(dir.File("shot.png")));
        QImage saved(QString::fromStdString(dir.File("shot.png")));
        // The picture at zoom 2, without the menu, the strip or the status line: 2 x 280 by 2 x
        // 192.
        QCOMPARE(saved.size(), QSize(560, 384));
        QImage frame = mainWindow->Frame();
        QVERIFY(frame.width() >= 280 * dots);
        // Compares the last saved pixel of each dot. With one dot per emulated pixel, x = 5 covers
        // columns 10 and 11, and the formula gives (5 + 1) * 2 / 1 - 1 = 11. With two dots, x = 5
        // is one column wide and gives 6 * 2 / 2 - 1 = 5. The row 2 * y + 1 is the lower of the
        // two rows of a line.
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 280 * dots; x++)
                QCOMPARE(saved.pixel((x + 1) * 2 / dots - 1, 2 * y + 1), frame.pixel(x, y));
        // Drops whatever was recorded so far, so that the list compared below holds the alert of
        // the failed write alone.
        TakeAlerts();
        QVERIFY(!mainWindow->WriteScreenshot(dir.File("absent/shot.png")));
        QCOMPARE(TakeAlerts(),
                 std::vector<std::string>{
                     "The screenshot could not be saved in " + dir.File("absent/shot.png") +
                     " (cannot create a temporary file: No such file or directory)."});
        Trigger("Zoom out");
    }

    // Scanlines darken the bottom quarter of every line's pixels.
    void scanlines_darken_the_gaps_between_lines() {
        Machine& m = *machine_;
        m.video.DisplayModel = CompositeModel;
        application_ = StartProgram(m);
        // At zoom 4 each line is four pixels high, so its bottom quarter is exactly one row. At
        // zoom 1 there would be no such row to look at.
        for (int i = 0; i < 3; i++)
            Trigger("Zoom in"); // zoom 4
        QTest::qWait(50);
        for (bool scanlines : {false, true}) {
            m.video.Scanlines = scanlines;
            // The emulation thread draws into the same bitmap, so it is kept out while the whole
            // signal is painted white. The repaint comes right after the unlock, before the event
            // loop gets a turn.
            m.video.screenBitmap->Lock();
            std::fill_n(&m.video.composite->pixels[0][0], SignalWidth * ScreenHeight, 0xFFFFFFFFu);
            m.video.screenBitmap->Unlock();
            mainWindow->screenWidget->repaint();
            QImage shown = mainWindow->screen()->grabWindow(mainWindow->winId()).toImage();
            // The picture is grabbed from the whole window, so positions in the screen widget must
            // be shifted by the widget's place in it.
            QPoint origin = mainWindow->screenWidget->mapTo(mainWindow, QPoint(0, 0));
            auto at = [&](int x, int y) { return QColor(shown.pixel(origin + QPoint(x, y))); };
            // Rows 0 to 3 belong to the first line and row 4 starts the second. Row 2 must stay
            // white, row 3 is dark only with scanlines on, and row 4 is white again. With
            // scanlines off, the same check demands a bright row 3.
            QCOMPARE(at(5, 2), QColor(Qt::white));
            QCOMPARE(at(5, 3).value() < 200, scanlines);
            QCOMPARE(at(5, 4), QColor(Qt::white));
        }
        m.video.Scanlines = false;
        for (int i = 0; i < 3; i++)
            Trigger("Zoom out");
    }

    // The test screen is 1920 x 1080 (tests/gui/screen.json): three quarters of it, 1440 x 810,
    // hold the window at 3x (840 x 576 and the bars) but not at 4x (768 high and the bars).
    void first_run_opens_at_the_largest_zoom_fitting_three_quarters_of_the_screen() {
        application_ = StartProgram(*machine_, false, Opening::FirstRun);
        QCOMPARE(machine_->video.ZoomScale.load(), 3);
        QCOMPARE(mainWindow->screenWidget->size(), QSize(840, 576));
        // The area left free by panels or docks of the desktop, not the full screen. The second
        // check below uses the window with its frame, so the title bar must be on the screen too.
        QRect screen = mainWindow->screen()->availableGeometry();
        QCOMPARE(mainWindow->geometry().center(), screen.center());
        QVERIFY(screen.contains(mainWindow->frameGeometry()));
    }

    // Zoom resizes the window to the picture, never beyond the screen: 5x is 1400 x 960 and
    // the bars, 6x would be 1680 wide.
    void zoom_grows_the_window_up_to_the_screen() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        // Menu bar and status line together keep their height at every zoom. The window's height
        // is this plus 1, the strip's 50 and 192 for each factor; at 2x the picture's part is 384.
        int bar = mainWindow->mbMenu->height() + mainWindow->status->height();
        for (int factor : {2, 3, 4, 5}) {
            QTest::keyClick(mainWindow->screenWidget, Qt::Key_Plus, Qt::AltModifier);
            QCOMPARE(m.video.ZoomScale.load(), factor);
            QCOMPARE(mainWindow->size(), QSize(280 * factor, bar + 1 + 50 + 192 * factor));
            QCOMPARE(mainWindow->screenWidget->size(), QSize(280 * factor, 192 * factor));
            QVERIFY(mainWindow->miZoomOut->isEnabled());
        }
        QVERIFY(!mainWindow->miZoomIn->isEnabled());
        Trigger("Zoom in"); // off: nothing
        QCOMPARE(m.video.ZoomScale.load(), 5);
        // Goes from 5 down to 1 in four steps. The fifth finds the item off and does nothing, so
        // the zoom does not go below 1.
        for (int i = 0; i < 5; i++)
            Trigger("Zoom out");
        QCOMPARE(m.video.ZoomScale.load(), 1);
        QVERIFY(!mainWindow->miZoomOut->isEnabled());
        QVERIFY(mainWindow->miZoomIn->isEnabled());
        QCOMPARE(mainWindow->size(), QSize(280, bar + 1 + 50 + 192));
        // A start zoom too large for the screen is brought down to the largest one that fits, here
        // 5.
        mainWindow->StartAtZoom(8); // --zoom 10 on this screen
        QCOMPARE(m.video.ZoomScale.load(), 5);
    }

    // A resized window shows the largest whole zoom that fits, centred on black; the zoom menu
    // follows.
    void resized_window_scales_by_whole_factors_centred_on_black() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        // The height of everything but the picture. Adding it to a wanted height gives the screen
        // widget exactly that height, whatever the font and style.
        int bars = mainWindow->height() - mainWindow->screenWidget->height();
        mainWindow->resize(700, 500 + bars);
        QTRY_COMPARE(mainWindow->screenWidget->size(), QSize(700, 500));
        QCOMPARE(m.video.ZoomScale.load(), 2); // 560 x 384; 3x would be 840 wide
        // Half of what is left over goes on each side: (700 - 560) / 2 = 70 and (500 - 384) / 2 =
        // 58.
        QCOMPARE(mainWindow->screenWidget->Picture(), QRect(70, 58, 560, 384));
        QVERIFY(mainWindow->miZoomOut->isEnabled());
        // Lets the machine draw and the window repaint at the new size before the pixels are read.
        QTest::qWait(200);
        QImage shown = mainWindow->screenWidget->grab().toImage();
        QCOMPARE(shown.pixelColor(30, 250), QColor(Qt::black));  // left of the picture
        QCOMPARE(shown.pixelColor(350, 20), QColor(Qt::black));  // above it
        QCOMPARE(shown.pixelColor(680, 480), QColor(Qt::black)); // below right
        // The frame's pixel (10, 100) starts at twice those distances from the picture's corner,
        // at (90, 258) in the widget.
        QCOMPARE(shown.pixel(70 + 2 * 10, 58 + 2 * 100),         // inside: the frame
                 mainWindow->Frame().pixel(10, 100));
        // The mouse in emulated pixels, from the picture's corner.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(70 + 21, 58 + 9), QPointF(),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The press lies 21 and 9 pixels from the picture's corner. Divided by the zoom of 2 and
        // rounded down, that is the emulated pixel (10, 4). The black border must not be counted
        // in.
        QApplication::sendEvent(mainWindow->screenWidget, &press);
        QCOMPARE(m.game.mouseX.load(), 10);
        QCOMPARE(m.game.mouseY.load(), 4);
        // 300 x 250 holds one 280 x 192 picture but not the 560 x 384 of 2x.
        mainWindow->resize(300, 250 + bars); // 1x
        QTRY_COMPARE(m.video.ZoomScale.load(), 1);
        QVERIFY(!mainWindow->miZoomOut->isEnabled());
    }

    // Full screen shows the picture alone at the largest zoom (1920 x 1080: 5x, 1400 x 960),
    // its keys still work, and the window comes back as it was.
    void full_screen_shows_the_picture_alone_and_comes_back() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        // Kept to be compared after the return: the zoom changes made in full screen must not
        // alter the window's size.
        QSize before = mainWindow->size();
        QTest::keyClick(mainWindow->screenWidget, Qt::Key_F11);
        QVERIFY(mainWindow->isFullScreen());
        QVERIFY(mainWindow->miFullScreen->isChecked());
        QVERIFY(mainWindow->mbMenu->isHidden() && mainWindow->bxBackground->isHidden() &&
                mainWindow->status->isHidden());
        QTRY_COMPARE(mainWindow->screenWidget->size(), QSize(1920, 1080));
        // The smaller of the two fits decides: 1920 / 280 allows 6 whole times but 1080 / 192 only
        // 5. The borders are (1920 - 1400) / 2 = 260 and (1080 - 960) / 2 = 60.
        QCOMPARE(m.video.ZoomScale.load(), 5);
        QCOMPARE(mainWindow->screenWidget->Picture(), QRect(260, 60, 1400, 960));
        Trigger("Zoom out"); // a smaller picture, centred
        QCOMPARE(m.video.ZoomScale.load(), 4);
        QCOMPARE(mainWindow->screenWidget->Picture(), QRect(400, 156, 1120, 768));
        // Leaves by the other key for the same command, with the menu bar hidden, so the shortcuts
        // must not depend on a visible menu.
        QTest::keyClick(mainWindow->screenWidget, Qt::Key_Return, Qt::AltModifier);
        QVERIFY(!mainWindow->isFullScreen());
        QVERIFY(!mainWindow->mbMenu->isHidden() && !mainWindow->status->isHidden());
        QTRY_COMPARE(mainWindow->size(), before);
        // Back to the zoom from before full screen, not the 4 that was chosen in it.
        QCOMPARE(m.video.ZoomScale.load(), 1);
    }

    // Size, place and zoom come back at the next run, from the second settings file; the
    // 21-byte settings file stays 21 bytes.
    void window_place_is_remembered() {
        application_ = StartProgram(*machine_);
        Trigger("Zoom in");
        mainWindow->move(40, 30);
        // Read after the move and before the quit, since the quit is what writes the place to the
        // file.
        QRect kept = mainWindow->geometry();
        EndProgram(application_);
        // Nothing that can fail stands between EndProgram() and the next StartProgram(): in
        // between, application_ still points to the program that has ended, and a return would
        // make cleanup() end it again.
        machine_ = std::make_unique<Machine>();
        application_ = StartProgram(*machine_, false, Opening::LastPlace);
        QCOMPARE(mainWindow->geometry(), kept);
        QCOMPARE(machine_->video.ZoomScale.load(), 2);
        QCOMPARE(ReadFileBytes(ConfigPath()).size(), 21u);
        EndProgram(application_);
        // A place off every screen, or a damaged file, gives the first run's window.
        WriteFileBytes(PreferencesPath(), std::vector<uint8_t>{});
        // Two faults at once: a place far outside the 1920 x 1080 screen and a zoom that is not a
        // number. Zoom 3 below is the one that a first run takes on this screen.
        std::string text = "window.x = 9000\nwindow.y = 9000\nwindow.width = 560\n"
                           "window.height = 473\nwindow.zoom = banana\n";
        WriteFileBytes(PreferencesPath(), std::vector<uint8_t>(text.begin(), text.end()));
        machine_ = std::make_unique<Machine>();
        application_ = StartProgram(*machine_, false, Opening::LastPlace);
        QCOMPARE(machine_->video.ZoomScale.load(), 3);
        QVERIFY(mainWindow->screen()->availableGeometry().contains(mainWindow->frameGeometry()));
    }

    // A Disk II in slot 5 has a panel row of its own while it is there: its drive buttons open
    // the disk panel for its drives, its image menus eject them, and files dropped on its
    // panels go to its drives; slot 6's drives and the recent images are left alone.
    void slot_five_row() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        QVERIFY(mainWindow->bxSlotFive->isHidden());
        // The card is put in while the machine runs, so the window learns of it afterwards, from
        // its event loop. That is why the row's appearance is waited for and not checked at once.
        ChangeMachine(m, [](Machine& m) { InstallCard(m, 5, FindCardKind("Disk II")->make()); });
        QTRY_VERIFY(mainWindow->bxSlotFive->isVisible());
        QCOMPARE(mainWindow->dvFive2->Button->text(), QString("S5 Disk 2"));
        TempDir dir;
        std::string five = MakeImage(dir, "five.dsk"), dropped = MakeImage(dir, "dropped.dsk"),
                    six = MakeImage(dir, "six.dsk");

        QTest::mouseClick(mainWindow->dvFive2->Button, Qt::LeftButton);
        QVERIFY(fpDisk && fpDisk->IsShown());
        // Stands for the user's choice: the panel's own signal is emitted with the file. The
        // signal alone does not close the dialog, so the test hides it.
        emit fpDisk->Dialog()->filesSelected({QString::fromStdString(five)});
        fpDisk->Dialog()->hide();
        QTRY_VERIFY(DiskIIInSlot(m, 5)->Drive2.HasDisk());
        QCOMPARE(DiskIIInSlot(m, 5)->Drive2.Playlist[0], five);
        QVERIFY(!Disk6(m).Drive2.HasDisk());
        QCOMPARE(mainWindow->dvFive2->ImageField->text(), QString("five.dsk"));
        // The menu is filled when it is about to open, so the signal is sent before its items are
        // read. Without it the test would see the items of an earlier opening.
        emit mainWindow->mnRecent->aboutToShow();
        QCOMPARE(mainWindow->mnRecent->actions()[0]->text(), QString("No recent images"));

        // The drop goes to the main window, so the middle of the drive's panel is turned into
        // window coordinates. The window picks slot 5's drive 1 from that point.
        QPoint at = mainWindow->dvFive1->mapTo(mainWindow, mainWindow->dvFive1->rect().center());
        QVERIFY(
            DropOnWindow(mainWindow, {QUrl::fromLocalFile(QString::fromStdString(dropped))}, at));
        QTRY_VERIFY(DiskIIInSlot(m, 5)->Drive1.HasDisk());
        QCOMPARE(DiskIIInSlot(m, 5)->Drive1.Playlist[0], dropped);
        QVERIFY(!Disk6(m).Drive1.HasDisk());

        for (QAction* item : mainWindow->dvFive2->ImageMenu->actions())
            if (item->text() == "Eject") item->trigger();
        QVERIFY(!DiskIIInSlot(m, 5)->Drive2.HasDisk());
        QVERIFY(mainWindow->dvFive2->ImageField->isHidden());

        // Slot 6's images stay out of slot 5's row.
        application_->DisksChosen(2, {six});
        QTRY_VERIFY(Disk6(m).Drive2.HasDisk());
        QCOMPARE(mainWindow->dvDisk2->ImageField->text(), QString("six.dsk"));
        QVERIFY(mainWindow->dvFive2->ImageField->isHidden());

        // With slot 6 empty, the first row is slot 5's Disk II, shown once.
        ChangeMachine(m, [](Machine& m) { InstallCard(m, 6, nullptr); });
        QTRY_VERIFY(mainWindow->bxSlotFive->isHidden());
        mainWindow->SetUpDrivePanels();
        QCOMPARE(mainWindow->dvDisk1->ImageField->text(), QString("dropped.dsk"));

        ChangeMachine(m, [](Machine& m) { InstallCard(m, 5, nullptr); });
        QTRY_VERIFY(mainWindow->bxSlotFive->isHidden());
    }

    // Per drive: the write-protect switch (the menu and the panel's image field show it) and
    // Eject; File > Open Recent lists the images loaded, newest first, from one run to the next.
    void drive_switch_eject_and_recent_images() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir dir;
        std::string one = MakeImage(dir, "one.dsk"), two = MakeImage(dir, "two.dsk");
        std::string three = MakeImage(dir, "three.dsk");
        // Two images make a list for the drive, with the first one inserted. The second serves
        // below to show that the switch belongs to the drive and not to the disk in it.
        ChooseDisks(1, {one, two});
        ChooseDisks(2, {three});
        Trigger("Write-protect Disk 1");
        QVERIFY(Disk6(m).Drive1.Protect && Disk6(m).Drive1.ProtectSwitch);
        QVERIFY(mainWindow->miProtect[0]->isChecked());
        QCOMPARE(mainWindow->dvDisk1->ImageField->text(), QString("WP: one.dsk"));
        // Counts from 0, so 1 is the second image of the list, two.dsk.
        mainWindow->dvDisk1->SwitchTo(1);
        QVERIFY(Disk6(m).Drive1.Protect); // the next disk in the drive too
        Trigger("Write-protect Disk 1");
        QVERIFY(!Disk6(m).Drive1.Protect);
        QCOMPARE(mainWindow->dvDisk1->ImageField->text(), QString("two.dsk"));
        // The arrays of menu items count from 0: index 1 is drive 2.
        QVERIFY(mainWindow->miEject[1]->isEnabled());
        Trigger("Eject Disk 2");
        QVERIFY(!Disk6(m).Drive2.HasDisk());
        QVERIFY(mainWindow->dvDisk2->ImageField->isHidden());
        QVERIFY(!mainWindow->miEject[1]->isEnabled());

        // Sends the signal that makes the menu fill itself, then reads the labels. It must be
        // called anew after each change.
        auto recentItems = [] {
            emit mainWindow->mnRecent->aboutToShow();
            QStringList items;
            for (QAction* action : mainWindow->mnRecent->actions())
                items << action->text();
            return items;
        };
        // The last choice, for drive 2, comes first. Images chosen together keep the order in
        // which they were given, so one.dsk stands before two.dsk.
        const QStringList recent{"three.dsk (Disk 2)", "one.dsk (Disk 1)", "two.dsk (Disk 1)"};
        QCOMPARE(recentItems(), recent);
        EndProgram(application_);
        // As in window_place_is_remembered(), no check may stand between the end of the first run
        // and the start of the second.
        machine_ = std::make_unique<Machine>();
        application_ = StartProgram(*machine_, false, Opening::LastPlace);
        QCOMPARE(recentItems(), recent);
        // The item remembers the drive along with the image, so it loads into drive 2 without
        // asking.
        mainWindow->mnRecent->actions()[0]->trigger(); // three.dsk into drive 2
        QTRY_VERIFY(Disk6(*machine_).Drive2.HasDisk());
        QCOMPARE(mainWindow->dvDisk2->ImageField->text(), QString("three.dsk"));
    }

    // Each emulated pixel is a square of whole device pixels of its frame colour, at any device
    // pixel ratio (ctest also runs this at 1.5: 2 x 2 device pixels at zoom 1, 3 x 3 at 2).
    void picture_is_whole_device_pixels_per_emulated_pixel() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        for (int zoom = 0; zoom < 2; zoom++) {
            if (zoom) Trigger("Zoom in");
            // The number of device pixels on a side of one emulated pixel: the zoom factor times
            // the device pixel ratio, rounded. At a ratio of 1.5, zoom 1 gives 1.5, rounded to 2,
            // and zoom 2 gives exactly 3.
            int scale = mainWindow->screenWidget->DevicePixelScale();
            QCOMPARE(scale, static_cast<int>(std::lround(
                                ZoomTab[zoom] * mainWindow->screenWidget->devicePixelRatioF())));
            QTest::qWait(100);
            QImage shown = mainWindow->screenWidget->grab().toImage();
            QImage frame = mainWindow->Frame();
            QRect picture = mainWindow->screenWidget->Picture();
            // The grabbed image is in device pixels and must hold the whole picture. Otherwise the
            // reads below could fall outside it.
            QVERIFY(shown.width() >= picture.right() && shown.height() >= picture.bottom());
            for (int y = 0; y < 8; y++) // the top text line: the cursor may flash elsewhere
                for (int x = 0; x < 280; x++)
                    for (int dy = 0; dy < scale; dy++)
                        for (int dx = 0; dx < scale; dx++)
                            QCOMPARE(shown.pixel(picture.x() + x * scale + dx,
                                                 picture.y() + y * scale + dy),
                                     frame.pixel(x, y));
        }
    }

    // Each row is a series of commands and the state they must end in. Reset and Restart both end
    // a pause, whether chosen from the menu or clicked in the strip.
    void pause_reset_init_data() {
        // Menu items by their label, and the two buttons of the strip.
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("paused");
        QTest::newRow("Pause") << QStringList{"Pause"} << true;
        QTest::newRow("Pause twice") << QStringList{"Pause", "Pause"} << false;
        QTest::newRow("Pause, Reset") << QStringList{"Pause", "Reset"} << false;
        QTest::newRow("Pause, Restart") << QStringList{"Pause", "Restart (power cycle)"} << false;
        QTest::newRow("Pause, Reset button") << QStringList{"Pause", "Reset button"} << false;
        QTest::newRow("Pause, Restart button") << QStringList{"Pause", "Restart button"} << false;
    }
    void pause_reset_init() {
        QFETCH(QStringList, commands);
        QFETCH(bool, paused);
        Machine& m = *machine_;
        application_ = StartProgram(m);
        // The two "button" names are not menu labels. They tell the strip's buttons from the menu
        // items of the same meaning, so that both ways are tried.
        for (const QString& command : commands) {
            if (command == "Reset button")
                mainWindow->btReset->click();
            else if (command == "Restart button")
                mainWindow->btInit->click();
            else
                Trigger(command);
        }
        // The menu's mark and the state of the emulation are kept apart, so both are checked: a
        // pause ended by Reset must take the mark off too.
        QCOMPARE(mainWindow->miPause->isChecked(), paused);
        QCOMPARE(!m.emulation->Running(), paused);
        // A running processor moves the count well within 60 ms. A paused one must leave it
        // exactly as it was, so this also fails if the thread only claims to be stopped.
        int64_t before = m.clock.EmulatedCycles.load();
        QTest::qWait(60);
        QCOMPARE(m.clock.EmulatedCycles.load() != before,
                 !paused); // the processor runs unless paused
    }

    // The shortcut sets the pause and the item's own action ends it, so both ways must drive the
    // same switch.
    void pause_from_the_menu_shortcut() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        QTest::keyClick(mainWindow->screenWidget, Qt::Key_P, Qt::AltModifier);
        QVERIFY(mainWindow->miPause->isChecked());
        QVERIFY(!m.emulation->Running());
        mainWindow->miPause->trigger();
        QVERIFY(!mainWindow->miPause->isChecked());
        QVERIFY(m.emulation->Running());
    }

    // The global winAbout is the test's view of the window: null before the first opening, the
    // same pointer at a second one, and null again once the window is closed and deleted.
    void about_reuses_its_window() {
        application_ = StartProgram(*machine_);
        QVERIFY(!winAbout);
        QTest::keyClick(mainWindow->screenWidget, Qt::Key_A, Qt::AltModifier);
        AboutWindow* first = winAbout;
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QString("About Tarvelin"));
        QCOMPARE(first->size(), QSize(400, 200));
        QCOMPARE(first->btOK->text(), QString("OK"));
        Trigger("About...");
        QCOMPARE(winAbout, first);
        first->btOK->click();
        // The window is deleted later, from the event loop, so the pointer is waited for. After
        // this, first must not be used any more.
        QTRY_VERIFY(!winAbout);
        Trigger("About...");
        QVERIFY(winAbout);
    }

    // Help > Keyboard shortcuts lists the keys of the menus as they are; Help > README names
    // the README that is there.
    void help_windows() {
        application_ = StartProgram(*machine_);
        Trigger("Keyboard shortcuts...");
        QList<HelpWindow*> shown = mainWindow->findChildren<HelpWindow*>();
        QCOMPARE(shown.size(), 1);
        QStringList lines = shown[0]->Text->text().split('\n');
        // Whole lines are looked for, so the menu name, the label and the keys must all match. An
        // action with several shortcuts has them all on its line.
        for (const char* line :
             {"File > Disk 1 (F5/F6): Alt+1", "Control > Pause: Alt+P",
              "Window > Full screen: F11, Alt+Return, Alt+Enter", "Help > About...: Alt+A",
              "Screen: F5 / F6: drive 1's previous / next image of its list"})
            QVERIFY2(lines.contains(line), line);
        QVERIFY(!lines.contains("File > Hard disk 2...: ")); // items without a key are left out
        // Gives Pause another key and makes the list again. The new key must appear, which shows
        // that the text is read from the menus and not kept as a fixed list.
        mainWindow->miPause->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Z));
        QVERIFY(ShortcutLines(mainWindow->mbMenu).contains("Control > Pause: Alt+Z"));
        Trigger("Keyboard shortcuts...");
        QCOMPARE(mainWindow->findChildren<HelpWindow*>().size(), 1); // the same window again
        shown[0]->close();
        // A closed help window is deleted by the event loop, hence the wait. The list named shown
        // still holds the old pointer until it is filled again below.
        QTRY_COMPARE(mainWindow->findChildren<HelpWindow*>().size(), 0);

        Trigger("README...");
        shown = mainWindow->findChildren<HelpWindow*>();
        QCOMPARE(shown.size(), 1);
        // The path is the last line of the window's text.
        QString readme = shown[0]->Text->text().section('\n', -1);
        QVERIFY2(readme.endsWith("/README.md") && QFileInfo(readme).isFile(), qPrintable(readme));
        QCOMPARE(readme, ReadmePath());
        shown[0]->close();
    }

    // One window at a time, whether it is opened by the strip's button or by the menu item. The
    // second half moves the main window so that the other side has to be used.
    void configuration_window_once() {
        application_ = StartProgram(*machine_);
        mainWindow->btConfig->click();
        ConfigWindow* first = winConfig;
        QVERIFY(first && first->isVisible());
        QVERIFY(first->x() >= mainWindow->frameGeometry().right()); // beside, not over the screen
        Trigger("Configuration...");
        QCOMPARE(winConfig, first);
        first->close();
        QTRY_VERIFY(!winConfig);
        // No room on the right of the window: on its left, wholly on the screen.
        QRect screen = mainWindow->screen()->availableGeometry();
        // Leaves about 100 pixels free on the right, too few for the configuration window.
        mainWindow->move(screen.right() - mainWindow->frameGeometry().width() - 100, 40);
        Trigger("Configuration...");
        QVERIFY(winConfig);
        QVERIFY2(screen.contains(winConfig->frameGeometry()),
                 qPrintable(QString("%1,%2").arg(winConfig->x()).arg(winConfig->width())));
        QVERIFY(winConfig->frameGeometry().right() < mainWindow->frameGeometry().left());
        winConfig->close();
        QTRY_VERIFY(!winConfig);
    }

    // Alt+B opens the debugger window beside the screen, and again brings the same one up; the
    // machine runs on meanwhile.
    void debugger_window_once() {
        application_ = StartProgram(*machine_);
        mainWindow->move(0, 40); // room on its right
        QTest::keyClick(mainWindow->screenWidget, Qt::Key_B, Qt::AltModifier);
        QList<DebuggerWindow*> windows = mainWindow->findChildren<DebuggerWindow*>();
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows[0]->isVisible());
        QVERIFY(windows[0]->x() >= mainWindow->frameGeometry().right());
        QVERIFY(mainWindow->screen()->availableGeometry().contains(windows[0]->geometry()));
        Trigger("Debugger...");
        QCOMPARE(mainWindow->findChildren<DebuggerWindow*>().size(), 1);
        // Read with the debugger open. The count must still rise, since opening the window alone
        // does not stop the machine.
        int64_t before = machine_->clock.EmulatedCycles.load();
        QTRY_VERIFY(machine_->clock.EmulatedCycles.load() > before);
        windows[0]->close();
        QTRY_COMPARE(mainWindow->findChildren<DebuggerWindow*>().size(), 0);
    }

    // Closed, the debugger stops nothing: its breakpoints stay listed, switched off, and the
    // machine it had stopped goes on (it stopped again and again with no window saying why).
    void closing_the_debugger_disarms_its_breakpoints() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        // $0300 INX; JMP $0300
        ChangeMachine(m, [](Machine& m) {
            // An endless loop of four bytes, INX and then a jump back to it. Each turn takes 2 + 3
            // = 5 cycles and passes the breakpoint's address, so an armed breakpoint would stop
            // the machine again almost at once.
            const uint8_t loop[] = {0xE8, 0x4C, 0x00, 0x03};
            std::copy(std::begin(loop), std::end(loop), m.memory.ram + 0x0300);
            m.cpu.PC = 0x0300;
        });
        Trigger("Debugger...");
        // A QPointer becomes null when the window is deleted, which lets the test wait for the
        // deletion and not just for the closing.
        QPointer<DebuggerWindow> debugger = mainWindow->findChild<DebuggerWindow*>();
        QVERIFY(debugger->AddBreakpoint("$0300"));
        // Reads the count through ChangeMachine, since the emulation thread is the one that raises
        // it.
        auto stops = [&m] {
            uint64_t count = 0;
            ChangeMachine(m, [&count](Machine& m) { count = m.debugger.stops; });
            return count;
        };
        QTRY_COMPARE(stops(), uint64_t{1});
        QVERIFY(!m.emulation->Running());
        debugger->close();
        QTRY_VERIFY(!debugger);
        QTRY_VERIFY(m.emulation->Running());
        int64_t start = m.clock.EmulatedCycles.load();
        // 100000 cycles are about 20000 turns of the loop, each of them over the breakpoint's
        // address. The unchanged count of stops after that proves that it is off.
        QTRY_VERIFY(m.clock.EmulatedCycles.load() >
                    start + 100000); // the loop went round and round
        QCOMPARE(stops(), uint64_t{1});
        // Both start as true, the wrong answer, so the check below cannot pass without values read
        // from the machine.
        bool armed = true, enabled = true;
        ChangeMachine(m, [&](Machine& m) {
            armed = m.debugger.armed;
            enabled = m.debugger.breakpoints.at(0).enabled;
        });
        QVERIFY(!armed && !enabled);
        // Opened again, it lists the breakpoint switched off.
        Trigger("Debugger...");
        // The old window is known to be gone by now, so the one found is the newly opened one.
        debugger = mainWindow->findChild<DebuggerWindow*>();
        QCOMPARE(debugger->breakpoints->count(), 1);
        QCOMPARE(debugger->breakpoints->item(0)->checkState(), Qt::Unchecked);
    }

    // One panel serves both drives. While it is open, the menu items and the buttons of both
    // drives are off, and a cancel or a reply turns them on again. The files must go to the drive
    // that the panel was opened for.
    void disk_panel_reply_and_cancel() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        std::string a = MakeImage(files, "a.dsk"), b = MakeImage(files, "b.dsk");
        Trigger("Disk 1 (F5/F6)");
        QVERIFY(fpDisk && fpDisk->IsShown());
        QVERIFY(!mainWindow->miDisk1->isEnabled() && !mainWindow->miDisk2->isEnabled());
        QVERIFY(!mainWindow->dvDisk1->Button->isEnabled() &&
                !mainWindow->dvDisk2->Button->isEnabled());
        fpDisk->Dialog()->reject();
        QTRY_VERIFY(mainWindow->miDisk1->isEnabled() && mainWindow->miDisk2->isEnabled());
        QVERIFY(mainWindow->dvDisk1->Button->isEnabled() &&
                mainWindow->dvDisk2->Button->isEnabled());
        QVERIFY(m.emulation->Running()); // the disk panel's cancel leaves the processor alone

        Trigger("Disk 2 (F7/F8)");
        emit fpDisk->Dialog()->filesSelected(
            {QString::fromStdString(a), QString::fromStdString(b)});
        QTRY_COMPARE(Disk6(m).Drive2.PlaylistSize, 2);
        QCOMPARE(Disk6(m).Drive2.Playlist[1], b);
        QVERIFY(mainWindow->miDisk1->isEnabled());
        // The reply was for drive 2, so drive 1 must still have an empty list.
        QCOMPARE(Disk6(m).Drive1.PlaylistSize, 0);

        mainWindow->dvDisk1->Button->click(); // the drive's button: the same panel, for drive 1
        QVERIFY(!mainWindow->miDisk2->isEnabled());
        emit fpDisk->Dialog()->filesSelected({QString::fromStdString(a)});
        QTRY_COMPARE(Disk6(m).Drive1.PlaylistSize, 1);
        QCOMPARE(Disk6(m).Drive2.PlaylistSize, 2);
    }

    // The panels for saving and restoring a state stop the processor while they are open. Any way
    // of closing them sets it going again, and a reply does so even when the user had paused
    // before.
    void freeze_panel_reply_and_cancel() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        Trigger("Freeze state ...");
        QVERIFY(!m.emulation->Running()); // paused while the panel is up
        QVERIFY(fpFreeze && fpFreeze->IsShown());
        fpFreeze->Dialog()->reject();
        QTRY_VERIFY(m.emulation->Running());
        QVERIFY(!mainWindow->miPause->isChecked());

        Trigger("Pause"); // a freeze also ends a pause
        Trigger("Freeze state ...");
        emit fpFreeze->Dialog()->filesSelected({QString::fromStdString(files.File("frozen"))});
        // The panel deletes itself after the reply, from the event loop. Once the pointer is null,
        // the reply has been dealt with and the next panel can be opened.
        QTRY_VERIFY(!fpFreeze);
        QVERIFY(m.emulation->Running());
        QVERIFY(!mainWindow->miPause->isChecked());
        QVERIFY(!ReadFileBytes(files.File("frozen")).empty());

        Trigger("Unfreeze state ...");
        QVERIFY(!m.emulation->Running());
        emit fpRestore->Dialog()->filesSelected({QString::fromStdString(files.File("frozen"))});
        QTRY_VERIFY(!fpRestore);
        QVERIFY(m.emulation->Running());
        QVERIFY(TakeAlerts().empty());
    }

    // A failure must neither pass in silence nor leave the machine stopped by the panel. The
    // alerts come in the order of the commands, the freeze first, and each names its file.
    void failed_freeze_and_unfreeze_alert_with_the_file() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        std::string nowhere = files.File("no/such/dir/frozen");
        Trigger("Freeze state ...");
        emit fpFreeze->Dialog()->filesSelected({QString::fromStdString(nowhere)});
        QTRY_VERIFY(!fpFreeze);
        Trigger("Unfreeze state ...");
        emit fpRestore->Dialog()->filesSelected({QString::fromStdString(files.File("missing"))});
        QTRY_VERIFY(!fpRestore);
        std::vector<std::string> shown = TakeAlerts();
        QCOMPARE(shown.size(), size_t{2});
        QVERIFY(shown[0].find(nowhere) != std::string::npos);
        QVERIFY(shown[1].find(files.File("missing")) != std::string::npos);
        QVERIFY(m.emulation->Running());
    }

    // A real session is saved and then cut in half, so its beginning is valid and the fault comes
    // only at its end.
    void cut_session_is_refused_with_the_reason() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        std::string frozen = files.File("frozen");
        Trigger("Freeze state ...");
        emit fpFreeze->Dialog()->filesSelected({QString::fromStdString(frozen)});
        QTRY_VERIFY(!fpFreeze);
        std::vector<uint8_t> bytes = ReadFileBytes(frozen);
        bytes.resize(bytes.size() / 2);
        WriteFileBytes(frozen, bytes);
        Trigger("Unfreeze state ...");
        emit fpRestore->Dialog()->filesSelected({QString::fromStdString(frozen)});
        QTRY_VERIFY(!fpRestore);
        std::vector<std::string> shown = TakeAlerts();
        QCOMPARE(shown.size(), size_t{1});
        // The alert gives the place where the data ran out, which is the size of the cut file: one
        // of 1000 bytes halved would be reported at byte 500.
        QVERIFY2(shown[0].find(frozen + " cannot be restored: it is cut short at byte " +
                               std::to_string(bytes.size())) != std::string::npos,
                 shown[0].c_str());
        QVERIFY(m.emulation->Running());
    }

    // Five files in one drop: three images, a text file and a name with no file behind it. The
    // good ones make up drive 1's list in the order given, and each of the others has its own
    // alert without spoiling the rest.
    void drop_of_three_images() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        QList<QUrl> urls;
        for (const char* name : {"one.dsk", "two.dsk", "three.dsk"})
            urls << QUrl::fromLocalFile(QString::fromStdString(MakeImage(files, name)));
        WriteFileBytes(files.File("notes.txt"), {'h', 'i'});
        urls << QUrl::fromLocalFile(QString::fromStdString(files.File("notes.txt")));
        urls << QUrl::fromLocalFile(QString::fromStdString(files.File("gone.dsk")));
        QVERIFY(DropOnWindow(mainWindow, urls, QPoint(10, 10)));
        QTRY_COMPARE(Disk6(m).Drive1.PlaylistSize, 3);
        QCOMPARE(Disk6(m).Drive1.Playlist[0], files.File("one.dsk"));
        QCOMPARE(Disk6(m).Drive1.Playlist[2], files.File("three.dsk"));
        QVERIFY(Disk6(m).Drive1.HasDisk());
        std::vector<std::string> shown = TakeAlerts();
        QCOMPARE(shown.size(), size_t{2});
        QVERIFY(shown[0].find(files.File("notes.txt") + " is not a disk image") !=
                std::string::npos);
        QCOMPARE(shown[1], files.File("gone.dsk") + ": no such file.");
    }

    // An 800 KiB ProDOS volume chosen for a drive goes to the hard disk, with one alert that
    // says so.
    void large_prodos_volume_for_a_drive_is_one_alert() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        // 819200 bytes are 800 x 1024, or 1600 blocks of 512.
        WriteFileBytes(files.File("big.po"), std::vector<uint8_t>(819200, 0));
        application->DisksChosen(1, {files.File("big.po")});
        QCOMPARE(TakeAlerts(), std::vector<std::string>{
                                   files.File("big.po") +
                                   " is a ProDOS volume of 800 KiB, too large for a Disk II: it "
                                   "is in unit 1 of the hard disk in slot 7 instead."});
        QVERIFY(!Disk6(m).Drive1.HasDisk());
    }

    // A write-back after the motor stopped that the disk could not take (full) is a notice that
    // stays until dismissed, later notices shown over it for their while; no dialog stops the
    // machine.
    void failed_write_back_is_a_lasting_notice() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        const std::string text =
            "The disk image /disks/game.dsk cannot be written (No space left on device): it was "
            "not written back.";
        // Queued as data and not shown from here: the GUI thread picks it up on its own, which is
        // why the message is waited for.
        QueueDiskAlert(m, {text, "OK"}); // as the disk writer thread does
        StatusLine* line = mainWindow->status;
        QTRY_COMPARE(line->currentMessage(), QString::fromStdString(text));
        QVERIFY(line->DismissButton()->isVisible());
        platform::SetNoticeHandler(nullptr);
        UseWindowNotices();
        platform::ShowNotice("later");
        QTRY_COMPARE(line->currentMessage(), QString("later"));
        // With the later notice gone, the lasting one must come back by itself. Only its button
        // takes it away for good.
        line->clearMessage(); // as the end of the later notice's while does
        QTRY_COMPARE(line->currentMessage(), QString::fromStdString(text));
        line->DismissButton()->click();
        QCOMPARE(line->currentMessage(), QString());
        QVERIFY(!line->DismissButton()->isVisible());
        QVERIFY(line->LastingNotice().isEmpty());
        platform::SetNoticeHandler(nullptr);
        // The failure went to the status line alone. A recorded alert here would mean that a
        // dialog had been raised as well.
        QVERIFY(TakeAlerts().empty());
        QVERIFY(m.emulation->Running());
    }

    // Nothing usable dropped or chosen (files that are not images, addresses that are not
    // files here) leaves drive 1 as it was, and the status line says so.
    void drop_or_choice_of_no_image_leaves_the_drive_data() {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QStringList>("names"); // in the temporary directory, or addresses
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("alerts");
        const QString none = "No disk image among the files: drive 1 is as it was.";
        // Two files and two alerts, one for the file that is no image and one for the missing
        // file. The row with the address has none, since there is no file to name, and its notice
        // has other words.
        QTest::newRow("dropped files, not images")
            << true << QStringList{"notes.txt", "gone.dsk"} << none << 2;
        QTest::newRow("dropped addresses, not files")
            << true << QStringList{"https://example.com/game.dsk"}
            << "Nothing to load: drive 1 is as it was." << 0;
        QTest::newRow("chosen in the panel") << false << QStringList{"notes.txt"} << none << 1;
    }
    void drop_or_choice_of_no_image_leaves_the_drive() {
        QFETCH(bool, dropped);
        QFETCH(QStringList, names);
        QFETCH(QString, notice);
        QFETCH(int, alerts);
        Machine& m = *machine_;
        UseWindowNotices();
        application_ = StartProgram(m);
        TempDir files;
        std::string kept = MakeImage(files, "kept.dsk");
        // Gives the drive something to lose. With an empty drive, a list wrongly replaced by
        // nothing could not be told from one left alone.
        ChooseDisks(1, {kept});
        WriteFileBytes(files.File("notes.txt"), {'h', 'i'});
        QList<QUrl> urls;
        std::vector<std::string> paths;
        for (const QString& name : names) {
            // Names with "://" go into the drop as they are; the others become files in the
            // temporary folder. The list of paths is used by the row for the panel, which has
            // plain file names.
            bool address = name.contains("://");
            paths.push_back(files.File(name.toStdString()));
            urls << (address ? QUrl(name)
                             : QUrl::fromLocalFile(QString::fromStdString(paths.back())));
        }
        if (dropped) {
            QVERIFY(DropOnWindow(mainWindow, urls, QPoint(10, 10)));
        } else {
            ChooseDisks(1, paths);
        }
        QTRY_COMPARE(mainWindow->status->currentMessage(), notice);
        QCOMPARE(Disk6(m).Drive1.PlaylistSize, 1);
        QCOMPARE(Disk6(m).Drive1.Playlist[0], kept);
        QVERIFY(Disk6(m).Drive1.HasDisk());
        QCOMPARE(mainWindow->dvDisk1->ImageField->text(), QString("kept.dsk"));
        QVERIFY(mainWindow->miDisk1->isEnabled());
        QCOMPARE(TakeAlerts().size(), size_t(alerts));
        platform::SetNoticeHandler(nullptr);
    }

    void lost_write_backs_alert_with_the_file_data() {
        QTest::addColumn<bool>("at_quit");
        QTest::newRow("new list for the drive") << false;
        QTest::newRow("quit") << true;
    }
    // An image that could not be written back must be named in an alert, both when another list
    // takes its place in the drive and when the program quits.
    void lost_write_backs_alert_with_the_file() {
        QFETCH(bool, at_quit);
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        ChooseDisks(1, {MakeImage(files, "old.dsk")});
        QVERIFY(Disk6(m).Drive1.HasDisk());
        // Marks the disk as changed, as a write by the machine would, so that the drive has
        // something to write back.
        Disk6(m).Drive1.Modified = 1;
        // The file is no longer a disk image: the write-back is refused.
        WriteFileBytes(files.File("old.dsk"), std::vector<uint8_t>(150000, 1));
        if (at_quit) {
            EndProgram(application_);
            // The program has ended here already, so cleanup() must find null and not end it a
            // second time.
            application_ = nullptr;
        } else {
            ChooseDisks(1, {MakeImage(files, "new.dsk")});
            // The failed write-back of the old disk does not keep the new list out of the drive.
            QCOMPARE(Disk6(m).Drive1.Playlist[0], files.File("new.dsk"));
        }
        std::vector<std::string> shown = TakeAlerts();
        QCOMPARE(shown.size(), size_t{1});
        QVERIFY(shown[0].find(files.File("old.dsk")) != std::string::npos);
        QCOMPARE(ReadFileBytes(files.File("old.dsk")).size(), size_t{150000}); // left as it was
    }

    // The one menu item both starts and stops a recording. Chosen while a recording runs, it ends
    // it and takes the mark off instead of asking for a file.
    void save_tape_while_recording_stops_it() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        Trigger("Save Tape");
        QVERIFY(fpTapeSave && fpTapeSave->IsShown());
        emit fpTapeSave->Dialog()->filesSelected({QString::fromStdString(files.File("rec.wav"))});
        QTRY_VERIFY(!fpTapeSave);
        QVERIFY(mainWindow->miSaveTape->isChecked());
        QVERIFY(m.tape.TapeEcr.load());
        Trigger("Save Tape");
        QVERIFY(!mainWindow->miSaveTape->isChecked());
        QVERIFY(!m.tape.TapeEcr.load());
        QVERIFY(!fpTapeSave); // no panel opened
        // 44 bytes are the header of a plain WAV file, so even a recording without sound must have
        // at least that many.
        QVERIFY(ReadFileBytes(files.File("rec.wav")).size() >= 44);
    }

    // Unlike the panels for a saved state, the tape's panel leaves the processor as it found it: a
    // pause stays and a running machine keeps running.
    void cassette_commands_keep_a_pause() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        Trigger("Pause");
        Trigger("Save Tape");
        emit fpTapeSave->Dialog()->filesSelected({QString::fromStdString(files.File("rec.wav"))});
        QTRY_VERIFY(!fpTapeSave);
        QVERIFY(!m.emulation->Running());
        QVERIFY(mainWindow->miPause->isChecked());
        // Ends the first recording. Without this, the third choice of the item would stop it and
        // open no panel.
        Trigger("Save Tape");
        Trigger("Pause");
        QVERIFY(m.emulation->Running());
        Trigger("Save Tape");
        emit fpTapeSave->Dialog()->filesSelected({QString::fromStdString(files.File("rec2.wav"))});
        QTRY_VERIFY(!fpTapeSave);
        QVERIFY(m.emulation->Running()); // and a running machine goes on running
        Trigger("Save Tape");
    }

    void clipboard_dump_is_the_whole_screen_bitmap() {
        application_ = StartProgram(*machine_);
        // Emptied first, so that an image left by something else cannot pass for the dump.
        QApplication::clipboard()->clear();
        Trigger("Dump screen to Clipboard");
        QImage image = QApplication::clipboard()->image();
        // The bitmap is one pixel wider and one higher than the 280 x 192 of the picture, and the
        // dump holds all of it.
        QCOMPARE(image.size(), QSize(281, 193));
    }

    // Quits by the key, as a user would, and then reads the settings file from the temporary home.
    // The window is only hidden by then, and its object is still there to be asked; cleanup() ends
    // the rest.
    void quit_saves_the_settings() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        SetSpeed(m, 1234);
        QTest::keyClick(mainWindow->screenWidget, Qt::Key_Q, Qt::AltModifier);
        QVERIFY(!mainWindow->isVisible());
        QVERIFY(!m.emulation);
        std::vector<uint8_t> saved = ReadFileBytes(home_.File("VovuduviVozurIZ_settings"));
        QCOMPARE(saved.size(), size_t{21});
        // The speed takes the first two bytes, low byte first: 1234 is 4 x 256 + 210, so they are
        // 210 and 4.
        QCOMPARE(saved[0] | saved[1] << 8, 1234);
    }

    // FIFOs in place of the settings file and of both firmware files: each is refused at once
    // with its reason (none is waited on), and the window opens on the built-in firmware.
    void fifos_in_place_of_files_alert_and_the_window_opens() {
        Machine& m = *machine_;
        TempDir roms;
        for (const char* name : {"Apple2.rom", "character.rom"})
            QCOMPARE(::mkfifo(roms.File(name).c_str(), 0600), 0);
        std::string settings = home_.File("VovuduviVozurIZ_settings");
        // Earlier tests leave a settings file here when they quit, and mkfifo fails if the name
        // exists.
        std::remove(settings.c_str());
        QCOMPARE(::mkfifo(settings.c_str(), 0600), 0);
        const char* firmware = std::getenv("TARVELIN_ROM_DIR");
        // Copied into a string before the variable is changed, since setenv may make the pointer
        // from getenv invalid.
        std::string usual = firmware ? firmware : "";
        setenv("TARVELIN_ROM_DIR", roms.path().c_str(), 1);
        TakeAlerts();
        // The start is done step by step here, so that the settings are read from the FIFO.
        // Opening a FIFO in the ordinary way to read waits for a writer, and there is none: a
        // program that did so would hang the test here.
        LoadConfig(m);
        JoyPlug = 0;
        application_ = new Application(m);
        QTest::qWait(50);
        // The environment is put back before the first check, since a failed check would return
        // and leave the later runs with the wrong directory.
        if (usual.empty())
            unsetenv("TARVELIN_ROM_DIR");
        else
            setenv("TARVELIN_ROM_DIR", usual.c_str(), 1);
        // Removed before cleanup() ends the program, because the quit saves the settings under
        // this name.
        std::remove(settings.c_str());
        QVERIFY(mainWindow->isVisible());
        std::vector<std::string> shown = TakeAlerts(); // with the sound device's, on some hosts
        for (const char* name : {"VovuduviVozurIZ_settings", "Apple2.rom", "character.rom"})
            QCOMPARE(std::count_if(shown.begin(), shown.end(),
                                   [name](const std::string& text) {
                                       // Both the name and the reason must stand in the same
                                       // alert, and exactly one alert may do so for each file.
                                       // Other alerts are allowed.
                                       return text.find(name) != std::string::npos &&
                                              text.find("(not a regular file: a FIFO)") !=
                                                  std::string::npos;
                                   }),
                     1);
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The class has Q_OBJECT
// in a source file and not in a header, so the moc output must be included after it.
QTEST_MAIN(ShellWindowTest)
#include "shell_window_test.moc"

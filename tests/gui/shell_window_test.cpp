// The main window: menus and their states, zoom, Pause, Reset, Init, About, the file panels'
// replies and cancels, drops, the clipboard dump and the settings written at quit.
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "window/disk_panel.h"
#include "window/hard_disk_panel.h"
#include "window/tape_panel.h"

#include "cards/disk_ii/disk.h"
#include "cards/hard_disk/hard_disk.h"
#include "core/config/config.h"
#include "core/machine/emulation.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/sound/tape.h"
#include "shell_fixture.h"
#include "window/about.h"
#include "window/qt_file_panel.h"
#include "window/status_line.h"
#include "window/view.h"

using namespace shell_test;

namespace {

QMenu* MenuNamed(const QString& title) {
    for (QAction* action : winVosk->mbMenu->actions())
        if (action->text() == title) return action->menu();
    return nullptr;
}

// "Label" for an item, "-" for a separator, with " [Alt+K]" and " (marked)" / " (off)".
QStringList Items(const QString& menu) {
    QStringList items;
    for (QAction* action : MenuNamed(menu)->actions()) {
        if (action->isSeparator()) {
            items << "-";
            continue;
        }
        QString item = action->text() + " [" + action->shortcut().toString() + "]";
        if (action->isCheckable()) item += action->isChecked() ? " (marked)" : " (unmarked)";
        if (!action->isEnabled()) item += " (off)";
        items << item;
    }
    return items;
}

// A file of the size of a DSK image.
std::string MakeImage(const TempDir& dir, const std::string& name) {
    WriteFileBytes(dir.File(name), std::vector<uint8_t>(DskTrackBytes * DskMinTracks, 0));
    return dir.File(name);
}

} // namespace

class ShellWindowTest : public QObject {
    Q_OBJECT
    TempDir home_;
    std::unique_ptr<Machine> machine_; // a fresh one for each test
    VoskApplication* application_ = nullptr;

  private slots:
    void initTestCase() { SetUpEnvironment(home_); }
    void init() { machine_ = std::make_unique<Machine>(); }
    void cleanup() {
        if (application_) EndProgram(application_);
        application_ = nullptr;
        machine_.reset();
        TakeAlerts();
    }

    void menus_data() {
        QTest::addColumn<bool>("joystick");
        QTest::addColumn<QStringList>("control");
        QTest::newRow("no joystick")
            << false
            << QStringList{"Reset [Alt+R]", "Init [Alt+I]", "Pause [Alt+P] (unmarked)",
                           "Full speed [Alt+W] (unmarked)"};
        QTest::newRow("joystick") << true
                                  << QStringList{"Reset [Alt+R]",
                                                 "Init [Alt+I]",
                                                 "Pause [Alt+P] (unmarked)",
                                                 "Full speed [Alt+W] (unmarked)",
                                                 "-",
                                                 "Mouse [Alt+M] (marked)",
                                                 "Joystick [Alt+J] (unmarked)"};
    }
    void menus() {
        QFETCH(bool, joystick);
        QFETCH(QStringList, control);
        application_ = StartProgram(*machine_, joystick);
        QStringList titles;
        for (QAction* action : winVosk->mbMenu->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{"File", "Control", "Window", "Options"}));
        QCOMPARE(
            Items("File"),
            (QStringList{"Disk 1 (F5/F6) [Alt+1]", "Disk 2 (F7/F8) [Alt+2]", "Hard disk... [Alt+H]",
                         "-", "Load Tape [Alt+T]", "Save Tape [Alt+S] (unmarked)", "-",
                         "Freeze state ... [Alt+F]", "Unfreeze state ... [Alt+U]", "-",
                         "About... [Alt+A]", "Quit [Alt+Q]"}));
        QCOMPARE(Items("Control"), control);
        QCOMPARE(Items("Window"), (QStringList{"Zoom in [Alt++]", "Zoom out [Alt+-] (off)", "-",
                                               "Dump screen to Clipboard [Alt+D]",
                                               "Save Screenshot... [Alt+G]", "Paste [Alt+V]"}));
        QCOMPARE(Items("Options"), QStringList{"Configuration... [Alt+C]"});
        QCOMPARE(winVosk->windowTitle(), QString("Tarvelin"));
        QCOMPARE(winVosk->vEcran->objectName(), QString("Ecran"));
        QVERIFY(winVosk->vEcran->hasFocus());
    }

    void layout() {
        application_ = StartProgram(*machine_);
        int m = winVosk->mbMenu->height() - 1, status = winVosk->status->height();
        QCOMPARE(winVosk->size(), QSize(280, m + 2 + 50 + 192 + status));
        QCOMPARE(winVosk->pos(), reFrame.topLeft());
        auto inWindow = [](QWidget* widget) {
            return QRect(widget->mapTo(winVosk, QPoint(0, 0)), widget->size());
        };
        QCOMPARE(inWindow(winVosk->bxSubstrat), QRect(0, m + 2, 280, 50));
        QCOMPARE(inWindow(winVosk->vEcran), QRect(0, m + 52, 280, 192));
        QCOMPARE(inWindow(winVosk->status), QRect(0, m + 52 + 192, 280, status)); // below it
        QCOMPARE(winVosk->dvDisk1->geometry(), QRect(0, 0, 80, 50));
        QCOMPARE(winVosk->dvDisk2->geometry(), QRect(80, 0, 80, 50));
        QCOMPARE(winVosk->btReset->geometry(), QRect(160, 0, 60, 25));
        QCOMPARE(winVosk->btInit->geometry(), QRect(160, 25, 60, 25));
        QCOMPARE(winVosk->btConfig->geometry(), QRect(220, 0, 60, 50));
        QCOMPARE(winVosk->tvTape->geometry(), QRect(290, 10, 41, 21));
        QVERIFY(winVosk->tvTape->visibleRegion().isEmpty()); // right of the window at zoom 1
    }

    // The hard disk's panel line: hidden without the card, then each unit's image, and a dot
    // while a unit has moved blocks since the last look.
    void hard_disk_line_shows_its_units() {
        application_ = StartProgram(*machine_);
        HardDiskLine* line = winVosk->hdLine;
        QCOMPARE(line->geometry(), QRect(290, 32, 260, 16));
        line->Refresh();
        QVERIFY(line->isHidden());
        TempDir dir;
        std::string path = dir.File("volume.hdv");
        WriteFileBytes(path, std::vector<uint8_t>(280 * 512));
        std::string problem;
        ChangeMachine(*machine_, [&](Machine& m) { problem = HardDiskInSlot7(m)->Load(0, path); });
        QCOMPARE(problem, std::string());
        line->Refresh();
        QVERIFY(!line->isHidden());
        QCOMPARE(line->text(), QString("HD 1: volume.hdv 2: -"));
        ChangeMachine(*machine_, [](Machine& m) {
            m.MEM[0x42] = 1, m.MEM[0x43] = 0x70, m.MEM[0x44] = 0, m.MEM[0x45] = 0x20;
            m.MEM[0x46] = m.MEM[0x47] = 0;
            FindHardDisk(m)->ReadIO(m, 0); // a block read
        });
        line->Refresh();
        QCOMPARE(line->text(), QString("HD 1:\u25CFvolume.hdv 2: -"));
        ChangeMachine(*machine_, [](Machine& m) { FindHardDisk(m)->Eject(0); });
    }

    // Notices from any thread, the newest shown and the others in its tooltip; the speed
    // measured each second, and the pause.
    void status_line_shows_notices_speed_and_pause() {
        UseWindowNotices();
        application_ = StartProgram(*machine_);
        platform::ShowNotice("first");
        std::thread([] { platform::ShowNotice("from another thread"); }).join();
        QTRY_COMPARE(winVosk->status->currentMessage(), QString("from another thread"));
        QVERIFY(winVosk->status->toolTip().contains("first"));
        QTRY_VERIFY_WITH_TIMEOUT(winVosk->status->SpeedText().endsWith(" MHz"), 5000);
        Trigger("Full speed");
        QVERIFY(machine_->clock.FullSpeed.load());
        QTRY_VERIFY_WITH_TIMEOUT(winVosk->status->SpeedText().endsWith(" MHz, full speed"), 5000);
        Trigger("Full speed");
        QVERIFY(!machine_->clock.FullSpeed.load());
        Trigger("Pause");
        QTRY_COMPARE_WITH_TIMEOUT(winVosk->status->SpeedText(), QString("Paused"), 5000);
        platform::SetNoticeHandler(nullptr);
    }

    // Saved as shown: at zoom 2 each emulated pixel is a 2 x 2 square (the top text line is
    // compared: the cursor may flash elsewhere meanwhile).
    void screenshot_is_the_frame_as_shown() {
        application_ = StartProgram(*machine_);
        TempDir dir;
        Trigger("Zoom in");
        QVERIFY(winVosk->WriteScreenshot(dir.File("shot.png")));
        QImage saved(QString::fromStdString(dir.File("shot.png")));
        QCOMPARE(saved.size(), QSize(560, 384));
        QImage frame = winVosk->Frame();
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 280; x++)
                QCOMPARE(saved.pixel(2 * x + 1, 2 * y + 1), frame.pixel(x, y));
        TakeAlerts();
        QVERIFY(!winVosk->WriteScreenshot(dir.File("absent/shot.png")));
        QCOMPARE(TakeAlerts(), std::vector<std::string>{"The screenshot could not be saved in " +
                                                        dir.File("absent/shot.png") + "."});
        Trigger("Zoom out");
    }

    void zoom() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        int bar = winVosk->mbMenu->height() + winVosk->status->height();
        const int factors[] = {2, 3, 4, 5, 6, 7, 8, 10};
        for (int factor : factors) {
            QTest::keyClick(winVosk->vEcran, Qt::Key_Plus, Qt::AltModifier);
            QCOMPARE(m.video.ZoomScale.load(), factor);
            QCOMPARE(winVosk->size(), QSize(280 * factor, bar + 1 + 50 + 192 * factor));
            QCOMPARE(winVosk->vEcran->size(), QSize(280 * factor, 192 * factor));
            QVERIFY(winVosk->miZoomOut->isEnabled());
        }
        QVERIFY(!winVosk->miZoomIn->isEnabled());
        QCOMPARE(winVosk->width(), 2800);
        Trigger("Zoom in"); // off at the end of the table: nothing
        QCOMPARE(m.video.ZoomLev.load(), 8);
        for (int i = 0; i < 8; i++)
            Trigger("Zoom out");
        QCOMPARE(m.video.ZoomScale.load(), 1);
        QVERIFY(!winVosk->miZoomOut->isEnabled());
        QVERIFY(winVosk->miZoomIn->isEnabled());
        QCOMPARE(winVosk->size(), QSize(280, bar + 1 + 50 + 192));
        QCOMPARE(winVosk->vEcran->size(), QSize(280, 192));
        Trigger("Zoom out");
        QCOMPARE(m.video.ZoomLev.load(), 0);
    }

    void pause_reset_init_data() {
        // Menu items by their label, and the two buttons of the strip.
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("paused");
        QTest::newRow("Pause") << QStringList{"Pause"} << true;
        QTest::newRow("Pause twice") << QStringList{"Pause", "Pause"} << false;
        QTest::newRow("Pause, Reset") << QStringList{"Pause", "Reset"} << false;
        QTest::newRow("Pause, Init") << QStringList{"Pause", "Init"} << false;
        QTest::newRow("Pause, Reset button") << QStringList{"Pause", "Reset button"} << false;
        QTest::newRow("Pause, Init button") << QStringList{"Pause", "Init button"} << false;
    }
    void pause_reset_init() {
        QFETCH(QStringList, commands);
        QFETCH(bool, paused);
        Machine& m = *machine_;
        application_ = StartProgram(m);
        for (const QString& command : commands) {
            if (command == "Reset button")
                winVosk->btReset->click();
            else if (command == "Init button")
                winVosk->btInit->click();
            else
                Trigger(command);
        }
        QCOMPARE(winVosk->miPause->isChecked(), paused);
        QCOMPARE(!m.emulation->Running(), paused);
        int64_t before = m.clock.SimCycles.load();
        QTest::qWait(60);
        QCOMPARE(m.clock.SimCycles.load() != before, !paused); // the processor runs unless paused
    }

    void pause_from_the_menu_shortcut() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        QTest::keyClick(winVosk->vEcran, Qt::Key_P, Qt::AltModifier);
        QVERIFY(winVosk->miPause->isChecked());
        QVERIFY(!m.emulation->Running());
        winVosk->miPause->trigger();
        QVERIFY(!winVosk->miPause->isChecked());
        QVERIFY(m.emulation->Running());
    }

    void about_reuses_its_window() {
        application_ = StartProgram(*machine_);
        QVERIFY(!winAbout);
        QTest::keyClick(winVosk->vEcran, Qt::Key_A, Qt::AltModifier);
        AboutWindow* first = winAbout;
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QString("About Tarvelin"));
        QCOMPARE(first->size(), QSize(400, 200));
        QCOMPARE(first->btOK->text(), QString("OK"));
        Trigger("About...");
        QCOMPARE(winAbout, first);
        first->btOK->click();
        QTRY_VERIFY(!winAbout);
        Trigger("About...");
        QVERIFY(winAbout);
    }

    void configuration_window_once() {
        application_ = StartProgram(*machine_);
        winVosk->btConfig->click();
        ConfigWindow* first = winConfig;
        QVERIFY(first && first->isVisible());
        Trigger("Configuration...");
        QCOMPARE(winConfig, first);
        first->close();
        QTRY_VERIFY(!winConfig);
    }

    void disk_panel_reply_and_cancel() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        std::string a = MakeImage(files, "a.dsk"), b = MakeImage(files, "b.dsk");
        Trigger("Disk 1 (F5/F6)");
        QVERIFY(fpDisk && fpDisk->IsShown());
        QVERIFY(!winVosk->miDisk1->isEnabled() && !winVosk->miDisk2->isEnabled());
        QVERIFY(!winVosk->dvDisk1->Button->isEnabled() && !winVosk->dvDisk2->Button->isEnabled());
        fpDisk->Dialog()->reject();
        QTRY_VERIFY(winVosk->miDisk1->isEnabled() && winVosk->miDisk2->isEnabled());
        QVERIFY(winVosk->dvDisk1->Button->isEnabled() && winVosk->dvDisk2->Button->isEnabled());
        QVERIFY(m.emulation->Running()); // the disk panel's cancel leaves the processor alone

        Trigger("Disk 2 (F7/F8)");
        emit fpDisk->Dialog()->filesSelected(
            {QString::fromStdString(a), QString::fromStdString(b)});
        QTRY_COMPARE(m.disk.Drive2.PlaylistSize, 2);
        QCOMPARE(m.disk.Drive2.Playlist[1], b);
        QVERIFY(winVosk->miDisk1->isEnabled());
        QCOMPARE(m.disk.Drive1.PlaylistSize, 0);

        winVosk->dvDisk1->Button->click(); // the drive's button: the same panel, for drive 1
        QVERIFY(!winVosk->miDisk2->isEnabled());
        emit fpDisk->Dialog()->filesSelected({QString::fromStdString(a)});
        QTRY_COMPARE(m.disk.Drive1.PlaylistSize, 1);
        QCOMPARE(m.disk.Drive2.PlaylistSize, 2);
    }

    void freeze_panel_reply_and_cancel() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        Trigger("Freeze state ...");
        QVERIFY(!m.emulation->Running()); // paused while the panel is up
        QVERIFY(fpGel && fpGel->IsShown());
        fpGel->Dialog()->reject();
        QTRY_VERIFY(m.emulation->Running());
        QVERIFY(!winVosk->miPause->isChecked());

        Trigger("Pause"); // a freeze also ends a pause
        Trigger("Freeze state ...");
        emit fpGel->Dialog()->filesSelected({QString::fromStdString(files.File("frozen"))});
        QTRY_VERIFY(!fpGel);
        QVERIFY(m.emulation->Running());
        QVERIFY(!winVosk->miPause->isChecked());
        QVERIFY(!ReadFileBytes(files.File("frozen")).empty());

        Trigger("Unfreeze state ...");
        QVERIFY(!m.emulation->Running());
        emit fpDegel->Dialog()->filesSelected({QString::fromStdString(files.File("frozen"))});
        QTRY_VERIFY(!fpDegel);
        QVERIFY(m.emulation->Running());
        QVERIFY(TakeAlerts().empty());
    }

    void failed_freeze_and_unfreeze_alert_with_the_file() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        std::string nowhere = files.File("no/such/dir/frozen");
        Trigger("Freeze state ...");
        emit fpGel->Dialog()->filesSelected({QString::fromStdString(nowhere)});
        QTRY_VERIFY(!fpGel);
        Trigger("Unfreeze state ...");
        emit fpDegel->Dialog()->filesSelected({QString::fromStdString(files.File("missing"))});
        QTRY_VERIFY(!fpDegel);
        std::vector<std::string> shown = TakeAlerts();
        QCOMPARE(shown.size(), size_t{2});
        QVERIFY(shown[0].find(nowhere) != std::string::npos);
        QVERIFY(shown[1].find(files.File("missing")) != std::string::npos);
        QVERIFY(m.emulation->Running());
    }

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
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(winVosk, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(winVosk, &drop);
        QTRY_COMPARE(m.disk.Drive1.PlaylistSize, 3);
        QCOMPARE(m.disk.Drive1.Playlist[0], files.File("one.dsk"));
        QCOMPARE(m.disk.Drive1.Playlist[2], files.File("three.dsk"));
        QVERIFY(m.disk.Drive1.HasDisk());
        std::vector<std::string> shown = TakeAlerts();
        QCOMPARE(shown.size(), size_t{2});
        QVERIFY(shown[0].find(files.File("notes.txt") + " is not a disk image") !=
                std::string::npos);
        QCOMPARE(shown[1], files.File("gone.dsk") + ": no such file.");
    }

    void lost_write_backs_alert_with_the_file_data() {
        QTest::addColumn<bool>("at_quit");
        QTest::newRow("new list for the drive") << false;
        QTest::newRow("quit") << true;
    }
    void lost_write_backs_alert_with_the_file() {
        QFETCH(bool, at_quit);
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        ChooseDisks(1, {MakeImage(files, "old.dsk")});
        QVERIFY(m.disk.Drive1.HasDisk());
        m.disk.Drive1.Modified = 1;
        // The file is no longer a disk image: the write-back is refused.
        WriteFileBytes(files.File("old.dsk"), std::vector<uint8_t>(150000, 1));
        if (at_quit) {
            EndProgram(application_);
            application_ = nullptr;
        } else {
            ChooseDisks(1, {MakeImage(files, "new.dsk")});
            QCOMPARE(m.disk.Drive1.Playlist[0], files.File("new.dsk"));
        }
        std::vector<std::string> shown = TakeAlerts();
        QCOMPARE(shown.size(), size_t{1});
        QVERIFY(shown[0].find(files.File("old.dsk")) != std::string::npos);
        QCOMPARE(ReadFileBytes(files.File("old.dsk")).size(), size_t{150000}); // left as it was
    }

    void save_tape_while_recording_stops_it() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        Trigger("Save Tape");
        QVERIFY(fpTapeSave && fpTapeSave->IsShown());
        emit fpTapeSave->Dialog()->filesSelected({QString::fromStdString(files.File("rec.wav"))});
        QTRY_VERIFY(!fpTapeSave);
        QVERIFY(winVosk->miSaveTape->isChecked());
        QVERIFY(m.tape.TapeEcr.load());
        Trigger("Save Tape");
        QVERIFY(!winVosk->miSaveTape->isChecked());
        QVERIFY(!m.tape.TapeEcr.load());
        QVERIFY(!fpTapeSave); // no panel opened
        QVERIFY(ReadFileBytes(files.File("rec.wav")).size() >= 44);
    }

    void cassette_commands_keep_a_pause() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        TempDir files;
        Trigger("Pause");
        Trigger("Save Tape");
        emit fpTapeSave->Dialog()->filesSelected({QString::fromStdString(files.File("rec.wav"))});
        QTRY_VERIFY(!fpTapeSave);
        QVERIFY(!m.emulation->Running());
        QVERIFY(winVosk->miPause->isChecked());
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
        QApplication::clipboard()->clear();
        Trigger("Dump screen to Clipboard");
        QImage image = QApplication::clipboard()->image();
        QCOMPARE(image.size(), QSize(281, 193));
    }

    void quit_saves_the_settings() {
        Machine& m = *machine_;
        application_ = StartProgram(m);
        SetSpeed(m, 1234);
        QTest::keyClick(winVosk->vEcran, Qt::Key_Q, Qt::AltModifier);
        QVERIFY(!winVosk->isVisible());
        QVERIFY(!m.emulation);
        std::vector<uint8_t> saved = ReadFileBytes(home_.File("VovuduviVozurIZ_settings"));
        QCOMPARE(saved.size(), size_t{21});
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
        std::remove(settings.c_str());
        QCOMPARE(::mkfifo(settings.c_str(), 0600), 0);
        const char* firmware = std::getenv("TARVELIN_ROM_DIR");
        std::string usual = firmware ? firmware : "";
        setenv("TARVELIN_ROM_DIR", roms.path().c_str(), 1);
        TakeAlerts();
        LoadConfig(m);
        JoyPlug = 0;
        application_ = new VoskApplication(m);
        QTest::qWait(50);
        if (usual.empty())
            unsetenv("TARVELIN_ROM_DIR");
        else
            setenv("TARVELIN_ROM_DIR", usual.c_str(), 1);
        std::remove(settings.c_str());
        QVERIFY(winVosk->isVisible());
        std::vector<std::string> shown = TakeAlerts(); // with the sound device's, on some hosts
        for (const char* name : {"VovuduviVozurIZ_settings", "Apple2.rom", "character.rom"})
            QCOMPARE(std::count_if(shown.begin(), shown.end(),
                                   [name](const std::string& text) {
                                       return text.find(name) != std::string::npos &&
                                              text.find("(not a regular file: a FIFO)") !=
                                                  std::string::npos;
                                   }),
                     1);
    }
};

QTEST_MAIN(ShellWindowTest)
#include "shell_window_test.moc"

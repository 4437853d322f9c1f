// The screen view and host input: key codes, F5-F8, the mouse as paddles, the joystick axes,
// paste, the painted screen, and the command line.
#include <QClipboard>
#include <QMouseEvent>
#include <QScreen>
#include <memory>

#include "cards/disk_ii/disk.h"
#include "core/machine/emulation.h"
#include "core/machine/keyboard.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/video/graphic.h"
#include "disk_controller.h"
#include "shell_fixture.h"
#include "window/command_line.h"
#include "window/input.h"
#include "window/paste.h"
#include "window/qt_keys.h"
#include "window/view.h"

using namespace shell_test;

namespace {

// Drive 1 (or 2) of m with a list of `count` DSK-sized images, at entry `index`.
void FillDrive(Machine& m, SDrive& drive, const TempDir& dir, int count, int index) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; i++) {
        // The drive's number is part of the name (d10, d11 for drive 1, d20 for drive 2), so lists
        // for both drives can share a directory.
        paths.push_back(dir.File("d" + std::to_string(drive.Number) + std::to_string(i)));
        WriteFileBytes(paths.back(), std::vector<uint8_t>(DskTrackBytes * DskMinTracks, 0));
    }
    // The list goes in through the real disk panel, so the main window must be up and its disk
    // menu items enabled.
    ChooseDisks(drive.Number, paths);
    // The panel's choice carries no index, so the wanted entry is selected afterwards.
    drive.SwitchImage(m, index);
}

} // namespace

// Drives the running program from the host's side: tests send Qt events to the screen view or
// trigger menu items, then read the result from the machine, by way of ChangeMachine where the
// keyboard is concerned. One application and one machine serve all the slots, so a test that
// zooms, starts the emulation or fills a drive has to undo it before it ends. The emulation stays
// stopped, so a latched key remains until a test clears it. The tests of pure functions, such as
// the command line's, touch none of this state.
class ShellInputTest : public QObject {
    Q_OBJECT
    TempDir home_;
    // The machine of the one program all the tests share.
    std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
    // Bound to *machine_, so it must stay declared after it: members are initialized in the order
    // of their declaration.
    Machine& m = *machine_;
    Application* application_ = nullptr;

  private slots:
    void initTestCase() {
        // Must come before StartProgram, which deletes the file at PreferencesPath: the
        // environment has to point into home_ by then, or the user's own settings would be the
        // ones removed.
        SetUpEnvironment(home_);
        application_ = StartProgram(m);
        m.emulation->SetRunning(false); // nothing reads the keyboard meanwhile
    }
    // Runs after the last test, while machine_ still exists; the machine is a member and goes only
    // with the test object.
    void cleanupTestCase() { EndProgram(application_); }
    // Qt Test calls this before each test and before each data row. Emptying the latch alone would
    // not do: keys still waiting behind it would turn up in the next row.
    void init() {
        ChangeMachine(m, [](Machine& m) {
            m.keyboard.KeyCode = 0;
            ForgetTypedAhead(m);
        });
    }
    // The latch once the keys posted so far have reached the machine.
    int Latched() {
        // Filled through a reference, which relies on ChangeMachine having run the function by the
        // time it returns. Bit 7 of the result says that a key is waiting, the low seven bits are
        // its code, and 0 means nothing arrived since init.
        int code = 0;
        ChangeMachine(m, [&code](Machine& m) { code = m.keyboard.KeyCode.load(); });
        return code;
    }

    // The columns are what Qt reports for a key (key, modifiers, text) and what TranslateKey makes
    // of it: the bytes to type, and the function key's number or 0.
    void translated_keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("function");
        // Qt's text for Return is a carriage return, but the translated byte is a newline. The
        // machine still sees 0x8D, a carriage return with bit 7 set, as the latch test below
        // expects.
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "\r" << QByteArray("\n") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << 0 << "\r" << QByteArray("\n") << 0;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << QByteArray("\b") << 0;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "\t" << QByteArray("\t") << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "\x1b" << QByteArray("\x1b") << 0;
        // Delete and the arrows come without text, so their bytes can only be found from the key
        // code.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "" << QByteArray("\x7f") << 0;
        // The arrows' bytes 0x1C to 0x1F are not yet the machine's codes: left is 0x1C here and
        // 0x88 in the latch.
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << "" << QByteArray("\x1c") << 0;
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << "" << QByteArray("\x1d") << 0;
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << "" << QByteArray("\x1e") << 0;
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << "" << QByteArray("\x1f") << 0;
        // The text is empty here, so the byte comes from the letter's place in the alphabet: A is
        // 1, Z is 26 or 0x1A.
        QTest::newRow("Ctrl-A") << int(Qt::Key_A) << int(Qt::ControlModifier) << ""
                                << QByteArray("\x01") << 0;
        QTest::newRow("Ctrl-Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << ""
                                << QByteArray("\x1a") << 0;
        // The function number is one more than the key's label, so F1 is 2 and F12 is 13, and 0 is
        // free to mean no function key. The byte 0x10 accompanies both.
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "" << QByteArray("\x10") << 2;
        QTest::newRow("F12") << int(Qt::Key_F12) << 0 << "" << QByteArray("\x10") << 13;
        QTest::newRow("letter") << int(Qt::Key_Q) << 0 << "q" << QByteArray("q") << 0;
        QTest::newRow("no text") << int(Qt::Key_Shift) << 0 << "" << QByteArray() << 0;
        // With Alt or Meta held a key types nothing, even though Qt supplies a text for it;
        // otherwise a menu shortcut would also type its letter.
        QTest::newRow("Alt+X") << int(Qt::Key_X) << int(Qt::AltModifier) << "x" << QByteArray()
                               << 0;
        QTest::newRow("Alt+=") << int(Qt::Key_Equal) << int(Qt::AltModifier) << "=" << QByteArray()
                               << 0;
        QTest::newRow("Meta+Return")
            << int(Qt::Key_Return) << int(Qt::MetaModifier) << "\r" << QByteArray() << 0;
    }
    void translated_keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, function);
        platform::HostKey host =
            platform::TranslateKey(key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(QByteArray::fromStdString(host.bytes), bytes);
        QCOMPARE(host.function_key, function);
    }

    // The expected codes are ASCII with bit 7 set: A is 0x41 and latches as 0xC1, Ctrl-C is 3 and
    // latches as 0x83. A code of 0 means the latch is still as init left it.
    void keys_reach_the_keyboard_latch_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        QTest::newRow("a is A, the ][+ has no lower case") << int(Qt::Key_A) << 0 << 0xC1;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 0x8D;
        QTest::newRow("Ctrl-C") << int(Qt::Key_C) << int(Qt::ControlModifier) << 0x83;
        QTest::newRow("left arrow") << int(Qt::Key_Left) << 0 << 0x88;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << 0x9B;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 0x89;
        // TranslateKey does give F1 and F12 a byte, so these rows check that it is held back
        // before the latch.
        QTest::newRow("F1 ignored") << int(Qt::Key_F1) << 0 << 0;
        QTest::newRow("F12 ignored") << int(Qt::Key_F12) << 0 << 0;
    }
    void keys_reach_the_keyboard_latch() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QTest::keyClick(mainWindow->screenWidget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Latched(), code);
        QVERIFY(mainWindow->screenWidget->hasFocus()); // Tab stays in the view
    }

    // Alt pressed and released alone leaves the keys with the screen, not with the menu bar's
    // keyboard navigation; Alt with a letter is still a menu item's key. Sent to the window, as
    // the keyboard does, for its focus widget and the menu bar's filter.
    void a_lone_alt_leaves_the_keys_with_the_screen() {
        QWindow* window = mainWindow->windowHandle();
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow));
        QVERIFY(mainWindow->screenWidget->hasFocus());
        QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(window, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(window, Qt::Key_A);
        QCOMPARE(Latched(), 0xC1);
        QVERIFY(mainWindow->screenWidget->hasFocus());
        // An active action would mean that the menu bar had taken over the keyboard, and the next
        // letters would pick menus.
        QVERIFY(!mainWindow->mbMenu->activeAction());
        // Pause is a toggle, so the state before it is noted and the opposite expected.
        bool running = m.emulation->Running();
        QTest::keyClick(window, Qt::Key_P, Qt::AltModifier); // Pause
        QCOMPARE(m.emulation->Running(), !running);
        m.emulation->SetRunning(false); // as the other tests have it
    }

    // Typed faster than the program reads, right after Return too: nothing is lost.
    void keys_typed_ahead_arrive_in_order() {
        QTest::keyClicks(mainWindow->screenWidget, "10");
        QTest::keyClick(mainWindow->screenWidget, Qt::Key_Return);
        QTest::keyClicks(mainWindow->screenWidget, "RUN");
        std::string typed;
        ChangeMachine(m, [&typed](Machine& m) {
            // Reads as a program would: take the low seven bits, then clear the strobe, which
            // brings the next waiting key into the latch. The loop ends when no key follows and
            // bit 7 stays clear.
            while (m.keyboard.KeyCode.load() & 0x80) {
                typed += static_cast<char>(m.keyboard.KeyCode.load() & 0x7F);
                ClearKeyStrobe(m);
            }
        });
        QCOMPARE(QByteArray::fromStdString(typed), QByteArray("10\rRUN"));
    }

    // Each row makes a list of `count` images for one drive, starts at `index`, presses the key
    // and expects `after`. F5 and F7 step back, F6 and F8 step on, and at either end the index
    // stays put instead of wrapping round.
    void function_keys_switch_images_data() {
        QTest::addColumn<int>("drive");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        QTest::newRow("F5 at the first image") << 1 << 2 << 0 << int(Qt::Key_F5) << 0;
        QTest::newRow("F5 back") << 1 << 3 << 2 << int(Qt::Key_F5) << 1;
        QTest::newRow("F6 on") << 1 << 2 << 0 << int(Qt::Key_F6) << 1;
        QTest::newRow("F6 at the last image") << 1 << 2 << 1 << int(Qt::Key_F6) << 1;
        QTest::newRow("F7 back") << 2 << 2 << 1 << int(Qt::Key_F7) << 0;
        QTest::newRow("F8 on") << 2 << 2 << 0 << int(Qt::Key_F8) << 1;
        QTest::newRow("F8 at the last image") << 2 << 1 << 0 << int(Qt::Key_F8) << 0;
        // The list is in drive 2 while F6 belongs to drive 1, so the index must not move.
        QTest::newRow("F6 leaves drive 2") << 2 << 2 << 0 << int(Qt::Key_F6) << 0;
    }
    void function_keys_switch_images() {
        QFETCH(int, drive);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, key);
        QFETCH(int, after);
        TempDir files;
        // A reference, not a copy: the index is read again after the key has changed it.
        SDrive& chosen = drive == 1 ? Disk6(m).Drive1 : Disk6(m).Drive2;
        FillDrive(m, chosen, files, count, index);
        QCOMPARE(chosen.PlaylistIndex, index);
        QTest::keyClick(mainWindow->screenWidget, Qt::Key(key));
        QCOMPARE(chosen.PlaylistIndex, after);
        // The key's byte 0x10 must not reach the program as a typed character.
        QCOMPARE(int(m.keyboard.KeyCode.load()), 0);
        // Both lists are emptied while their files still exist, since the directory goes at the
        // end of the slot. The test of function keys without a list also depends on this.
        Disk6(m).Drive1.FreePlaylist(m);
        Disk6(m).Drive2.FreePlaylist(m);
    }

    // F6 onto an entry whose file has gone since the list was made: the drive is empty and an
    // alert says so, as a load from the panel does.
    void function_key_onto_a_gone_image_says_so() {
        TempDir files;
        FillDrive(m, Disk6(m).Drive1, files, 2, 0);
        // Drops whatever filling the drive reported, so that the alerts collected below come from
        // the key alone.
        TakeAlerts();
        // Copied, because the path is needed again for the expected alert.
        std::string gone = Disk6(m).Drive1.Playlist[1];
        std::remove(gone.c_str());
        QTest::keyClick(mainWindow->screenWidget, Qt::Key_F6);
        // The index moves on although the load fails, so the list stands at the missing entry and
        // not at the image shown before.
        QCOMPARE(Disk6(m).Drive1.PlaylistIndex, 1);
        QVERIFY(!Disk6(m).Drive1.HasDisk());
        std::vector<std::string> shown; // the alert comes once the key is done
        // The expression is evaluated again and again while events are handled. TakeAlerts empties
        // the record each time, so what it returns is gathered in `shown`; otherwise the alert
        // would be lost to the comparison that follows.
        QTRY_VERIFY([&shown] {
            for (const std::string& alert : TakeAlerts())
                shown.push_back(alert);
            return !shown.empty();
        }());
        QCOMPARE(shown, std::vector<std::string>{gone + ": no such file."});
        Disk6(m).Drive1.FreePlaylist(m);
    }

    // The numbers are label plus one, as TranslateKey gives them: 6 is F5, 7 is F6 and 2 is F1.
    // The result is -1 both for an image key whose drive has no list and for a key that switches
    // no images.
    void function_keys_without_a_list() {
        QCOMPARE(FunctionKeyImage(m, 6), -1);
        QCOMPARE(FunctionKeyImage(m, 7), -1);
        QCOMPARE(FunctionKeyImage(m, 2), -1);
    }

    // The window starts at zoom 1, so `zooms` steps in give a factor of zooms + 1. The position is
    // divided by it and rounded down: at zoom 2, 101.7 gives 50 and 50.2 gives 25; at zoom 3, 8.9
    // gives 2.
    void mouse_in_emulated_pixels_data() {
        QTest::addColumn<int>("zooms");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("zoom 2") << 1 << QPointF(101.7, 50.2) << 50 << 25;
        QTest::newRow("zoom 1") << 0 << QPointF(279.9, 191.5) << 279 << 191;
        QTest::newRow("zoom 3") << 2 << QPointF(8.9, 3.0) << 2 << 1;
    }
    void mouse_in_emulated_pixels() {
        QFETCH(int, zooms);
        QFETCH(QPointF, point);
        QFETCH(int, x);
        QFETCH(int, y);
        for (int i = 0; i < zooms; i++)
            Trigger("Zoom in");
        // Built by hand because QTest's mouse functions take whole pixels, and the rows need
        // fractions.
        QMouseEvent press(QEvent::MouseButtonPress, point,
                          mainWindow->screenWidget->mapToGlobal(point), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(mainWindow->screenWidget, &press);
        QCOMPARE(m.game.mouseX.load(), x);
        QCOMPARE(m.game.mouseY.load(), y);
        QCOMPARE(m.game.mouseB.load(), 2); // secondary button
        // The last button argument is the set still held after the event; with none left, mouseB
        // must drop to 0.
        QMouseEvent release(QEvent::MouseButtonRelease, point,
                            mainWindow->screenWidget->mapToGlobal(point), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(mainWindow->screenWidget, &release);
        QCOMPARE(m.game.mouseB.load(), 0);
        // The window is shared, so the zoom goes back to 1 for the tests that follow.
        for (int i = 0; i < zooms; i++)
            Trigger("Zoom out");
    }

    void mouse_moves_outside_the_view_change_nothing() {
        // A move names no button of its own; the left button is in the held set, which is what
        // makes mouseB 1.
        QMouseEvent inside(QEvent::MouseMove, QPointF(10, 20), QPointF(10, 20), Qt::NoButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(mainWindow->screenWidget, &inside);
        QCOMPARE(m.game.mouseX.load(), 10);
        QCOMPARE(m.game.mouseB.load(), 1);
        // At zoom 1 the view is 280 by 192, so x = 500 lies to the right of it and y = -4 above
        // it. No button is held in this event, yet mouseB must stay 1: the whole event is passed
        // over, not just its position.
        QMouseEvent outside(QEvent::MouseMove, QPointF(500, -4), QPointF(500, -4), Qt::NoButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(mainWindow->screenWidget, &outside);
        QCOMPARE(m.game.mouseX.load(), 10);
        QCOMPARE(m.game.mouseY.load(), 20);
        QCOMPARE(m.game.mouseB.load(), 1);
    }

    // The signed axis is scaled by 1/32768, halved and moved up by 0.5: -32768 gives 0, 0 gives
    // 0.5, and 32767 gives about 0.99998.
    void joystick_axes_data() {
        QTest::addColumn<int>("axis");
        QTest::addColumn<float>("paddle");
        QTest::newRow("lowest") << -32768 << 0.0f;
        QTest::newRow("centre") << 0 << 0.5f;
        QTest::newRow("highest") << 32767 << 32767.0f / 32768 * 0.5f + 0.5f;
    }
    void joystick_axes() {
        QFETCH(int, axis);
        QFETCH(float, paddle);
        float value = AxisToPaddle(static_cast<int16_t>(axis));
        QCOMPARE(value, paddle);
        // The range is half open: even the highest axis value has to stay below 1.
        QVERIFY(value >= 0 && value < 1);
    }

    void paste_keys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("keys");
        QTest::newRow("lower case") << "print 2+2" << QByteArray("PRINT 2+2");
        // A carriage return with a newline counts as one line end, and either of them alone counts
        // as one too, so the text yields three.
        QTest::newRow("line ends") << "a\r\nb\nc\rd" << QByteArray("A\nB\nC\nD");
        QTest::newRow("tab kept") << "a\tb" << QByteArray("A\tB");
        // Characters beyond ASCII are dropped without a substitute, and so is the control
        // character 0x01; only the x remains.
        QTest::newRow("outside ASCII") << QString::fromUtf8("é€x\x01") << QByteArray("X");
    }
    void paste_keys() {
        QFETCH(QString, text);
        QFETCH(QByteArray, keys);
        QCOMPARE(QByteArray::fromStdString(PasteKeys(text)), keys);
    }

    void paste_of_a_long_text_loses_nothing() {
        QString text;
        // Forty numbered lines are far more than the latch holds, so the rest must wait in the
        // paste queue. Both %1 marks get the line number, which makes a lost or swapped line
        // visible.
        for (int line = 0; line < 40; line++)
            text += QString("%1 print \"line %1 of the pasted program\"\r\n").arg(line * 10);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(mainWindow->screenWidget, Qt::Key_V, Qt::AltModifier);
        // The program's side: reads each key and clears the strobe, slowly.
        std::string typed;
        QElapsedTimer timer;
        timer.start();
        // The queue can be empty while its last key is still in the latch, so both are checked.
        // The time limit ends a paste that has stalled, and the size comparison then fails.
        while ((PendingPasteKeys(m) > 0 || (Latched() & 0x80)) && timer.elapsed() < 20000) {
            QTest::qWait(2);
            ChangeMachine(m, [&typed](Machine& m) {
                // A round may find no new key in the latch yet; it is skipped, or the previous
                // key's code would be added twice.
                if (!(m.keyboard.KeyCode.load() & 0x80)) return;
                typed += static_cast<char>(m.keyboard.KeyCode.load() & 0x7F);
                ClearKeyStrobe(m);
            });
        }
        // PasteKeys writes line ends as newlines, whereas the latch delivers carriage returns, so
        // the expected text is converted before comparing.
        std::string expected = PasteKeys(text);
        for (char& c : expected)
            if (c == '\n') c = 0x0D; // Return
        QCOMPARE(typed.size(), expected.size());
        QCOMPARE(QByteArray::fromStdString(typed), QByteArray::fromStdString(expected));
    }

    void refresh_area_is_painted_at_the_zoom() {
        // The refresh stands still while the window is locked; the test plays its part.
        WindowLock lock;
        Trigger("Zoom in");
        Trigger("Zoom in"); // zoom 3
        QTest::qWait(50);
        // The bitmap holds palette indexes, so white has to be looked up before it can be drawn.
        uint8_t white = m.video.screenBitmap->Colors().IndexForColor({255, 255, 255, 255});
        m.video.screenBitmap->Lock();
        // The whole view is first painted white. The bitmap then turns black without a full
        // repaint, so whatever is still white on screen was not drawn again. Rectangles include
        // both corners: 0 to 279 is 280 pixels.
        m.video.screenBitmap->FillRect({0, 0, 279, 191}, white);
        m.video.screenBitmap->Unlock();
        mainWindow->screenWidget->repaint();
        // Black with a white square of 2 x 2 pixels at (1, 1); only (0, 0)-(3, 3) is shown again.
        m.video.screenBitmap->Lock();
        m.video.screenBitmap->FillRect({0, 0, 279, 191}, 0);
        m.video.screenBitmap->FillRect({1, 1, 2, 2}, white);
        m.video.screenBitmap->Unlock();
        // The same area twice, in emulated pixels and in view pixels. At zoom 3, pixels 0 to 3
        // cover 0 to 11, since (3 + 1) * 3 - 1 = 11.
        mainWindow->screenWidget->DrawScreen(*m.video.screenBitmap, {0, 0, 3, 3}, {0, 0, 11, 11});
        QTest::qWait(50);
        // Grabbed from the screen and not rendered anew, because rendering the widget would paint
        // all of it and hide what the partial refresh left alone.
        QImage shown = mainWindow->screen()->grabWindow(mainWindow->winId()).toImage();
        // The grab covers the whole main window, so view positions are shifted by the view's place
        // within it.
        QPoint origin = mainWindow->screenWidget->mapTo(mainWindow, QPoint(0, 0));
        auto at = [&](int x, int y) { return QColor(shown.pixel(origin + QPoint(x, y))); };
        // The square's pixels 1 and 2 cover 3 to 8 at zoom 3, so (3, 3) and (8, 8) are its
        // corners, while 2 and 9 fall just outside.
        QCOMPARE(at(3, 3), QColor(Qt::white));
        QCOMPARE(at(8, 8), QColor(Qt::white));
        QCOMPARE(at(2, 3), QColor(Qt::black));
        QCOMPARE(at(9, 9), QColor(Qt::black));
        QCOMPARE(at(11, 0), QColor(Qt::black));
        QCOMPARE(at(12, 12), QColor(Qt::white)); // outside the area: not repainted
        Trigger("Zoom out");
        Trigger("Zoom out");
    }

    // `zoom` is the zoom level and not the factor: -1 when the option is absent, 0 for factor 1.
    // In rows with an error only the message is compared, so their other columns have no effect.
    void command_line_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("drive1");
        QTest::addColumn<QStringList>("drive2");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("hardDisks"); // --hd1, --hd2
        QTest::newRow("images") << QStringList{"game.dsk", "side2.dsk"}
                                << QStringList{"game.dsk", "side2.dsk"} << QStringList{} << -1 << ""
                                << QStringList{"", ""};
        // The option takes just the one argument after it, so b.dsk goes to drive 1, and repeating
        // the option adds to drive 2's list.
        QTest::newRow("disk2") << QStringList{"--disk2", "a.nib", "b.dsk", "--disk2", "c.dsk"}
                               << QStringList{"b.dsk"} << QStringList{"a.nib", "c.dsk"} << -1 << ""
                               << QStringList{"", ""};
        // Levels 0 to 7 are the factors 1 to 8 and level 8 is factor 10. There is no level for 9,
        // which becomes 8 and so gives level 7.
        QTest::newRow("zoom 10") << QStringList{"--zoom", "10"} << QStringList{} << QStringList{}
                                 << 8 << "" << QStringList{"", ""};
        QTest::newRow("zoom 9 is 8") << QStringList{"--zoom", "9"} << QStringList{} << QStringList{}
                                     << 7 << "" << QStringList{"", ""};
        QTest::newRow("zoom 1") << QStringList{"--zoom", "1"} << QStringList{} << QStringList{} << 0
                                << "" << QStringList{"", ""};
        QTest::newRow("zoom 0") << QStringList{"--zoom", "0"} << QStringList{} << QStringList{} << 0
                                << "--zoom: not a factor from 1 to 10: '0'" << QStringList{"", ""};
        QTest::newRow("zoom word")
            << QStringList{"--zoom", "big"} << QStringList{} << QStringList{} << 0
            << "--zoom: not a factor from 1 to 10: 'big'" << QStringList{"", ""};
        QTest::newRow("missing value") << QStringList{"--disk2"} << QStringList{} << QStringList{}
                                       << 0 << "--disk2: missing value" << QStringList{"", ""};
        QTest::newRow("version") << QStringList{"--version"} << QStringList{} << QStringList{} << -1
                                 << "" << QStringList{"", ""};
        // The files are placed by the option's number and not by their order on the command line.
        QTest::newRow("hard disks")
            << QStringList{"--hd2", "b.hdv", "game.dsk", "--hd1", "a.po"} << QStringList{"game.dsk"}
            << QStringList{} << -1 << "" << QStringList{"a.po", "b.hdv"};
        QTest::newRow("hard disk without a file")
            << QStringList{"--hd1"} << QStringList{} << QStringList{} << 0 << "--hd1: missing value"
            << QStringList{"", ""};
        // The values of --slot and --ram must not be taken for disk images. What they choose is
        // checked in command_line_cards.
        QTest::newRow("cards and RAM")
            << QStringList{"--slot", "5=disk-ii", "game.dsk", "--slot", "6=", "--ram", "48"}
            << QStringList{"game.dsk"} << QStringList{} << -1 << "" << QStringList{"", ""};
        QTest::newRow("slot 8")
            << QStringList{"--slot", "8=disk-ii"} << QStringList{} << QStringList{} << 0
            << "--slot: not N=NAME with a slot N from 1 to 7 (the cards: disk-ii, hard-disk, "
               "mockingboard; nothing after = empties the slot): '8=disk-ii'"
            << QStringList{"", ""};
        QTest::newRow("no such card")
            << QStringList{"--slot", "5=floppy"} << QStringList{} << QStringList{} << 0
            << "--slot: no card is named \"floppy\" (the cards: disk-ii, hard-disk, "
               "mockingboard): '5=floppy'"
            << QStringList{"", ""};
        QTest::newRow("RAM 32") << QStringList{"--ram", "32"} << QStringList{} << QStringList{} << 0
                                << "--ram: not 48 (KiB, no language-card) or 64 (the "
                                   "language-card in slot 0): '32'"
                                << QStringList{"", ""};
        QTest::newRow("unknown") << QStringList{"--fast"} << QStringList{} << QStringList{} << 0
                                 << "unknown option: '--fast'" << QStringList{"", ""};
    }
    void command_line() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, drive1);
        QFETCH(QStringList, drive2);
        QFETCH(int, zoom);
        QFETCH(QString, error);
        QFETCH(QStringList, hardDisks);
        std::vector<std::string> args;
        for (const QString& a : arguments)
            args.push_back(a.toStdString());
        auto list = [](const std::vector<std::string>& v) {
            QStringList l;
            for (const auto& s : v)
                l << QString::fromStdString(s);
            return l;
        };
        // Both outcomes are checked: a bad command line that parses fails at the QVERIFY2, and a
        // good one that throws fails in the handler, where its message is compared with an empty
        // one.
        try {
            CommandLine line = ParseCommandLine(args);
            QVERIFY2(error.isEmpty(), "accepted a bad command line");
            QCOMPARE(list(line.drive1), drive1);
            QCOMPARE(list(line.drive2), drive2);
            QCOMPARE(line.zoom_level, zoom);
            QCOMPARE(line.version, arguments.contains("--version"));
            QCOMPARE((QStringList{QString::fromStdString(line.hard_disk[0]),
                                  QString::fromStdString(line.hard_disk[1])}),
                     hardDisks);
        } catch (const UsageError& failure) {
            QCOMPARE(QString::fromStdString(failure.message), error);
        }
    }
    // The choices of --slot and --ram, and the cards the usage names, from the card table.
    void command_line_cards() {
        // The same choices are made twice, through the command line and directly on RunChoices,
        // whose functions return an empty string when they accept a value.
        CommandLine line = ParseCommandLine({"--slot", "5=disk-ii", "--slot", "6=", "--ram", "48"});
        RunChoices expected;
        QCOMPARE(expected.ChooseSlot("5=disk-ii"), std::string());
        QCOMPARE(expected.ChooseSlot("6="), std::string());
        QCOMPARE(expected.ChooseRam("48"), std::string());
        // The choices are compared by their effect, each laid over the default machine.
        QVERIFY(line.cards.Over(DefaultDescription()) == expected.Over(DefaultDescription()));
        // With no options the choices must leave the default machine as it is.
        QCOMPARE(ParseCommandLine({}).cards.Over(DefaultDescription()) == DefaultDescription(),
                 true);
        std::string usage = CommandLineUsage();
        QVERIFY(usage.find("  --slot N=NAME ") != std::string::npos);
        QVERIFY(usage.find("  --ram KIB ") != std::string::npos);
        QVERIFY(usage.find(CardsHelp()) != std::string::npos);
    }
};

QTEST_MAIN(ShellInputTest)
#include "shell_input_test.moc"

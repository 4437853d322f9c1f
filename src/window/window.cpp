/*
 * Builds the emulator's main window and turns its menus, buttons and dropped files into changes to
 * one machine. The constructor runs in a fixed order: machine, menus, panels, window place,
 * emulation, pulse timer, with later steps using what earlier ones made. Commands added through
 * the menu and button helpers hold WindowLock, and ejecting, write-protecting, resetting and
 * stopping a tape go through ChangeMachine. The zoom follows the size of the view: a resize
 * reaches LayOutView, which picks the level and hands it to ShowZoom. Closing runs through
 * closeEvent to QuitRequested, which stops the timer and the emulation before the settings are
 * saved.
 */
#include "window/window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <iterator>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/disk_card.h"
#include "core/config/config.h"
#include "core/config/preferences.h"
#include "core/machine/bus.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/machine_life.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/platform/alert.h"
#include "core/platform/places.h"
#include "core/platform/png_file.h"
#include "core/platform/threads.h"
#include "core/platform/trace.h"
#include "core/sound/tape.h"
#include "core/video/composite.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"
#include "core/video/screen_schedule.h"
#include "window/app.h"
#include "window/config_window.h"
#include "window/cursor.h"
#include "window/debugger_window.h"
#include "window/dialog_loops.h"
#include "window/disk_panel.h"
#include "window/hard_disk_panel.h"
#include "window/help_menu.h"
#include "window/menu_bar_keys.h"
#include "window/paste.h"
#include "window/qt_bitmap.h"
#include "window/qt_file_panel.h"
#include "window/screenshot_name.h"
#include "window/status_line.h"
#include "window/tape_panel.h"
#include "window/view.h"
#include "window/window_geometry.h"

MainWindow* mainWindow = nullptr;

namespace {
// The height of one row of drive panels; PanelsHeight counts one or two of them.
constexpr int BoxHeight = 50;
constexpr int PulseMs = 100;
constexpr int QuitRetryMs = 10; // while a dismissed dialog's loop returns
} // namespace

// The pointer is taken once, so the destructor unlocks the same window that was locked even if
// mainWindow has changed meanwhile. Without a main window both ends do nothing. Locks nest on one
// thread: a menu command holds one while ZoomTo or ChooseDisks takes another, so Lock must let its
// holder in again.
WindowLock::WindowLock() : window_(mainWindow) {
    if (window_) window_->Lock();
}

WindowLock::~WindowLock() {
    if (window_) window_->Unlock();
}

MainWindow::MainWindow(Machine& m) : QMainWindow(nullptr), m(m) {
    // Set before anything else, so that a WindowLock taken while the window is being built already
    // finds it.
    mainWindow = this;
    setWindowTitle("Tarvelin");
    setAcceptDrops(true);

    status = new StatusLine(m, this); // first: the start-up notices go there
    setStatusBar(status);
    MachineStart start; // a missing firmware file is told of here, once; a refused one has had
                        // its alert
    StartMachine(m, start);
    if (start.firmware != platform::RomFile::Used)
        platform::ShowNotice(start.firmware_problem + ": the built-in firmware is running.");
    // The menus come before LayOut, which hands the hard disk eject items to hdLine, and both come
    // before PlaceAtStart, which measures the menu bar and the panels.
    BuildMenus();
    LayOut();
    PlaceAtStart();
    UpdateDriveItems();

    // The emulation starts only now, when the menus, the panels and the screen view exist.
    emulation = std::make_unique<Emulation>(m);
    emulation->SetSliceWork(RefreshIfDue);
    emulation->SetIdleWork(RefreshHeld, RefreshPeriodUs); // a paused screen still flashes
    emulation->Start();
    emulation->SetRunning(true);

    connect(&pulse_, &QTimer::timeout, this, [this] {
        screenWidget->Pulse();
        // With a pulse of 100 ms, 1000 / 100 = 10, so the status line is updated on each tenth
        // pulse, about once a second. Having no emulation counts as paused.
        if (++pulses_ % (1000 / PulseMs) == 0)
            status->Update(!emulation || !emulation->Running(), this->m.clock.FullSpeed.load(),
                           platform::real_time_clock_usecs());
    });
    pulse_.start(PulseMs);
}

// A window destroyed without having been closed still stops the emulation and saves its settings
// here; after a normal close quitDone_ is set and this is skipped. The tape is unhooked from
// tvTape before Qt deletes the child widgets, and clearing mainWindow turns later WindowLocks into
// no-ops.
MainWindow::~MainWindow() {
    if (!quitDone_) QuitRequested();
    ConnectTapeLook(m, nullptr);
    mainWindow = nullptr;
}

// The lock is a local, so it is held until the base class has finished the event. The handlers Qt
// calls from there, such as closeEvent, changeEvent and dropEvent, therefore run with it held.
bool MainWindow::event(QEvent* event) {
    WindowLock lock;
    return QMainWindow::event(event);
}

void MainWindow::BuildMenus() {
    mbMenu = new QMenuBar(this);
    mbMenu->setObjectName("Menu");
    LeaveAltToShortcuts(mbMenu); // the keys stay the emulated keyboard's
    // Makes one menu entry and ties it to its command. The key is an upper-case letter, a digit or
    // a sign, whose character code equals its Qt::Key value; 0 means no Alt shortcut.
    auto item = [this](QMenu* menu, const char* label, char key, std::function<void()> command) {
        QAction* action = menu->addAction(label);
        if (key) action->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(key)));
        addAction(action); // its key works with the menu bar hidden (full screen) too
        // Undoing Qt's toggle matters to commands that read the mark: SaveOrStopTape takes it as
        // the state before the click, and would do the opposite if it saw the toggled one.
        connect(action, &QAction::triggered, this, [action, command = std::move(command)] {
            // Qt has toggled a checkable item already; the command sets the mark itself.
            if (action->isCheckable()) action->setChecked(!action->isChecked());
            WindowLock lock;
            command();
        });
        return action;
    };
    auto checkable = [](QAction* action, bool marked) {
        action->setCheckable(true);
        action->setChecked(marked);
        return action;
    };

    QMenu* file = mbMenu->addMenu("File");
    miDisk1 = item(file, "Disk 1 (F5/F6)", '1', [this] { ChooseDisks(1); });
    miDisk2 = item(file, "Disk 2 (F7/F8)", '2', [this] { ChooseDisks(2); });
    // hdLine is still to be made by LayOut at this point. The command captures this and reads the
    // member when it is chosen, so the order does no harm; capturing hdLine by value would. Only
    // the first unit gets a key, Alt+H.
    for (int unit : {0, 1})
        item(file, qPrintable(QString("Hard disk %1...").arg(unit + 1)), unit == 0 ? 'H' : 0,
             [this, unit] { ChooseHardDisk(m, this, hdLine, unit); });
    mnRecent = file->addMenu("Open Recent");
    // Filled each time it is about to open, so code that changes recent_ need not touch the menu.
    connect(mnRecent, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    // Drives are numbered from 1 and the arrays from 0. The protect marks start clear;
    // UpdateDriveItems sets them from the drives.
    for (int drive : {1, 2}) {
        QString disk = QString(" Disk %1").arg(drive);
        miEject[drive - 1] =
            item(file, qPrintable("Eject" + disk), 0, [this, drive] { Eject(drive); });
        miProtect[drive - 1] = checkable(item(file, qPrintable("Write-protect" + disk), 0,
                                              [this, drive] { ToggleProtect(drive); }),
                                         false);
    }
    for (int unit : {0, 1})
        miEjectHd[unit] = item(file, qPrintable(QString("Eject Hard disk %1").arg(unit + 1)), 0,
                               [this, unit] { EjectHardDisk(m, hdLine, unit); });
    file->addSeparator();
    miLoadTape = item(file, "Load Tape", 'T', [this] { ChooseTape(); });
    miSaveTape = checkable(item(file, "Save Tape", 'S', [this] { SaveOrStopTape(); }), false);
    file->addSeparator();
    item(file, "Freeze state ...", 'F', [this] { Freeze(); });
    item(file, "Unfreeze state ...", 'U', [this] { Unfreeze(); });
    file->addSeparator();
    item(file, "Quit", 'Q', [this] { Quit(); });

    QMenu* control = mbMenu->addMenu("Control");
    item(control, "Reset", 'R', [this] { Reset(); });
    item(control, "Restart (power cycle)", 'I', [this] { PowerCycle(); });
    miPause = checkable(item(control, "Pause", 'P', [this] { TogglePause(); }), false);
    miFullSpeed = checkable(item(control, "Full speed", 'W', [this] { ToggleFullSpeed(); }), false);
    // The two items are made only when JoyPlug is set. UseMouse and UseJoystick test it again
    // before they touch them, so it must not become true after the menus are built.
    if (JoyPlug) {
        control->addSeparator();
        miMouse = checkable(item(control, "Mouse", 'M', [this] { UseMouse(); }), true);
        miJoystick = checkable(item(control, "Joystick", 'J', [this] { UseJoystick(); }), false);
    }

    QMenu* window = mbMenu->addMenu("Window");
    miZoomIn = item(window, "Zoom in", '+', [this] { ZoomIn(); });
    miZoomOut = item(window, "Zoom out", '-', [this] { ZoomOut(); });
    miZoomOut->setEnabled(false);
    // Made without an Alt key because setShortcuts replaces the whole list. Return and the
    // keypad's Enter are separate keys in Qt, so each has its own entry.
    miFullScreen = checkable(item(window, "Full screen", 0, [this] { ToggleFullScreen(); }), false);
    miFullScreen->setShortcuts({QKeySequence(Qt::Key_F11), QKeySequence(Qt::ALT | Qt::Key_Return),
                                QKeySequence(Qt::ALT | Qt::Key_Enter)});
    window->addSeparator();
    item(window, "Dump screen to Clipboard", 'D', [this] { DumpScreen(); });
    item(window, "Save Screenshot...", 'G', [this] { SaveScreenshot(); });
    item(window, "Paste", 'V', [this] { TypeText(m, QApplication::clipboard()->text()); });
    window->addSeparator();
    item(window, "Debugger...", 'B', [this] { ShowDebugger(); });

    QMenu* options = mbMenu->addMenu("Options");
    item(options, "Configuration...", 'C', [this] { ShowConfig(); });

    QMenu* help = mbMenu->addMenu("Help");
    // The text is read from the menu bar itself, so a shortcut added to a menu needs no second
    // list here.
    item(help, "Keyboard shortcuts...", 0, [this] {
        ShowHelp(shortcuts_, "Keyboard shortcuts", ShortcutLines(mbMenu).join("\n"), {});
    });
    item(help, "README...", 0, [this] {
        QString readme = ReadmePath();
        ShowHelp(readme_, "README",
                 readme.isEmpty() ? QString("The README is not installed with this program.")
                                  : "Every option, menu and file of the program is described "
                                    "in the README:\n" +
                                        readme,
                 readme);
    });
    help->addSeparator();
    item(help, "About...", 'A', [] { application->AboutRequested(); });
    // A menu closed (Escape included) gives the keyboard back to the screen, not to the menu
    // bar's keyboard navigation.
    for (QMenu* menu : {file, control, window, options, help})
        connect(menu, &QMenu::aboutToHide, this, [this] {
            // The zero timer waits until the closing menu's event is over. If the user has only
            // moved to the next menu, a popup is active by then and the focus is left alone.
            QTimer::singleShot(0, this, [this] {
                if (!QApplication::activePopupWidget() && screenWidget) screenWidget->setFocus();
            });
        });
    setMenuBar(mbMenu);
}

void MainWindow::LayOut() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    bxBackground = new QWidget(central);
    bxBackground->setObjectName("Background");
    bxBackground->setAutoFillBackground(true); // the panel background colour
    // The row starts one pixel down; PanelsHeight adds the same pixel, so the two must change
    // together.
    bxBackground->setGeometry(0, 1, ScreenWidth, BoxHeight);
    bxBackground->setCursor(Qt::PointingHandCursor);

    dvDisk1 = new DiskView(m, 1, QRect(0, 0, 80, 50), "Disk 1", bxBackground);
    dvDisk2 = new DiskView(m, 2, QRect(80, 0, 80, 50), "Disk 2", bxBackground);
    bxSlotFive = new QWidget(central);
    bxSlotFive->setObjectName("Slot 5");
    bxSlotFive->setAutoFillBackground(true);
    bxSlotFive->setGeometry(0, 1 + BoxHeight, ScreenWidth, BoxHeight);
    bxSlotFive->setCursor(Qt::PointingHandCursor);
    // Hidden until UpdateDrivePanels finds a second Disk II in slot 5.
    bxSlotFive->hide();
    dvFive1 = new DiskView(m, 1, QRect(0, 0, 80, 50), "Slot 5 Disk 1", bxSlotFive, 5);
    dvFive2 = new DiskView(m, 2, QRect(80, 0, 80, 50), "Slot 5 Disk 2", bxSlotFive, 5);
    // Right of the 280-pixel window: it shows once the window is wider.
    tvTape = new TapeView(m, QRect(290, 10, 41, 21), "Tape", bxBackground);
    ConnectTapeLook(m, tvTape);
    hdLine = new HardDiskLine(m, QRect(290, 32, 260, 16), bxBackground, miEjectHd);
    auto button = [this](const char* label, QRect frame, std::function<void()> command) {
        auto* b = new QPushButton(label, bxBackground);
        b->setGeometry(frame);
        b->setFocusPolicy(Qt::NoFocus); // the keys stay with the screen view
        connect(b, &QPushButton::clicked, this, [command = std::move(command)] {
            WindowLock lock;
            command();
        });
        return b;
    };
    btReset = button("Reset", QRect(160, 0, 60, 25), [this] { Reset(); });
    btInit = button("Restart", QRect(160, 25, 60, 25), [this] { PowerCycle(); });
    btInit->setToolTip("Restart: memory as at power-on, then Reset (Alt+I)");
    btConfig = button("Config...", QRect(220, 0, 60, 50), [this] { ShowConfig(); });
    // The four panels share these handlers. Each captures its own slot by value and the signal
    // brings the drive, so a click on slot 5's row acts on slot 5.
    for (DiskView* panel : {dvDisk1, dvDisk2, dvFive1, dvFive2}) {
        int slot = panel->Slot;
        connect(panel, &DiskView::ImagesWanted, this, [this, slot](int drive) {
            WindowLock lock;
            ChooseDisks(drive, slot);
        });
        connect(panel, &DiskView::ProtectWanted, this, [this, slot](int drive) {
            WindowLock lock;
            ToggleProtect(drive, slot);
        });
        connect(panel, &DiskView::EjectWanted, this, [this, slot](int drive) {
            WindowLock lock;
            Eject(drive, slot);
        });
    }

    screenWidget =
        new ScreenWidget(m, QRect(0, 1 + BoxHeight, ScreenWidth, ScreenHeight), "Screen", central);
    screenWidget->setCursor(MagnifiqueCursor());
    screenWidget->setFocus();
    central->installEventFilter(this); // its resizes lay out the view
}

// The space the window needs beyond the screen view. It tests isHidden, which for a child means
// hidden on purpose, and not isVisible, which is false for all children until the window is shown:
// PlaceAtStart needs the sizes before that.
QSize MainWindow::Around() const {
    int height = PanelsHeight();
    if (!mbMenu->isHidden()) height += mbMenu->sizeHint().height();
    if (!status->isHidden()) height += status->sizeHint().height();
    return {0, height};
}

// The largest level whose window, with its bars and the window manager's frame, fits the screen's
// free area. Without a screen it is 0, the smallest level.
int MainWindow::LargestZoomOnScreen() const {
    QScreen* shown = screen();
    if (!shown) return 0;
    QSize frame = frameGeometry().size() - geometry().size(); // none before the first show
    return ZoomLevelForArea(shown->availableGeometry().size() - frame, Around(),
                            devicePixelRatioF());
}

// Restores the saved frame when its centre lies on a present screen and it fits there; otherwise
// picks a size and centres the window.
void MainWindow::PlaceAtStart() {
    std::vector<std::string> problems;
    Preferences preferences = LoadPreferences(PreferencesPath(), &problems);
    WindowPlace place = ReadWindowPlace(preferences);
    recent_ = ReadRecentImages(preferences);
    for (const std::string& problem : problems)
        platform::ShowNotice("Window settings: " + problem + ".");
    qreal ratio = devicePixelRatioF();
    // The window cannot be made smaller than the picture at level 0 plus the bars.
    setMinimumSize(ViewSizeAtZoom(0, ratio) + Around());
    QScreen* kept =
        place.frame.isValid() ? QGuiApplication::screenAt(place.frame.center()) : nullptr;
    // boundedTo cuts each side to the free area, so equality means that both sides fit. On a free
    // area of 1280 x 720, a frame of 1000 x 700 stays as it is and is kept; one of 1000 x 800 is
    // cut to 1000 x 720 and is refused.
    if (kept &&
        place.frame.size().boundedTo(kept->availableGeometry().size()) == place.frame.size()) {
        setGeometry(place.frame);
        if (place.maximized) {
            // Without the cap LayOutView would enlarge the picture to fill the maximized window
            // instead of keeping the saved zoom.
            zoomCap_ = place.zoom_level;
            setWindowState(Qt::WindowMaximized);
        }
    } else {
        QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        // The first size aims at three quarters of the free area: the fallback of 1024 x 768 gives
        // 768 x 576 for the picture and the bars together.
        int level = ZoomLevelForArea(available.size() * 3 / 4, Around(), ratio);
        QRect frame(QPoint(), ViewSizeAtZoom(level, ratio) + Around());
        frame.moveCenter(available.center());
        setGeometry(frame);
        placedAtCentre_ = true;
    }
    LayOutView();
}

// The preferences are loaded afresh and only the window's place and the recent images are
// replaced, so the other settings in the file are kept.
void MainWindow::SavePlace() {
    std::string path = PreferencesPath();
    std::vector<std::string> problems;
    Preferences preferences = LoadPreferences(path, &problems);
    // normalGeometry is the frame the window returns to from maximized or full screen, so the next
    // start does not take the enlarged size for the normal one.
    WriteWindowPlace({normalGeometry(), m.video.ZoomLev.load(), isMaximized()}, preferences);
    WriteRecentImages(recent_, preferences);
    std::string error;
    // When the file could not be read without problems it is left as it is, since writing it back
    // could drop what was not understood.
    if (problems.empty() && !SavePreferences(path, preferences, &error))
        platform::ShowNotice("The window's place could not be saved in " + path + " (" + error +
                             ").");
}

// Lowers the wanted level to what the screen can show. The resize in ZoomTo leaves the top left
// corner in place, so a window that was centred at the start is centred again; a restored or
// maximized one is not moved.
void MainWindow::StartAtZoom(int level) {
    ZoomTo(std::min(level, LargestZoomOnScreen()));
    if (placedAtCentre_ && screen() && !(windowState() & Qt::WindowMaximized)) {
        QRect frame = geometry();
        frame.moveCenter(screen()->availableGeometry().center());
        setGeometry(frame);
    }
}

// Watching the central widget catches its size changes, whatever caused them. The event is passed
// on, not consumed.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) LayOutView();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        zoomCap_ = -1; // back to normal: the zoom follows the size
    QMainWindow::changeEvent(event);
}

// Gives the panels their rows and the screen view the rest, then derives the zoom from the view's
// size. zoomCap_ lowers the result when it is 0 or more: if level 3 fits and the cap is 1, level 1
// is shown; -1 means no cap.
void MainWindow::LayOutView() {
    QWidget* central = centralWidget();
    int top = PanelsHeight();
    bxBackground->resize(central->width(), BoxHeight);
    bxSlotFive->resize(central->width(), BoxHeight);
    screenWidget->setGeometry(0, top, central->width(), std::max(0, central->height() - top));
    int level = ZoomLevelFitting(screenWidget->size(), screenWidget->devicePixelRatioF());
    if (zoomCap_ >= 0) level = std::min(level, zoomCap_);
    // Even with the level unchanged the zoom items are refreshed, since the largest possible level
    // may have changed with the size.
    if (level != m.video.ZoomLev.load())
        ShowZoom(level);
    else
        UpdateZoomItems();
}

// Level indexes ZoomTab directly and must lie within it. ZoomTo clamps its level first; LayOutView
// passes what ZoomLevelFitting gave, perhaps lowered by the cap.
void MainWindow::ShowZoom(int level) {
    m.video.ZoomLev.store(level);
    m.video.ZoomScale.store(ZoomTab[level]);
    GraphicModeUpdate(m);
    screenWidget->update();
    UpdateZoomItems();
}

void MainWindow::UpdateZoomItems() {
    int level = m.video.ZoomLev.load();
    // A maximized or full screen window cannot grow, so the view as it stands sets the limit;
    // otherwise the window may grow as far as the screen allows.
    int largest = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)
                      ? ZoomLevelFitting(screenWidget->size(), screenWidget->devicePixelRatioF())
                      : LargestZoomOnScreen();
    miZoomIn->setEnabled(level < largest);
    miZoomOut->setEnabled(level > 0);
}

void MainWindow::ZoomTo(int level) {
    WindowLock lock;
    level = std::clamp(level, 0, static_cast<int>(std::size(ZoomTab)) - 1);
    // Here the window keeps its size, so the wish is kept as a cap and LayOutView applies it. A
    // level above what fits shows the largest that does.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        zoomCap_ = level;
        LayOutView();
        return;
    }
    // The level is stored before the resize, so the LayOutView that the resize brings about
    // redraws only if the new size fits another level.
    ShowZoom(level);
    resize(ViewSizeAtZoom(level, devicePixelRatioF()) + Around());
}

void MainWindow::ZoomIn() {
    // The item's enabled state is the limit, kept by UpdateZoomItems, so it also holds for a call
    // that does not come from the menu.
    if (miZoomIn->isEnabled()) ZoomTo(m.video.ZoomLev.load() + 1);
}

void MainWindow::ZoomOut() {
    if (miZoomOut->isEnabled()) ZoomTo(m.video.ZoomLev.load() - 1);
}

void MainWindow::ToggleFullScreen() {
    bool full = !isFullScreen();
    // Full screen shows the picture alone; the menus' keys still work.
    mbMenu->setHidden(full);
    bxBackground->setHidden(full);
    status->setHidden(full);
    // A cap chosen for the former state does not carry over: the picture fills the new size again.
    zoomCap_ = -1;
    if (full) {
        // Read before showFullScreen, which replaces the maximized state, so that leaving full
        // screen can bring it back.
        maximizedBeforeFullScreen_ = isMaximized();
        showFullScreen();
    } else if (maximizedBeforeFullScreen_) {
        showMaximized();
    } else {
        showNormal();
    }
    // Around depends on which bars are hidden, so the minimum is worked out again after they have
    // changed: in full screen it is the bare picture.
    setMinimumSize(ViewSizeAtZoom(0, devicePixelRatioF()) + Around());
    miFullScreen->setChecked(full);
    LayOutView();
}

QImage MainWindow::Frame() const {
    // The null image stands for no screen bitmap. DumpScreen then leaves the clipboard alone, and
    // WriteScreenshot reports an empty picture.
    if (!m.video.screenBitmap) return {};
    m.video.screenBitmap->Lock();
    QImage image = ScreenImage(m).convertToFormat(QImage::Format_RGB32);
    m.video.screenBitmap->Unlock();
    return image;
}

void MainWindow::DumpScreen() {
    QImage image = Frame();
    if (!image.isNull()) QApplication::clipboard()->setImage(image);
}

void MainWindow::SaveScreenshot() {
    if (!screenshotPanel_) {
        screenshotPanel_ = std::make_unique<platform::FilePanel>(
            [this](const std::string& directory, const std::string& name) {
                WriteScreenshot(directory + "/" + name);
            },
            [] {});
        screenshotPanel_->Dialog()->setNameFilters({"PNG pictures (*.png)"});
        screenshotPanel_->Dialog()->setDefaultSuffix("png");
    }
    const SDrive* drive = PanelDrive(m, 0, 1);
    // PlaylistIndex is used for the lookup only when it points into the playlist; otherwise the
    // suggestion is made without an image name.
    bool listed = drive && drive->HasDisk() && drive->PlaylistIndex >= 0 &&
                  drive->PlaylistIndex < static_cast<int32_t>(drive->Playlist.size());
    QFileDialog* dialog = screenshotPanel_->Dialog();
    // The panel is kept between uses, so the name is suggested anew on each showing, for the
    // directory the dialog is in now.
    dialog->selectFile(QString::fromStdString(
        SuggestedScreenshotName(listed ? drive->Playlist[drive->PlaylistIndex] : std::string(),
                                dialog->directory().absolutePath().toStdString())));
    screenshotPanel_->Show();
}

bool MainWindow::WriteScreenshot(const std::string& path) {
    // The frame as shown: 280 x 192 at the window's zoom, each emulated pixel a square (the
    // composite model's 560 dots two to a pixel).
    int zoom = m.video.ZoomScale.load();
    QImage frame = Frame();
    // At zoom 2 the result is 560 x 384: an ordinary 280-wide picture doubles both ways, while the
    // composite's 560 dots keep their width and only the rows double. At zoom 1 those 560 dots
    // shrink to 280, and smoothing blends neighbours where the fast way would drop every other
    // dot; at higher zooms the fast way keeps the edges hard.
    frame = frame.copy(0, 0, frame.width() >= SignalWidth ? SignalWidth : ScreenWidth, ScreenHeight)
                .scaled(QSize(ScreenWidth, ScreenHeight) * zoom, Qt::IgnoreAspectRatio,
                        zoom == 1 ? Qt::SmoothTransformation : Qt::FastTransformation);
    frame = frame.convertToFormat(QImage::Format_RGB32); // rows of 0xffRRGGBB, none padded
    std::string error =
        frame.isNull() ? "empty picture"
                       : platform::WritePng(reinterpret_cast<const uint32_t*>(frame.constBits()),
                                            frame.width(), frame.height(), path);
    if (error.empty()) return true;
    platform::ShowAlert("Screenshot",
                        "The screenshot could not be saved in " + path + " (" + error + ").", "OK");
    return false;
}

// Starts the machine and clears the pause mark together, so the two agree. Also used when a file
// panel is cancelled and after Reset and PowerCycle.
void MainWindow::Resume() {
    if (emulation) emulation->SetRunning(true);
    miPause->setChecked(false);
}

void MainWindow::ImagesLoaded(int drive, const std::vector<std::string>& paths) {
    // Added from last to first, so that of A, B and C the first path, A, is the latest added.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path)
        AddRecentImage(recent_, {drive, *path});
    UpdateDriveItems();
}

void MainWindow::FillRecentMenu() {
    mnRecent->clear();
    std::vector<std::string> labels = RecentImageLabels(recent_);
    for (size_t i = 0; i < recent_.size(); i++) {
        const RecentImage& image = recent_[i];
        // Qt takes a single & in a label as the mark of a shortcut letter, so it is doubled: R&D
        // becomes R&&D and is shown as R&D.
        QAction* entry = mnRecent->addAction(QString::fromStdString(labels[i]).replace('&', "&&"));
        entry->setToolTip(QString::fromStdString(image.path));
        // The entry is captured by value: choosing it can change recent_, which would leave a
        // reference dangling.
        connect(entry, &QAction::triggered, this,
                [image] { application->DisksChosen(image.drive, {image.path}); });
    }
    if (recent_.empty()) mnRecent->addAction("No recent images")->setEnabled(false);
}

// Covers the drives of the first row. A drive with an empty bay but a playlist can still be
// ejected, as that also clears the list; a missing drive turns both items off.
void MainWindow::UpdateDriveItems() {
    for (int drive : {1, 2}) {
        const SDrive* d = PanelDrive(m, 0, drive);
        miEject[drive - 1]->setEnabled(d && (d->HasDisk() || !d->Playlist.empty()));
        miProtect[drive - 1]->setChecked(d && d->ProtectSwitch);
    }
}

void MainWindow::Eject(int drive, int slot) {
    SDrive* d = PanelDrive(m, slot, drive);
    // Written back first when changed; a failed write-back has its own alert.
    if (d) ChangeMachine(m, [d](Machine& m) { d->FreePlaylist(m); });
    PanelOf(slot, drive)->SetupAll();
    UpdateDriveItems();
}

// The new state is read from the drive and not from the menu's mark, so the menu and the panel's
// own request work alike, for slot 5 too.
void MainWindow::ToggleProtect(int drive, int slot) {
    SDrive* d = PanelDrive(m, slot, drive);
    if (!d) return;
    bool on = !d->ProtectSwitch;
    ChangeMachine(m, [d, on](Machine&) { d->SetProtectSwitch(on); });
    PanelOf(slot, drive)->SetupAll();
    UpdateDriveItems();
}

// Any slot other than 5 means the first row.
DiskView* MainWindow::PanelOf(int slot, int drive) const {
    if (slot == 5) return drive == 1 ? dvFive1 : dvFive2;
    return drive == 1 ? dvDisk1 : dvDisk2;
}

void MainWindow::SetUpDrivePanels() {
    for (DiskView* panel : {dvDisk1, dvDisk2, dvFive1, dvFive2})
        panel->SetupAll();
}

// With rows of 50 this is 0 when the panels are hidden, 51 with one row and 101 with slot 5's row
// as well.
int MainWindow::PanelsHeight() const {
    if (bxBackground->isHidden()) return 0;
    return 1 + BoxHeight + (bxSlotFive->isHidden() ? 0 : BoxHeight);
}

void MainWindow::UpdateDrivePanels() {
    // The first row shows the Disk II of slot 6, else the first one: slot 5's row, another.
    bool five = DiskIIInSlot(m, 5) && MainDiskIISlot(m) != 5 && !bxBackground->isHidden();
    // True when the row's state is not the wanted one: wanted but hidden, or shown but not wanted.
    // Only then is the layout done again, since PanelsHeight has changed. In full screen the
    // hidden background makes five false, which hides this row too.
    if (five == bxSlotFive->isHidden()) {
        bxSlotFive->setVisible(five);
        dvFive1->SetupAll();
        dvFive2->SetupAll();
        LayOutView();
    }
    UpdateDiskPanels(m, dvDisk1, dvDisk2);
    if (five) UpdateDiskPanels(m, dvFive1, dvFive2);
}

void MainWindow::EnableDrives(bool enabled) {
    for (DiskView* panel : {dvDisk1, dvDisk2, dvFive1, dvFive2})
        panel->SetEnabled(enabled);
    miDisk1->setEnabled(enabled);
    miDisk2->setEnabled(enabled);
}

void MainWindow::ChooseDisks(int drive, int slot) {
    WindowLock lock;
    platform::Trace(drive == 1 ? "Disk 1\n" : "Disk 2\n");
    // One panel serves all the drives and is made once, so its callback reads diskDrive_ and
    // diskSlot_ at the time of the choice; captured values would stay those of the first call.
    if (!fpDisk) {
        fpDisk = new platform::FilePanel(
            true,
            [this](const std::vector<std::string>& paths) {
                application->DisksChosen(diskDrive_, paths, diskSlot_);
            },
            [this] {
                WindowLock lock;
                EnableDrives(true);
            });
        fpDisk->Dialog()->setNameFilters({"Disk images (*.dsk *.do *.po *.nib *.woz *.2mg *.d13 "
                                          "*.DSK *.DO *.PO *.NIB *.WOZ *.2MG *.D13)",
                                          "All files (*)"});
    }
    // Set before the panel is shown. The drives are disabled meanwhile, so no second request can
    // change the target while the panel is open; a cancel enables them again.
    diskDrive_ = drive;
    diskSlot_ = slot;
    EnableDrives(false);
    fpDisk->Show();
}

namespace {
// The tape, freeze and unfreeze panels: made when first shown; a cancel lets the machine run
// again (the freeze and unfreeze commands paused it).
platform::FilePanel::Cancelled Resumer(MainWindow* window) {
    return [window] {
        WindowLock lock;
        window->Resume();
    };
}

// The panel comes as a reference to the member pointer, which the first call fills. Later calls
// reuse the panel and ignore their chosen argument, so each pointer must belong to one purpose.
void ShowOpenPanel(platform::FilePanel*& panel, MainWindow* window,
                   std::function<void(const std::string& path)> chosen) {
    if (!panel)
        panel = new platform::FilePanel(
            false,
            [chosen = std::move(chosen)](const std::vector<std::string>& paths) {
                // This takes the first path, so the panel must not report an empty choice.
                chosen(paths.front());
            },
            Resumer(window));
    panel->Show();
}

// As with ShowOpenPanel, the callback of the first call stays for good.
void ShowSavePanel(platform::FilePanel*& panel, MainWindow* window,
                   platform::FilePanel::Saved chosen) {
    if (!panel) panel = new platform::FilePanel(std::move(chosen), Resumer(window));
    panel->Show();
}
} // namespace

void MainWindow::ChooseTape() {
    ShowOpenPanel(fpTapeLoad, this, [](const std::string& path) { application->TapeChosen(path); });
}

void MainWindow::SaveOrStopTape() {
    // The mark means that a recording is running. Choosing the item to start one only opens the
    // panel and leaves the mark clear, as the user may still cancel.
    if (miSaveTape->isChecked()) {
        miSaveTape->setChecked(false);
        ChangeMachine(m, StopSaveTape);
    } else {
        ShowSavePanel(fpTapeSave, this, [](const std::string& directory, const std::string& name) {
            application->RecordingChosen(directory, name);
        });
    }
}

// Paused before the panel opens, so that the machine does not run on while a name is being chosen.
void MainWindow::Freeze() {
    emulation->SetRunning(false);
    ShowSavePanel(fpFreeze, this, [](const std::string& directory, const std::string& name) {
        application->FreezeChosen(directory, name);
    });
}

void MainWindow::Unfreeze() {
    emulation->SetRunning(false);
    ShowOpenPanel(fpRestore, this,
                  [](const std::string& path) { application->UnfreezeChosen(path); });
}

void MainWindow::Reset() {
    platform::Trace("Reset\n");
    ChangeMachine(m, ResetMachine);
    // A paused machine starts running again after a reset; PowerCycle does the same.
    Resume();
}

void MainWindow::PowerCycle() {
    // Memory as at power-on, the cycle count from zero, then the Reset key.
    platform::Trace("Power cycle\n");
    ChangeMachine(m, [](Machine& m) {
        InitMem(m);
        InitCPU(m);
    });
    Resume();
}

void MainWindow::TogglePause() {
    // Asks the emulation itself and not the menu's mark: Freeze and Unfreeze also stop it, without
    // setting the mark.
    if (emulation->Running()) {
        miPause->setChecked(true);
        emulation->SetRunning(false);
    } else {
        Resume();
    }
}

void MainWindow::ToggleFullSpeed() {
    bool on = !m.clock.FullSpeed.load();
    m.clock.FullSpeed.store(on); // read at each slice end
    miFullSpeed->setChecked(on);
}

void MainWindow::UseMouse() {
    // Mode 0 is set even without a joystick; only the menu marks need JoyPlug. UseJoystick does
    // nothing at all without one.
    m.game.JoyMode.store(0);
    if (JoyPlug) {
        miMouse->setChecked(true);
        miJoystick->setChecked(false);
    }
}

void MainWindow::UseJoystick() {
    if (!JoyPlug) return;
    m.game.JoyMode.store(1);
    miJoystick->setChecked(true);
    miMouse->setChecked(false);
}

void MainWindow::ShowConfig() {
    platform::Trace("Config\n");
    // At most one configuration window: a second request brings the open one to the front.
    if (winConfig) {
        winConfig->raise();
        winConfig->activateWindow();
    } else {
        winConfig = new ConfigWindow(m);
        PlaceBeside(winConfig);
        winConfig->show();
    }
}

void MainWindow::PlaceBeside(QWidget* window) const {
    // Its frame as large as the main window's (the same window manager draws both); a window of
    // a fixed size without a layout has no size hint.
    QSize size = window->sizeHint().expandedTo(window->minimumSize()) +
                 (frameGeometry().size() - geometry().size());
    // Without a screen the area is just the window's own size at the origin.
    QRect area = screen() ? screen()->availableGeometry() : QRect(QPoint(), size);
    window->move(PlaceBesideFrame(frameGeometry(), size, area));
}

// The window is made on the first call or after it has been destroyed, when the QPointer reads
// null. While it exists, the title, text and file passed in are not used.
void MainWindow::ShowHelp(QPointer<HelpWindow>& shown, const QString& title, const QString& text,
                          const QString& file) {
    if (!shown) {
        shown = new HelpWindow(title, text, file, this);
        PlaceBeside(shown);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void MainWindow::ShowDebugger() {
    if (!debugger_) {
        debugger_ = new DebuggerWindow(m, *emulation, this);
        // Closing deletes the window, so debugger_ must turn null by itself, as a QPointer does,
        // for the next call to make a new one. The window holds a reference to the emulation,
        // which must outlive it.
        debugger_->setAttribute(Qt::WA_DeleteOnClose);
        PlaceBeside(debugger_);
    }
    debugger_->show();
    debugger_->raise();
    debugger_->activateWindow();
}

void MainWindow::Quit() {
    WindowLock lock;
    close();
}

// The order matters. The timer stops first, as its pulse uses the emulation; the debugger goes
// before the emulation it refers to; the settings are saved last, when the machine no longer runs.
bool MainWindow::QuitRequested() {
    pulse_.stop();
    delete debugger_;  // it talks to the emulation thread
    emulation.reset(); // ends between two slices
    DeletePanel(fpDisk);
    // Queued, so the application quits only once control is back in the event loop, after the
    // saving below.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    SaveConfig(m);
    SavePlace();
    WriteDisplayPreferences(m);
    // Keeps closeEvent and the destructor from doing all this a second time.
    quitDone_ = true;
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!quitDone_ && InDialogLoop()) {
        // A dialog's code goes on with its window once the dialog has returned: the dialogs
        // are dismissed, and the window closes from the main loop.
        event->ignore();
        DismissDialogs();
        // Quit closes the window again and so comes back here. If a dialog's loop is still running
        // after 10 ms, the same round is repeated until none is left.
        QTimer::singleShot(QuitRetryMs, this, [this] { Quit(); });
        return;
    }
    if (!quitDone_) QuitRequested();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> dropped;
    // dragEnterEvent accepts any addresses, so those that are not local files are sorted out here.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) dropped.push_back(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    // Into drive 1, or the drive of slot 5 whose panel the files were dropped on.
    int slot = 0, drive = 1;
    // A hidden panel still has a rectangle that could cover the point, hence the test for
    // visibility. The point is turned into the panel's own coordinates: a drop 100 pixels from the
    // left on slot 5's row is 20 pixels into the second panel, which starts at 80, so it goes to
    // drive 2.
    for (DiskView* panel : {dvFive1, dvFive2})
        if (panel->isVisible() &&
            panel->rect().contains(panel->mapFrom(this, event->position().toPoint()))) {
            slot = panel->Slot;
            drive = panel->Drive;
        }
    if (dropped.empty()) // only addresses that are not files here: nothing to load
        platform::ShowNotice(NoImageNotice(drive, 0));
    else
        application->PostDisks(drive, std::move(dropped), slot);
}

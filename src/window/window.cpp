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
#include <QUrl>

#include "core/config/config.h"
#include "core/machine/bus.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/machine_life.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/platform/alert.h"
#include "core/platform/threads.h"
#include "core/platform/trace.h"
#include "core/sound/tape.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"
#include "core/video/screen_schedule.h"
#include "window/app.h"
#include "window/config_window.h"
#include "window/cursor.h"
#include "window/disk_panel.h"
#include "window/hard_disk_panel.h"
#include "window/paste.h"
#include "window/qt_bitmap.h"
#include "window/qt_file_panel.h"
#include "window/status_line.h"
#include "window/tape_panel.h"
#include "window/view.h"

VoskWindow* winVosk = nullptr;
const QRect reFrame(QPoint(100, 100), QPoint(380, 292));

namespace {
constexpr int BoxHeight = 50;
constexpr int PulseMs = 100;
} // namespace

WindowLock::WindowLock() : window_(winVosk) {
    if (window_) window_->Lock();
}

WindowLock::~WindowLock() {
    if (window_) window_->Unlock();
}

VoskWindow::VoskWindow(Machine& m) : QMainWindow(nullptr), m(m) {
    winVosk = this;
    setWindowTitle("Tarvelin");
    move(reFrame.topLeft());
    setAcceptDrops(true);

    status = new StatusLine(m, this); // first: the start-up notices go there
    setStatusBar(status);
    MachineStart start; // a firmware file that was not used has had its alert
    StartMachine(m, start);
    BuildMenus();
    LayOut();

    emulation = std::make_unique<Emulation>(m);
    emulation->SetSliceWork(RefreshIfDue);
    emulation->SetIdleWork(RefreshHeld, RefreshPeriodUs); // a paused screen still flashes
    emulation->Start();
    emulation->SetRunning(true);

    connect(&pulse_, &QTimer::timeout, this, [this] {
        vEcran->Pulse();
        if (++pulses_ % (1000 / PulseMs) == 0)
            status->Update(!emulation || !emulation->Running(), this->m.clock.FullSpeed.load(),
                           platform::real_time_clock_usecs());
    });
    pulse_.start(PulseMs);
}

VoskWindow::~VoskWindow() {
    if (!quitDone_) QuitRequested();
    ConnectTapeLook(m, nullptr);
    winVosk = nullptr;
}

bool VoskWindow::event(QEvent* event) {
    WindowLock lock;
    return QMainWindow::event(event);
}

void VoskWindow::BuildMenus() {
    mbMenu = new QMenuBar(this);
    mbMenu->setObjectName("Menu");
    auto item = [this](QMenu* menu, const char* label, char key, std::function<void()> command) {
        QAction* action = menu->addAction(label);
        action->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(key)));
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
    item(file, "Hard disk...", 'H', [this] { ChooseHardDisk(m, this, hdLine); });
    file->addSeparator();
    miLoadTape = item(file, "Load Tape", 'T', [this] { ChooseTape(); });
    miSaveTape = checkable(item(file, "Save Tape", 'S', [this] { SaveOrStopTape(); }), false);
    file->addSeparator();
    item(file, "Freeze state ...", 'F', [this] { Freeze(); });
    item(file, "Unfreeze state ...", 'U', [this] { Unfreeze(); });
    file->addSeparator();
    item(file, "About...", 'A', [] { appVosk->AboutRequested(); });
    item(file, "Quit", 'Q', [this] { Quit(); });

    QMenu* control = mbMenu->addMenu("Control");
    item(control, "Reset", 'R', [this] { Reset(); });
    item(control, "Init", 'I', [this] { Init(); });
    miPause = checkable(item(control, "Pause", 'P', [this] { TogglePause(); }), false);
    miFullSpeed = checkable(item(control, "Full speed", 'W', [this] { ToggleFullSpeed(); }), false);
    if (JoyPlug) {
        control->addSeparator();
        miMouse = checkable(item(control, "Mouse", 'M', [this] { UseMouse(); }), true);
        miJoystick = checkable(item(control, "Joystick", 'J', [this] { UseJoystick(); }), false);
    }

    QMenu* window = mbMenu->addMenu("Window");
    miZoomIn = item(window, "Zoom in", '+', [this] { ZoomIn(); });
    miZoomOut = item(window, "Zoom out", '-', [this] { ZoomOut(); });
    miZoomOut->setEnabled(false);
    window->addSeparator();
    item(window, "Dump screen to Clipboard", 'D', [this] { DumpScreen(); });
    item(window, "Save Screenshot...", 'G', [this] { SaveScreenshot(); });
    item(window, "Paste", 'V', [this] { TypeText(m, QApplication::clipboard()->text()); });

    QMenu* options = mbMenu->addMenu("Options");
    item(options, "Configuration...", 'C', [this] { ShowConfig(); });
    // A menu closed (Escape included) gives the keyboard back to the screen, not to the menu
    // bar's keyboard navigation.
    for (QMenu* menu : {file, control, window, options})
        connect(menu, &QMenu::aboutToHide, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (!QApplication::activePopupWidget() && vEcran) vEcran->setFocus();
            });
        });
    setMenuBar(mbMenu);
}

void VoskWindow::LayOut() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    bxSubstrat = new QWidget(central);
    bxSubstrat->setObjectName("Substrat");
    bxSubstrat->setAutoFillBackground(true); // the panel background colour
    bxSubstrat->setGeometry(0, 1, ScreenWidth, BoxHeight);
    bxSubstrat->setCursor(Qt::PointingHandCursor);

    dvDisk1 = new DiskView(m, 1, QRect(0, 0, 80, 50), "Disk 1", bxSubstrat);
    dvDisk2 = new DiskView(m, 2, QRect(80, 0, 80, 50), "Disk 2", bxSubstrat);
    // Right of the 280-pixel window: it shows once the window is wider.
    tvTape = new TapeView(m, QRect(290, 10, 41, 21), "Tape", bxSubstrat);
    ConnectTapeLook(m, tvTape);
    hdLine = new HardDiskLine(m, QRect(290, 32, 260, 16), bxSubstrat);
    auto button = [this](const char* label, QRect frame, std::function<void()> command) {
        auto* b = new QPushButton(label, bxSubstrat);
        b->setGeometry(frame);
        b->setFocusPolicy(Qt::NoFocus); // the keys stay with the screen view
        connect(b, &QPushButton::clicked, this, [command = std::move(command)] {
            WindowLock lock;
            command();
        });
        return b;
    };
    btReset = button("Reset", QRect(160, 0, 60, 25), [this] { Reset(); });
    btInit = button("Init", QRect(160, 25, 60, 25), [this] { Init(); });
    btConfig = button("Config...", QRect(220, 0, 60, 50), [this] { ShowConfig(); });
    for (DiskView* panel : {dvDisk1, dvDisk2})
        connect(panel, &DiskView::ImagesWanted, this, [this](int drive) {
            WindowLock lock;
            ChooseDisks(drive);
        });

    vEcran = new VoskView(m, QRect(0, 1 + BoxHeight, ScreenWidth, ScreenHeight), "Ecran", central);
    vEcran->setCursor(MagnifiqueCursor());
    ApplyZoom(true);
    vEcran->setFocus();
}

void VoskWindow::ApplyZoom(bool resize_box) {
    WindowLock lock;
    m.video.ZoomScale.store(ZoomTab[m.video.ZoomLev.load()]);
    int scale = vEcran->DevicePixelScale();
    qreal ratio = vEcran->devicePixelRatioF();
    int width = static_cast<int>(std::ceil(ScreenWidth * scale / ratio));
    int height = static_cast<int>(std::ceil(ScreenHeight * scale / ratio));
    int menu = mbMenu->sizeHint().height();
    setFixedSize(width, menu + 1 + BoxHeight + height + status->sizeHint().height());
    if (resize_box) {
        bxSubstrat->resize(width, BoxHeight);
        bxSubstrat->update();
    }
    vEcran->setGeometry(0, 1 + BoxHeight, width, height);
    GraphicModeUpdate(m);
    vEcran->update();
}

void VoskWindow::ZoomIn() {
    if (m.video.ZoomLev.load() > 7) return;
    if (m.video.ZoomLev.fetch_add(1) + 1 == 8) miZoomIn->setEnabled(false);
    miZoomOut->setEnabled(true);
    ApplyZoom(true);
}

void VoskWindow::ZoomOut() {
    if (m.video.ZoomLev.load() <= 0) return;
    if (m.video.ZoomLev.fetch_sub(1) - 1 == 0) miZoomOut->setEnabled(false);
    miZoomIn->setEnabled(true);
    ApplyZoom(false);
}

QImage VoskWindow::Frame() const {
    if (!m.video.bbEcran) return {};
    m.video.bbEcran->Lock();
    QImage image = platform::ImageOfBitmap(*m.video.bbEcran).convertToFormat(QImage::Format_RGB32);
    m.video.bbEcran->Unlock();
    return image;
}

void VoskWindow::DumpScreen() {
    QImage image = Frame();
    if (!image.isNull()) QApplication::clipboard()->setImage(image);
}

void VoskWindow::SaveScreenshot() {
    if (!screenshotPanel_) {
        screenshotPanel_ = std::make_unique<platform::FilePanel>(
            [this](const std::string& directory, const std::string& name) {
                WriteScreenshot(directory + "/" + name);
            },
            [] {});
        screenshotPanel_->Dialog()->setNameFilters({"PNG pictures (*.png)"});
        screenshotPanel_->Dialog()->setDefaultSuffix("png");
    }
    screenshotPanel_->Show();
}

bool VoskWindow::WriteScreenshot(const std::string& path) {
    // The frame as shown: 280 x 192 at the window's zoom, each emulated pixel a square.
    int zoom = m.video.ZoomScale.load();
    QImage frame = Frame().copy(0, 0, ScreenWidth, ScreenHeight);
    frame = frame.scaled(frame.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!frame.isNull() && frame.save(QString::fromStdString(path), "PNG")) return true;
    platform::ShowAlert("Screenshot", "The screenshot could not be saved in " + path + ".",
                        "Too bad");
    return false;
}

void VoskWindow::Resume() {
    if (emulation) emulation->SetRunning(true);
    miPause->setChecked(false);
}

void VoskWindow::EnableDrives(bool enabled) {
    dvDisk1->SetEnabled(enabled);
    dvDisk2->SetEnabled(enabled);
    miDisk1->setEnabled(enabled);
    miDisk2->setEnabled(enabled);
}

void VoskWindow::ChooseDisks(int drive) {
    WindowLock lock;
    platform::Trace(drive == 1 ? "Disk 1\n" : "Disk 2\n");
    if (!fpDisk) {
        fpDisk = new platform::FilePanel(
            true,
            [this](const std::vector<std::string>& paths) {
                appVosk->DisksChosen(diskDrive_, paths);
            },
            [this] {
                WindowLock lock;
                EnableDrives(true);
            });
        fpDisk->Dialog()->setNameFilters(
            {"Disk images (*.dsk *.do *.po *.nib *.woz *.2mg *.DSK *.DO *.PO *.NIB *.WOZ *.2MG)",
             "All files (*)"});
    }
    diskDrive_ = drive;
    EnableDrives(false);
    fpDisk->Show();
}

namespace {
// The tape, freeze and unfreeze panels: made when first shown; a cancel lets the machine run
// again (the freeze and unfreeze commands paused it).
platform::FilePanel::Cancelled Resumer(VoskWindow* window) {
    return [window] {
        WindowLock lock;
        window->Resume();
    };
}

void ShowOpenPanel(platform::FilePanel*& panel, VoskWindow* window,
                   std::function<void(const std::string& path)> chosen) {
    if (!panel)
        panel = new platform::FilePanel(
            false,
            [chosen = std::move(chosen)](const std::vector<std::string>& paths) {
                chosen(paths.front());
            },
            Resumer(window));
    panel->Show();
}

void ShowSavePanel(platform::FilePanel*& panel, VoskWindow* window,
                   platform::FilePanel::Saved chosen) {
    if (!panel) panel = new platform::FilePanel(std::move(chosen), Resumer(window));
    panel->Show();
}
} // namespace

void VoskWindow::ChooseTape() {
    ShowOpenPanel(fpTapeLoad, this, [](const std::string& path) { appVosk->TapeChosen(path); });
}

void VoskWindow::SaveOrStopTape() {
    if (miSaveTape->isChecked()) {
        miSaveTape->setChecked(false);
        ChangeMachine(m, StopSaveTape);
    } else {
        ShowSavePanel(fpTapeSave, this, [](const std::string& directory, const std::string& name) {
            appVosk->RecordingChosen(directory, name);
        });
    }
}

void VoskWindow::Freeze() {
    emulation->SetRunning(false);
    ShowSavePanel(fpGel, this, [](const std::string& directory, const std::string& name) {
        appVosk->FreezeChosen(directory, name);
    });
}

void VoskWindow::Unfreeze() {
    emulation->SetRunning(false);
    ShowOpenPanel(fpDegel, this, [](const std::string& path) { appVosk->UnfreezeChosen(path); });
}

void VoskWindow::Reset() {
    platform::Trace("RESET !\n");
    ChangeMachine(m, ResetMachine);
    Resume();
}

void VoskWindow::Init() {
    platform::Trace("INIT !\n");
    ChangeMachine(m, [](Machine& m) {
        InitMem(m);
        InitCPU(m);
    });
    Resume();
}

void VoskWindow::TogglePause() {
    if (emulation->Running()) {
        miPause->setChecked(true);
        emulation->SetRunning(false);
    } else {
        Resume();
    }
}

void VoskWindow::ToggleFullSpeed() {
    bool on = !m.clock.FullSpeed.load();
    m.clock.FullSpeed.store(on); // read at each slice end
    miFullSpeed->setChecked(on);
}

void VoskWindow::UseMouse() {
    m.game.JoyMode.store(0);
    if (JoyPlug) {
        miMouse->setChecked(true);
        miJoystick->setChecked(false);
    }
}

void VoskWindow::UseJoystick() {
    if (!JoyPlug) return;
    m.game.JoyMode.store(1);
    miJoystick->setChecked(true);
    miMouse->setChecked(false);
}

void VoskWindow::ShowConfig() {
    platform::Trace("Config\n");
    if (winConfig) {
        winConfig->raise();
        winConfig->activateWindow();
    } else {
        winConfig = new ConfigWindow(m);
        winConfig->show();
    }
}

void VoskWindow::Quit() {
    WindowLock lock;
    close();
}

bool VoskWindow::QuitRequested() {
    pulse_.stop();
    emulation.reset(); // ends between two slices
    DeletePanel(fpDisk);
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    SaveConfig(m);
    quitDone_ = true;
    return true;
}

void VoskWindow::closeEvent(QCloseEvent* event) {
    if (!quitDone_) QuitRequested();
    event->accept();
}

void VoskWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void VoskWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> dropped;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) dropped.push_back(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    appVosk->PostDisks(1, std::move(dropped)); // into drive 1
}

#include "window/window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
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
#include "core/platform/trace.h"
#include "core/sound/tape.h"
#include "core/video/display_tables.h"
#include "core/video/graphic.h"
#include "core/video/screen_schedule.h"
#include "window/app.h"
#include "window/codes.h"
#include "window/config_window.h"
#include "window/cursor.h"
#include "window/disk_panel.h"
#include "window/paste.h"
#include "window/qt_bitmap.h"
#include "window/qt_file_panel.h"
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

    MachineStart start; // a firmware file that was not used has had its alert
    StartMachine(m, start);
    BuildMenus();
    LayOut();

    emulation = std::make_unique<Emulation>(m);
    emulation->SetSliceWork(RefreshIfDue);
    emulation->SetIdleWork(RefreshHeld, RefreshPeriodUs); // a paused screen still flashes
    emulation->Start();
    emulation->SetRunning(true);

    connect(&pulse_, &QTimer::timeout, this, [this] { vEcran->Pulse(); });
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
    auto item = [this](QMenu* menu, const char* label, char key, uint32_t code) {
        QAction* action = menu->addAction(label);
        action->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(key)));
        connect(action, &QAction::triggered, this, [this, action, code] {
            // Qt has toggled a checkable item already; the command sets the mark itself.
            if (action->isCheckable()) action->setChecked(!action->isChecked());
            MessageReceived(platform::Message(code));
        });
        return action;
    };
    auto checkable = [](QAction* action, bool marked) {
        action->setCheckable(true);
        action->setChecked(marked);
        return action;
    };

    QMenu* file = mbMenu->addMenu("File");
    miDisk1 = item(file, "Disk 1 (F5/F6)", '1', codes::Disk1);
    miDisk2 = item(file, "Disk 2 (F7/F8)", '2', codes::Disk2);
    file->addSeparator();
    miLoadTape = item(file, "Load Tape", 'T', codes::LoadTape);
    miSaveTape = checkable(item(file, "Save Tape", 'S', codes::SaveTape), false);
    file->addSeparator();
    item(file, "Freeze state ...", 'F', codes::Freeze);
    item(file, "Unfreeze state ...", 'U', codes::Unfreeze);
    file->addSeparator();
    item(file, "About...", 'A', codes::About);
    item(file, "Quit", 'Q', codes::Quit);

    QMenu* control = mbMenu->addMenu("Control");
    item(control, "Reset", 'R', codes::Reset);
    item(control, "Init", 'I', codes::Init);
    miPause = checkable(item(control, "Pause", 'P', codes::Pause), false);
    if (JoyPlug) {
        control->addSeparator();
        miMouse = checkable(item(control, "Mouse", 'M', codes::Mouse), true);
        miJoystick = checkable(item(control, "Joystick", 'J', codes::Joystick), false);
    }

    QMenu* window = mbMenu->addMenu("Window");
    miZoomIn = item(window, "Zoom in", '+', codes::ZoomIn);
    miZoomOut = item(window, "Zoom out", '-', codes::ZoomOut);
    miZoomOut->setEnabled(false);
    window->addSeparator();
    item(window, "Dump screen to Clipboard", 'D', codes::Clipboard);
    item(window, "Paste", 'V', codes::Paste);

    QMenu* options = mbMenu->addMenu("Options");
    item(options, "Configuration...", 'C', codes::Config);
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
    auto button = [this](const char* label, QRect frame, uint32_t code) {
        auto* b = new QPushButton(label, bxSubstrat);
        b->setGeometry(frame);
        b->setFocusPolicy(Qt::NoFocus); // the keys stay with the screen view
        connect(b, &QPushButton::clicked, this,
                [this, code] { MessageReceived(platform::Message(code)); });
        return b;
    };
    btReset = button("Reset", QRect(160, 0, 60, 25), codes::Reset);
    btInit = button("Init", QRect(160, 25, 60, 25), codes::Init);
    btConfig = button("Config...", QRect(220, 0, 60, 50), codes::Config);
    for (DiskView* panel : {dvDisk1, dvDisk2})
        connect(panel, &DiskView::Command, this,
                [this](uint32_t code) { MessageReceived(platform::Message(code)); });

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
    setFixedSize(width, menu + 1 + BoxHeight + height);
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

void VoskWindow::DumpScreen() {
    if (!m.video.bbEcran) return;
    m.video.bbEcran->Lock();
    QImage image = platform::ImageOfBitmap(*m.video.bbEcran).convertToFormat(QImage::Format_RGB32);
    m.video.bbEcran->Unlock();
    QApplication::clipboard()->setImage(image);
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
    platform::Message message(codes::DisksChosen);
    message.AddInt16("lecteur", static_cast<int16_t>(drive));
    platform::Trace(drive == 1 ? "Disk 1\n" : "Disk 2\n");
    if (!fpDisk)
        fpDisk = new platform::FilePanel(platform::FilePanel::Kind::Open, true, SendToApplication);
    fpDisk->SetMessage(message);
    EnableDrives(false);
    fpDisk->Show();
}

namespace {
// Creates the panel when absent, gives it the reply code and shows it.
void ShowPanel(platform::FilePanel*& panel, platform::FilePanel::Kind kind, uint32_t reply) {
    if (!panel) panel = new platform::FilePanel(kind, false, SendToApplication);
    panel->SetMessage(platform::Message(reply));
    panel->Show();
}
} // namespace

void VoskWindow::MessageReceived(const platform::Message& message) {
    WindowLock lock;
    using Kind = platform::FilePanel::Kind;
    switch (message.what) {
    case codes::Disk1: ChooseDisks(1); break;
    case codes::Disk2: ChooseDisks(2); break;
    case codes::LoadTape: ShowPanel(fpTapeLoad, Kind::Open, codes::TapeChosen); break;
    case codes::SaveTape:
        if (miSaveTape->isChecked()) {
            miSaveTape->setChecked(false);
            ChangeMachine(m, StopSaveTape);
        } else {
            ShowPanel(fpTapeSave, Kind::Save, codes::RecordingChosen);
        }
        break;
    case codes::Freeze:
        emulation->SetRunning(false);
        ShowPanel(fpGel, Kind::Save, codes::FreezeChosen);
        break;
    case codes::Unfreeze:
        emulation->SetRunning(false);
        ShowPanel(fpDegel, Kind::Open, codes::UnfreezeChosen);
        break;
    case codes::Reset:
        platform::Trace("RESET !\n");
        ChangeMachine(m, ResetMachine);
        Resume();
        break;
    case codes::Init:
        platform::Trace("INIT !\n");
        ChangeMachine(m, [](Machine& m) {
            InitMem(m);
            InitCPU(m);
        });
        Resume();
        break;
    case codes::Pause:
        if (emulation->Running()) {
            miPause->setChecked(true);
            emulation->SetRunning(false);
        } else {
            Resume();
        }
        break;
    case codes::Mouse:
        m.game.JoyMode.store(0);
        if (JoyPlug) {
            miMouse->setChecked(true);
            miJoystick->setChecked(false);
        }
        break;
    case codes::Joystick:
        if (!JoyPlug) break;
        m.game.JoyMode.store(1);
        miJoystick->setChecked(true);
        miMouse->setChecked(false);
        break;
    case codes::ZoomIn: ZoomIn(); break;
    case codes::ZoomOut: ZoomOut(); break;
    case codes::Clipboard: DumpScreen(); break;
    case codes::Paste: TypeText(m, QApplication::clipboard()->text()); break;
    case codes::Config:
        platform::Trace("Config\n");
        if (winConfig) {
            winConfig->raise();
            winConfig->activateWindow();
        } else {
            winConfig = new ConfigWindow(m);
            winConfig->show();
        }
        break;
    case codes::Dropped: {
        platform::Message disks = message;
        disks.what = codes::DisksChosen;
        disks.AddInt16("lecteur", 1);
        appVosk->PostMessage(disks);
        break;
    }
    case codes::About: appVosk->AboutRequested(); break;
    case codes::Quit: close(); break;
    default: break;
    }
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
    platform::Message dropped(codes::Dropped);
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            dropped.AddRef("refs", platform::EntryRef{url.toLocalFile().toStdString()});
    event->acceptProposedAction();
    MessageReceived(dropped);
}

// The main window: menus, the panel of drives, cassette and buttons, the screen view.
#pragma once

#include "core/platform/recursive_lock.h"
#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/machine/emulation.h"

struct Machine;
namespace platform {
class FilePanel;
}
class QAction;
class QPushButton;
class QMenuBar;
class DiskView;
class TapeView;
class HardDiskLine;
class VoskView;
class StatusLine;

class VoskWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Starts the machine and its emulation thread.
    explicit VoskWindow(Machine& m);
    ~VoskWindow() override;

    // The Quit command: closes the window, which quits.
    void Quit();
    // Stops the emulation thread, posts the quit to the application and saves the settings.
    bool QuitRequested();

    // The window lock, recursive for the thread that holds it.
    void Lock() { lock_.Lock(); }
    bool LockWithTimeout(int64_t microseconds) { return lock_.LockWithTimeout(microseconds); }
    void Unlock() { lock_.Unlock(); }

    Machine& m;
    VoskView* vEcran = nullptr;
    DiskView* dvDisk1 = nullptr;
    DiskView* dvDisk2 = nullptr;
    TapeView* tvTape = nullptr;
    HardDiskLine* hdLine = nullptr;
    QWidget* bxSubstrat = nullptr;
    QPushButton* btConfig = nullptr;
    QPushButton* btReset = nullptr;
    QPushButton* btInit = nullptr;
    QMenuBar* mbMenu = nullptr;
    QAction* miDisk1 = nullptr;
    QAction* miDisk2 = nullptr;
    QAction* miLoadTape = nullptr;
    QAction* miSaveTape = nullptr;
    QAction* miPause = nullptr;
    QAction* miFullSpeed = nullptr;
    QAction* miZoomIn = nullptr;
    QAction* miZoomOut = nullptr;
    QAction* miMouse = nullptr;
    QAction* miJoystick = nullptr;
    StatusLine* status = nullptr;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildMenus();
    void LayOut();
    // The commands of the menus and buttons, run under the window lock.
    void ChooseDisks(int drive);
    void ChooseTape();
    void SaveOrStopTape();
    void Freeze();
    void Unfreeze();
    void Reset();
    void Init();
    void TogglePause();
    void ToggleFullSpeed();
    void UseMouse();
    void UseJoystick();
    void ZoomIn();
    void ZoomOut();
    void DumpScreen();
    void SaveScreenshot();
    void ShowConfig();

    void ApplyZoom(bool resize_box);
    void EnableDrives(bool enabled);

    platform::RecursiveLock lock_;
    QTimer pulse_;
    std::unique_ptr<platform::FilePanel> screenshotPanel_;
    int pulses_ = 0;
    bool quitDone_ = false;
    int diskDrive_ = 1; // the drive the disk panel chooses for

  public:
    // The thread that runs the machine while the window is open; null after the quit.
    std::unique_ptr<Emulation> emulation;
    // Lets the machine run free again, the Pause item unchecked.
    void Resume();
    // Writes the frame as shown as a PNG file; false, with an alert, when it cannot.
    bool WriteScreenshot(const std::string& path);
    // The screen bitmap's last frame.
    QImage Frame() const;

  private:
    friend class VoskApplication;
};

extern VoskWindow* winVosk;
// The initial frame of the window, (100, 100)-(380, 292).
extern const QRect reFrame;

// Holds the main window's lock for a scope (nothing when there is no window).
class WindowLock {
  public:
    WindowLock();
    ~WindowLock();
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;

  private:
    VoskWindow* window_;
};

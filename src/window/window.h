// The main window: menus, the panel of drives, cassette and buttons, the screen view.
#pragma once

#include "core/platform/message.h"
#include "core/platform/recursive_lock.h"
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "core/machine/emulation.h"

struct Machine;
class QAction;
class QPushButton;
class QMenuBar;
class DiskView;
class TapeView;
class VoskView;

class VoskWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Starts the machine and its emulation thread.
    explicit VoskWindow(Machine& m);
    ~VoskWindow() override;

    void MessageReceived(const platform::Message& message);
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
    QAction* miZoomIn = nullptr;
    QAction* miZoomOut = nullptr;
    QAction* miMouse = nullptr;
    QAction* miJoystick = nullptr;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildMenus();
    void LayOut();
    void ApplyZoom(bool resize_box);
    void ZoomIn();
    void ZoomOut();
    void DumpScreen();
    void ChooseDisks(int drive);
    void EnableDrives(bool enabled);

    platform::RecursiveLock lock_;
    QTimer pulse_;
    bool quitDone_ = false;

  public:
    // The thread that runs the machine while the window is open; null after the quit.
    std::unique_ptr<Emulation> emulation;
    // Lets the machine run free again, the Pause item unchecked.
    void Resume();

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

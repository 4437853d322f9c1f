// The main window: menus, the panel of drives, cassette and buttons, the screen view.
#pragma once

#include "core/platform/recursive_lock.h"
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/emulation.h"
#include "window/recent_images.h"

struct Machine;
namespace platform {
class FilePanel;
}
class QAction;
class QMenu;
class QPushButton;
class QMenuBar;
class DiskView;
class TapeView;
class HardDiskLine;
class ScreenWidget;
class StatusLine;
class DebuggerWindow;
class HelpWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Starts the machine and its emulation thread.
    explicit MainWindow(Machine& m);
    ~MainWindow() override;

    // The Quit command: closes the window, which quits.
    void Quit();
    // Stops the emulation thread, posts the quit to the application and saves the settings.
    bool QuitRequested();

    // The window lock, recursive for the thread that holds it.
    void Lock() { lock_.Lock(); }
    bool LockWithTimeout(int64_t microseconds) { return lock_.LockWithTimeout(microseconds); }
    void Unlock() { lock_.Unlock(); }

    Machine& m;
    ScreenWidget* screenWidget = nullptr;
    DiskView* dvDisk1 = nullptr;
    DiskView* dvDisk2 = nullptr;
    // The row of the drives of the Disk II in slot 5, shown while slot 5 holds one.
    QWidget* bxSlotFive = nullptr;
    DiskView* dvFive1 = nullptr;
    DiskView* dvFive2 = nullptr;
    TapeView* tvTape = nullptr;
    HardDiskLine* hdLine = nullptr;
    QWidget* bxBackground = nullptr;
    QPushButton* btConfig = nullptr;
    QPushButton* btReset = nullptr;
    QPushButton* btInit = nullptr; // the power cycle
    QMenuBar* mbMenu = nullptr;
    QAction* miDisk1 = nullptr;
    QAction* miDisk2 = nullptr;
    QMenu* mnRecent = nullptr;
    QAction* miEject[2] = {};
    QAction* miProtect[2] = {};
    QAction* miEjectHd[2] = {};
    QAction* miLoadTape = nullptr;
    QAction* miSaveTape = nullptr;
    QAction* miPause = nullptr;
    QAction* miFullSpeed = nullptr;
    QAction* miZoomIn = nullptr;
    QAction* miZoomOut = nullptr;
    QAction* miFullScreen = nullptr;
    QAction* miMouse = nullptr;
    QAction* miJoystick = nullptr;
    StatusLine* status = nullptr;

    // Images just loaded into a drive go first in File > Open Recent.
    void ImagesLoaded(int drive, const std::vector<std::string>& paths);
    // The drive's disk and write-protect items follow what is in it.
    void UpdateDriveItems();
    // The panel of drive `drive` of the usual Disk II (slot 0) or of the one in slot 5.
    DiskView* PanelOf(int slot, int drive) const;
    // Every drive panel filled again from its drive (after a restore).
    void SetUpDrivePanels();
    // The pulse's update of the drive panels; the row of slot 5 shown or hidden as the slot
    // holds a Disk II or not.
    void UpdateDrivePanels();

    // The zoom of the command line: the window grows to it, as far as the screen allows.
    void StartAtZoom(int level);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildMenus();
    void LayOut();
    // The commands of the menus and buttons, run under the window lock.
    // `slot` 0: the usual Disk II's drive, else that of the Disk II in the slot.
    void ChooseDisks(int drive, int slot = 0);
    void Eject(int drive, int slot = 0);
    void ToggleProtect(int drive, int slot = 0);
    // The height of the panel rows shown above the screen.
    int PanelsHeight() const;
    void FillRecentMenu();
    void ChooseTape();
    void SaveOrStopTape();
    void Freeze();
    void Unfreeze();
    void Reset();
    void PowerCycle();
    void TogglePause();
    void ToggleFullSpeed();
    void UseMouse();
    void UseJoystick();
    void ZoomIn();
    void ZoomOut();
    void ToggleFullScreen();
    void DumpScreen();
    void SaveScreenshot();
    void ShowConfig();
    // Moves a window of the program beside the main window, wholly on the screen (the
    // configuration, the debugger).
    void PlaceBeside(QWidget* window) const;
    void ShowDebugger();
    // A window of the Help menu: made once, then brought up again.
    void ShowHelp(QPointer<HelpWindow>& shown, const QString& title, const QString& text,
                  const QString& file);

    // Zooms to a level: a window in its normal state takes the picture's size; a maximised or
    // full-screen one keeps its size and shows the picture at most that large.
    void ZoomTo(int level);
    // The machine's zoom level, shown (every byte drawn again) and followed by the menu.
    void ShowZoom(int level);
    void UpdateZoomItems();
    // Places the panel and the view in the window; the zoom becomes the largest that fits.
    void LayOutView();
    // The window but the picture: menus, panel and status line, as far as they are shown.
    QSize Around() const;
    // The largest zoom level whose window fits the screen (the window manager's frame too).
    int LargestZoomOnScreen() const;
    // The place, size and zoom of the last run, else the largest zoom fitting three quarters
    // of the screen, centred on it.
    void PlaceAtStart();
    // Writes the window's place and the recent images into the second settings file.
    void SavePlace();
    void EnableDrives(bool enabled);

    platform::RecursiveLock lock_;
    QTimer pulse_;
    std::unique_ptr<platform::FilePanel> screenshotPanel_;
    int pulses_ = 0;
    bool quitDone_ = false;
    int diskDrive_ = 1; // the drive the disk panel chooses for
    int diskSlot_ = 0;  // and its Disk II (0 the usual one)
    int zoomCap_ = -1;  // a maximised or full-screen window's zoom chosen smaller than the fit
    bool maximizedBeforeFullScreen_ = false;
    bool placedAtCentre_ = false; // a first run's window, not the last run's place
    std::vector<RecentImage> recent_;
    QPointer<DebuggerWindow> debugger_;
    QPointer<HelpWindow> shortcuts_, readme_;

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
    friend class Application;
};

extern MainWindow* mainWindow;

// Holds the main window's lock for a scope (nothing when there is no window).
class WindowLock {
  public:
    WindowLock();
    ~WindowLock();
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;

  private:
    MainWindow* window_;
};

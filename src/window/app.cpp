/*
 * Carries out what the file panels choose: disk images, frozen sessions, tapes and recordings.
 * Each of these handlers takes the window lock and changes the machine through ChangeMachine; all
 * but the disk handler then delete the panel that asked. The panels and the About dialog are
 * reached through global pointers, null while there is none. The application object must exist
 * before choices arrive, and its destructor deletes the panels and both secondary windows before
 * the main window.
 */
#include "window/app.h"

#include <QCoreApplication>
#include <algorithm>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/hard_disk/hard_disk.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/machine_life.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/joystick.h"
#include "core/platform/threads.h"
#include "core/platform/trace.h"
#include "core/session/session.h"
#include "core/sound/tape.h"
#include "core/video/graphic.h"
#include "window/about.h"
#include "window/config_window.h"
#include "window/disk_file_problem.h"
#include "window/disk_panel.h"
#include "window/paste.h"
#include "window/qt_file_panel.h"
#include "window/view.h"
#include "window/window.h"

platform::Joystick* bJoy = nullptr;
uint8_t JoyPlug = 0;
AboutWindow* winAbout = nullptr;
platform::FilePanel* fpDisk = nullptr;
platform::FilePanel* fpFreeze = nullptr;
platform::FilePanel* fpRestore = nullptr;
platform::FilePanel* fpTapeLoad = nullptr;
platform::FilePanel* fpTapeSave = nullptr;
Application* application = nullptr;

namespace {

void Alert(const std::string& title, const std::string& text) {
    platform::ShowAlert(title, text, "OK");
}

// The directory and name of a save panel's choice as one path.
std::string SavePath(const std::string& directory, const std::string& name) {
    return platform::FullPath(directory) + "/" + name;
}

// Whether the list holds an image for a drive or for the hard disk: a list without one leaves
// the drive as it was.
bool AnyDiskImage(const std::vector<std::string>& paths) {
    return std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
        return DetectImage(path) != NoImage || IsHardDiskVolume(path);
    });
}

} // namespace

// For drive 2 and no files this reads "Nothing to load: drive 2 is as it was."
std::string NoImageNotice(int drive, size_t files) {
    return std::string(files == 0 ? "Nothing to load" : "No disk image among the files") +
           ": drive " + std::to_string(drive) + " is as it was.";
}

// The pointer comes by reference so that the caller's global is null afterwards. A null panel is
// allowed, since delete ignores it.
void DeletePanel(platform::FilePanel*& panel) {
    delete panel;
    panel = nullptr;
}

Application::Application(Machine& m) : m(m) {
    // Set before the window is built, so that code reached from MainWindow's constructor finds the
    // application; window_ is still null during that time.
    application = this;
    window_ = std::make_unique<MainWindow>(m);
    winAbout = nullptr;
    winConfig = nullptr;
    window_->show();
}

Application::~Application() {
    CancelPaste(m);
    for (platform::FilePanel** panel : {&fpDisk, &fpFreeze, &fpRestore, &fpTapeLoad, &fpTapeSave})
        DeletePanel(*panel);
    // AboutWindow and ConfigWindow have no Qt parent that would delete them. Each destructor
    // clears its own global, and a null pointer is ignored.
    delete winAbout;
    delete winConfig;
    window_.reset();
    application = nullptr;
}

void Application::PostDisks(int drive, std::vector<std::string> paths, int slot) {
    // Queued even when called on the GUI thread, so this returns before any disk changes. The
    // lambda owns the paths, and with this as the context object Qt drops the call if the
    // application is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, drive, slot, paths = std::move(paths)] { DisksChosen(drive, paths, slot); },
        Qt::QueuedConnection);
}

void Application::AboutRequested() {
    if (winAbout) {
        winAbout->raise();
        winAbout->activateWindow();
        return;
    }
    winAbout = new AboutWindow();
    winAbout->show();
}

void Application::DisksChosen(int number, const std::vector<std::string>& paths, int slot) {
    std::vector<std::string> notImages;
    for (const std::string& path : paths)
        if (std::string problem = DiskFileProblem(path); !problem.empty())
            notImages.push_back(problem);
    // One image is enough for the whole list: LoadPlaylist then gets all the paths, including
    // those reported as problems.
    bool load = AnyDiskImage(paths);
    {
        // The lock ends with this block, so the notice and the alerts below are shown without it.
        WindowLock lock;
        SDrive* drive = PanelDrive(m, slot, number);
        DiskView* panel = window_->PanelOf(slot, number);
        // Enabled whatever was chosen, even when nothing will be loaded.
        window_->EnableDrives(true);
        if (load && drive) {
            ChangeMachine(m, [drive, &paths](Machine& m) {
                drive->FreePlaylist(m); // a failed write-back has its own alert, naming the file
                drive->LoadPlaylist(m, paths);
            });
            panel->SetupAll();
            // The recent images are those of the usual drives, which the keys switch too.
            if (slot == 0) window_->ImagesLoaded(number, drive->Playlist);
        }
    }
    if (!load) platform::ShowNotice(NoImageNotice(number, paths.size()));
    for (const std::string& text : notImages)
        Alert("Disk", text);
}

void Application::ResumeAfterPanel() {
    window_->Resume();
}

void Application::FreezeChosen(const std::string& directory, const std::string& name) {
    WindowLock lock;
    std::string path = SavePath(directory, name);
    platform::Trace("Freeze: %s\n", path.c_str());
    // A failed freeze has its own alert, with the reason.
    ChangeMachine(m, [&path](Machine& m) { FreezeSession(m, path); });
    ResumeAfterPanel();
    DeletePanel(fpFreeze);
}

void Application::UnfreezeChosen(const std::string& chosen) {
    std::string failure;
    {
        WindowLock lock;
        std::string path = platform::FullPath(chosen);
        platform::Trace("Restore: %s\n", path.c_str());
        ChangeMachine(m, [&](Machine& m) {
            // 2: refused, with its own alert naming the reason.
            int result = RestoreSession(m, path);
            // 0 is success. Any other result gets the general message, which waits in failure
            // until the lock is released.
            if (result != 0 && result != 2)
                failure = "I can't unfreeze the state from " + path + " !";
            // Done whatever the result, so that the next refresh redraws the screen from the
            // memory as it now is.
            GraphicModeUpdate(m);
        });
        ResumeAfterPanel();
        window_->SetUpDrivePanels();
        DeletePanel(fpRestore);
    }
    if (!failure.empty()) Alert("Frozen session", failure);
}

void Application::TapeChosen(const std::string& chosen) {
    WindowLock lock;
    std::string path = platform::FullPath(chosen);
    platform::Trace("FileLoadTape\n");
    ChangeMachine(m, [&path](Machine& m) { OpenTape(m, path); });
    DeletePanel(fpTapeLoad);
}

void Application::RecordingChosen(const std::string& directory, const std::string& name) {
    WindowLock lock;
    std::string path = SavePath(directory, name);
    platform::Trace(">>>%s\n", path.c_str());
    // Marked only while a recording really runs (SaveTape warns when it cannot).
    int32_t failed = 1;
    // failed is captured by reference and read on the next line, so this needs ChangeMachine to
    // have run the function before it returns.
    ChangeMachine(m, [&](Machine& m) { failed = SaveTape(m, path); });
    window_->miSaveTape->setChecked(failed == 0);
    DeletePanel(fpTapeSave);
}

void ClearProgram(Machine& m) {
    StopMachine(m); // a failed write-back has its own alert, naming the file
    // The joystick goes only after the machine has stopped. The null left behind makes a second
    // delete harmless.
    delete bJoy;
    bJoy = nullptr;
}

/*
 * Carries out the replies of the file panels: each message brings the chosen files, and its code
 * selects whether to change disks, freeze or restore a session, play a cassette or record one.
 * PostMessage only queues, so MessageReceived runs later from the event loop of the application's
 * thread. The handlers hold the window lock while they stop, change and restart the machine, and
 * show their own alerts after releasing it. The panels and the application pointer are globals;
 * once the destructor has cleared appVosk, SendToApplication drops what it is given.
 */
#include "shell/app.h"

#include <QCoreApplication>

#include "config/config_window.h"
#include "disk/disk.h"
#include "disk/disk_panel.h"
#include "disk/image_file.h"
#include "machine/machine.h"
#include "machine/processor_thread.h"
#include "platform/alert.h"
#include "platform/joystick.h"
#include "platform/qt_file_panel.h"
#include "platform/threads.h"
#include "platform/trace.h"
#include "session/session.h"
#include "shell/about.h"
#include "shell/codes.h"
#include "shell/paste.h"
#include "shell/view.h"
#include "shell/window.h"
#include "sound/tape.h"
#include "system/machine_life.h"
#include "video/graphic.h"

platform::Joystick* bJoy = nullptr;
uint8_t JoyPlug = 0;
AboutWindow* winAbout = nullptr;
platform::FilePanel* fpDisk = nullptr;
platform::FilePanel* fpGel = nullptr;
platform::FilePanel* fpDegel = nullptr;
platform::FilePanel* fpTapeLoad = nullptr;
platform::FilePanel* fpTapeSave = nullptr;
VoskApplication* appVosk = nullptr;

namespace {

void Alert(const std::string& title, const std::string& text) {
    platform::ShowAlert(title, text, "Too bad");
}

// "directory" and "name" of a save panel's reply as one path.
std::string SavePath(const platform::Message& message) {
    platform::EntryRef directory;
    std::string name;
    message.FindRef("directory", &directory);
    message.FindString("name", &name);
    return directory.FullPath() + "/" + name;
}

std::string FirstRef(const platform::Message& message) {
    platform::EntryRef ref;
    message.FindRef("refs", &ref);
    return ref.FullPath();
}

} // namespace

void SendToApplication(const platform::Message& message) {
    if (appVosk) appVosk->PostMessage(message);
}

// Takes the pointer by reference so that the global itself becomes null; a second call on the same
// panel then deletes nothing.
void DeletePanel(platform::FilePanel*& panel) {
    delete panel;
    panel = nullptr;
}

VoskApplication::VoskApplication(Machine& m) : m(m) {
    // Set before the window is built, so a message sent during its construction already finds the
    // application and waits in the queue.
    appVosk = this;
    window_ = std::make_unique<VoskWindow>(m);
    winAbout = nullptr;
    winConfig = nullptr;
    window_->show();
}

VoskApplication::~VoskApplication() {
    CancelPaste();
    // Walks the addresses of the globals, not copies of them, so that DeletePanel can null each
    // one.
    for (platform::FilePanel** panel : {&fpDisk, &fpGel, &fpDegel, &fpTapeLoad, &fpTapeSave})
        DeletePanel(*panel);
    delete winAbout;
    delete winConfig;
    window_.reset();
    appVosk = nullptr;
}

void VoskApplication::PostMessage(const platform::Message& message) {
    // The message is captured by value because the caller's object may be gone when the queued
    // call runs.
    QMetaObject::invokeMethod(
        this, [this, message] { MessageReceived(message); }, Qt::QueuedConnection);
}

void VoskApplication::AboutRequested() {
    // While winAbout is set, another request brings that window forward instead of creating a
    // second one.
    if (winAbout) {
        winAbout->raise();
        winAbout->activateWindow();
        return;
    }
    winAbout = new AboutWindow();
    winAbout->show();
}

void VoskApplication::DisksChosen(const platform::Message& message) {
    std::vector<std::string> notImages;
    platform::EntryRef ref;
    // The index runs until FindRef finds no further entry. Problems are only collected here,
    // before the lock is taken and the processor suspended.
    for (int i = 0; message.FindRef("refs", &ref, i); i++)
        if (std::string problem = ImageFileProblem(ref.FullPath()); !problem.empty())
            notImages.push_back(ref.FullPath() + " is not a disk image (DSK or NIB) ! (" + problem +
                                ")");
    {
        // Locked first: no refresh suspends the processor meanwhile.
        WindowLock lock;
        // Zero means there is no processor thread. The same copy decides both the suspend and the
        // resume, so the two calls stay paired.
        platform::thread_id thread = m.clock.ThreadCPU.load();
        if (thread) platform::suspend_thread(thread);
        // Stays 0 when the field is absent; anything but 1 selects the second drive.
        int16_t number = 0;
        message.FindInt16("lecteur", &number);
        SDrive& drive = number == 1 ? m.disk.Drive1 : m.disk.Drive2;
        DiskView* panel = number == 1 ? window_->dvDisk1 : window_->dvDisk2;
        window_->EnableDrives(true);
        drive.FreePlaylist(m); // a failed write-back has its own alert, naming the file
        drive.LoadPlaylist(m, message);
        panel->SetupAll();
        if (thread) platform::resume_thread(thread);
    }
    // Shown after the block above has ended, so neither the lock nor a suspended processor waits
    // for the user to answer.
    for (const std::string& text : notImages)
        Alert("Disk", text);
}

// Restarts the processor and unticks the pause item together, so the menu agrees with the machine.
void VoskApplication::ResumeAfterPanel() {
    SwitchCPU(m, true);
    window_->miPause->setChecked(false);
}

void VoskApplication::MessageReceived(const platform::Message& message) {
    std::string failure;
    switch (message.what) {
    case codes::DisksChosen: DisksChosen(message); return;
    case codes::FreezeChosen: {
        WindowLock lock;
        std::string path = SavePath(message);
        platform::Trace("Gel >>>%s\n", path.c_str());
        Gel(m, path); // a failed freeze has its own alert, with the reason
        ResumeAfterPanel();
        DeletePanel(fpGel);
        break;
    }
    case codes::UnfreezeChosen: {
        WindowLock lock;
        std::string path = FirstRef(message);
        platform::Trace("DeGel >>>%s\n", path.c_str());
        // The text is only stored here and shown after the switch, when this case's lock has been
        // released. The drive panels and the graphic mode are refreshed whether or not the restore
        // succeeded.
        if (Degel(m, path) != 0) failure = "I can't unfreeze the state from " + path + " !";
        ResumeAfterPanel();
        window_->dvDisk1->SetupAll();
        window_->dvDisk2->SetupAll();
        GraphicModeUpdate(m);
        DeletePanel(fpDegel);
        break;
    }
    case codes::TapeChosen: {
        WindowLock lock;
        bool paused = m.clock.Pause.load(); // a pause of the user's outlasts the cassette command
        SwitchCPU(m, false);
        std::string path = FirstRef(message);
        platform::Trace("FileLoadTape\n");
        OpenTape(m, path);
        if (!paused) SwitchCPU(m, true);
        DeletePanel(fpTapeLoad);
        break;
    }
    case codes::RecordingChosen: {
        WindowLock lock;
        // Read before SwitchCPU stops the processor, so that a pause already in force is kept
        // afterwards.
        bool paused = m.clock.Pause.load();
        SwitchCPU(m, false);
        std::string path = SavePath(message);
        platform::Trace(">>>%s\n", path.c_str());
        // Marked only while a recording really runs (SaveTape warns when it cannot).
        window_->miSaveTape->setChecked(SaveTape(m, path) == 0);
        if (!paused) SwitchCPU(m, true);
        DeletePanel(fpTapeSave);
        break;
    }
    case platform::CancelCode: {
        void* source = nullptr;
        message.FindPointer("source", &source);
        WindowLock lock;
        // The sender is recognised by its address. A cancelled panel is not deleted here.
        if (source == fpDisk)
            window_->EnableDrives(true);
        else
            ResumeAfterPanel(); // the freeze and unfreeze commands paused the processor
        break;
    }
    default: break;
    }
    if (!failure.empty()) Alert("Frozen session", failure);
}

void ClearProgram(Machine& m) {
    StopMachine(m); // a failed write-back has its own alert, naming the file
    delete bJoy;
    bJoy = nullptr;
}

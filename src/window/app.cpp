#include "window/app.h"

#include <QCoreApplication>

#include "cards/disk_ii/disk.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/machine_life.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/joystick.h"
#include "core/platform/trace.h"
#include "core/session/session.h"
#include "core/sound/tape.h"
#include "core/video/graphic.h"
#include "window/about.h"
#include "window/codes.h"
#include "window/config_window.h"
#include "window/disk_panel.h"
#include "window/paste.h"
#include "window/qt_file_panel.h"
#include "window/view.h"
#include "window/window.h"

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

void DeletePanel(platform::FilePanel*& panel) {
    delete panel;
    panel = nullptr;
}

VoskApplication::VoskApplication(Machine& m) : m(m) {
    appVosk = this;
    window_ = std::make_unique<VoskWindow>(m);
    winAbout = nullptr;
    winConfig = nullptr;
    window_->show();
}

VoskApplication::~VoskApplication() {
    CancelPaste();
    for (platform::FilePanel** panel : {&fpDisk, &fpGel, &fpDegel, &fpTapeLoad, &fpTapeSave})
        DeletePanel(*panel);
    delete winAbout;
    delete winConfig;
    window_.reset();
    appVosk = nullptr;
}

void VoskApplication::PostMessage(const platform::Message& message) {
    QMetaObject::invokeMethod(
        this, [this, message] { MessageReceived(message); }, Qt::QueuedConnection);
}

void VoskApplication::AboutRequested() {
    if (winAbout) {
        winAbout->raise();
        winAbout->activateWindow();
        return;
    }
    winAbout = new AboutWindow();
    winAbout->show();
}

void VoskApplication::DisksChosen(const platform::Message& message) {
    std::vector<std::string> paths, notImages;
    platform::EntryRef ref;
    for (int i = 0; message.FindRef("refs", &ref, i); i++) {
        paths.push_back(ref.path);
        if (DetectImage(ref.path) == NoImage) notImages.push_back(ref.FullPath());
    }
    {
        WindowLock lock;
        int16_t number = 0;
        message.FindInt16("lecteur", &number);
        SDrive& drive = number == 1 ? m.disk.Drive1 : m.disk.Drive2;
        DiskView* panel = number == 1 ? window_->dvDisk1 : window_->dvDisk2;
        window_->EnableDrives(true);
        ChangeMachine(m, [&drive, &paths](Machine& m) {
            drive.FreePlaylist(m); // a failed write-back has its own alert, naming the file
            drive.LoadPlaylist(m, paths);
        });
        panel->SetupAll();
    }
    for (const std::string& path : notImages)
        Alert("Disk", path + " is not a disk image (DSK or NIB) !");
}

void VoskApplication::ResumeAfterPanel() {
    window_->Resume();
}

void VoskApplication::MessageReceived(const platform::Message& message) {
    std::string failure;
    switch (message.what) {
    case codes::DisksChosen: DisksChosen(message); return;
    case codes::FreezeChosen: {
        WindowLock lock;
        std::string path = SavePath(message);
        platform::Trace("Gel >>>%s\n", path.c_str());
        // A failed freeze has its own alert, with the reason.
        ChangeMachine(m, [&path](Machine& m) { Gel(m, path); });
        ResumeAfterPanel();
        DeletePanel(fpGel);
        break;
    }
    case codes::UnfreezeChosen: {
        WindowLock lock;
        std::string path = FirstRef(message);
        platform::Trace("DeGel >>>%s\n", path.c_str());
        ChangeMachine(m, [&](Machine& m) {
            // 2: refused, with its own alert naming the reason.
            int result = Degel(m, path);
            if (result != 0 && result != 2)
                failure = "I can't unfreeze the state from " + path + " !";
            GraphicModeUpdate(m);
        });
        ResumeAfterPanel();
        window_->dvDisk1->SetupAll();
        window_->dvDisk2->SetupAll();
        DeletePanel(fpDegel);
        break;
    }
    case codes::TapeChosen: {
        WindowLock lock;
        std::string path = FirstRef(message);
        platform::Trace("FileLoadTape\n");
        ChangeMachine(m, [&path](Machine& m) { OpenTape(m, path); });
        DeletePanel(fpTapeLoad);
        break;
    }
    case codes::RecordingChosen: {
        WindowLock lock;
        std::string path = SavePath(message);
        platform::Trace(">>>%s\n", path.c_str());
        // Marked only while a recording really runs (SaveTape warns when it cannot).
        int32_t failed = 1;
        ChangeMachine(m, [&](Machine& m) { failed = SaveTape(m, path); });
        window_->miSaveTape->setChecked(failed == 0);
        DeletePanel(fpTapeSave);
        break;
    }
    case platform::CancelCode: {
        void* source = nullptr;
        message.FindPointer("source", &source);
        WindowLock lock;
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

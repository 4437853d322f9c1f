// The application object: it owns the main window and receives the file panels' replies.
#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/message.h"

namespace platform {
class FilePanel;
class Joystick;
} // namespace platform
struct Machine;
class AboutWindow;
class VoskWindow;

extern platform::Joystick* bJoy; // the first host joystick, or null
extern uint8_t JoyPlug;          // 1 when a host joystick was found at start-up
extern AboutWindow* winAbout;
extern platform::FilePanel* fpDisk;
extern platform::FilePanel* fpGel;
extern platform::FilePanel* fpDegel;
extern platform::FilePanel* fpTapeLoad;
extern platform::FilePanel* fpTapeSave;

class VoskApplication : public QObject {
    Q_OBJECT
  public:
    // Creates and shows the main window, which starts the machine.
    explicit VoskApplication(Machine& m);
    ~VoskApplication() override;

    void MessageReceived(const platform::Message& message);
    void AboutRequested();
    // Queues a message for MessageReceived on the GUI thread.
    void PostMessage(const platform::Message& message);

    VoskWindow* Window() const { return window_.get(); }

    Machine& m;

  private:
    void DisksChosen(const platform::Message& message);
    void ResumeAfterPanel();

    std::unique_ptr<VoskWindow> window_;
};

extern VoskApplication* appVosk;

// The target of every file panel: the application object, through its queue.
void SendToApplication(const platform::Message& message);

// Deletes a file panel and sets its pointer null.
void DeletePanel(platform::FilePanel*& panel);

// The end of the program once the message loop is over: the machine's subsystems cleared in
// their order (with an alert for each lost image), the panels and the joystick deleted.
void ClearProgram(Machine& m);

// The application object: it owns the main window and handles the file panels' choices.
#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class FilePanel;
class Joystick;
} // namespace platform
struct Machine;
class AboutWindow;
class MainWindow;

extern platform::Joystick* bJoy; // the first host joystick, or null
extern uint8_t JoyPlug;          // 1 when a host joystick was found at start-up
extern AboutWindow* winAbout;
extern platform::FilePanel* fpDisk;
extern platform::FilePanel* fpFreeze;
extern platform::FilePanel* fpRestore;
extern platform::FilePanel* fpTapeLoad;
extern platform::FilePanel* fpTapeSave;

class Application : public QObject {
    Q_OBJECT
  public:
    // Creates and shows the main window, which starts the machine.
    explicit Application(Machine& m);
    ~Application() override;

    void AboutRequested();

    // The choices of the file panels. The files of a disk panel become the list of drive 1 or
    // 2, with an alert for each file that is not a disk image; without one image among them
    // the drive stays as it was (a notice says so).
    // `slot` 0: the usual Disk II's drive, else that of the Disk II in the slot.
    void DisksChosen(int drive, const std::vector<std::string>& paths, int slot = 0);
    void FreezeChosen(const std::string& directory, const std::string& name);
    void UnfreezeChosen(const std::string& path);
    void TapeChosen(const std::string& path);
    void RecordingChosen(const std::string& directory, const std::string& name);
    // DisksChosen, later on the GUI thread (the files of the command line, or dropped).
    void PostDisks(int drive, std::vector<std::string> paths, int slot = 0);

    MainWindow* Window() const { return window_.get(); }

    Machine& m;

  private:
    void ResumeAfterPanel();

    std::unique_ptr<MainWindow> window_;
};

extern Application* application;

// The notice for a choice or drop of `files` files of which none is a disk image.
std::string NoImageNotice(int drive, size_t files);

// Deletes a file panel and sets its pointer null.
void DeletePanel(platform::FilePanel*& panel);

// The end of the program once the message loop is over: the machine's subsystems cleared in
// their order (with an alert for each lost image), the panels and the joystick deleted.
void ClearProgram(Machine& m);

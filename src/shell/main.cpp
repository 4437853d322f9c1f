// tarvelin: the desktop program.
#include <QApplication>
#include <cstdio>

#include "config/config.h"
#include "platform/joystick.h"
#include "platform/places.h"
#include "platform/qt_alert.h"
#include "platform/threads.h"
#include "platform/trace.h"
#include "shell/app.h"
#include "shell/codes.h"
#include "shell/command_line.h"
#include "shell/window.h"

namespace {

// Sends the same message that a disk choice produces, so images from the command line take the
// same path through DisksChosen. An empty list sends nothing and leaves the drive alone. The
// application must exist already.
void PostDisks(int drive, const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    platform::Message disks(codes::DisksChosen);
    disks.AddInt16("lecteur", static_cast<int16_t>(drive));
    for (const std::string& path : paths)
        disks.AddRef("refs", platform::EntryRef{path});
    appVosk->PostMessage(disks);
}

} // namespace

int main(int argc, char** argv) {
    // Line buffering makes each trace line appear when it ends, even when the output goes to a
    // pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication qt(argc, argv); // takes the toolkit's own options out of argv
    CommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "tarvelin: %s\n%s", error.message.c_str(), CommandLineUsage);
        return 2;
    }
    if (line.help) {
        std::fputs(CommandLineUsage, stdout);
        return 0;
    }

    platform::system_info info = platform::get_system_info();
    // Linux gives no processor type number; a Linux host is never an Apple II.
    platform::Trace("CPU type=%X CPU freq=%iMHz\n", 0,
                    static_cast<int>(info.cpu_clock_hz / 1000000));
    bJoy = new platform::Joystick();
    JoyPlug = 0;
    if (bJoy->CountDevices() >= 1) {
        platform::Trace("Joystick %s\n", bJoy->DeviceName(0).c_str());
        // JoyPlug becomes 1 only when the first device really opens; being listed is not enough.
        if (bJoy->Open(0) == 0) JoyPlug = 1;
    }
    LoadConfig();
    // Comes after LoadConfig so that the directory given on the command line has the last word.
    if (!line.rom_dir.empty()) platform::SetRomDirectory(line.rom_dir);
    platform::UseQtAlerts();
    qt.setQuitOnLastWindowClosed(false); // the main window's quit ends the program

    auto* application = new VoskApplication();
    for (int level = 0; level < line.zoom_level; level++)
        application->Window()->MessageReceived(platform::Message(codes::ZoomIn));
    // Both messages are only queued here; the disks are loaded once the event loop below runs.
    PostDisks(1, line.drive1);
    PostDisks(2, line.drive2);
    qt.exec();

    // Stops the machine while the application and its window still exist.
    ClearProgram();
    delete application;
    return 0;
}

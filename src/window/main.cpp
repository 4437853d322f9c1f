// tarvelin: the desktop program.
#include <QApplication>
#include <cstdio>
#include <memory>

#include "core/config/config.h"
#include "core/machine/machine.h"
#include "core/platform/joystick.h"
#include "core/platform/places.h"
#include "core/platform/threads.h"
#include "core/platform/trace.h"
#include "core/platform/version.h"
#include "core/video/composite.h"
#include "window/app.h"
#include "window/command_line.h"
#include "window/debugger_window.h"
#include "window/hard_disk_panel.h"
#include "window/qt_alert.h"
#include "window/quit_signals.h"
#include "window/status_line.h"
#include "window/window.h"

namespace {

// False (with the usage on standard error) for a bad command line.
bool ParseArguments(int argc, char** argv, CommandLine* line) {
    try {
        *line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        return true;
    } catch (const UsageError& error) {
        std::fprintf(stderr, "tarvelin: %s\n%s", error.message.c_str(), CommandLineUsage().c_str());
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Usage errors and --help need no display; the toolkit's own options ("-platform ...")
    // are known only once it has taken them out of argv.
    CommandLine line;
    bool toolkitOptions = false;
    for (int i = 1; i < argc; i++)
        toolkitOptions |= argv[i][0] == '-' && argv[i][1] != '-';
    if (!toolkitOptions && !ParseArguments(argc, argv, &line)) return 2;
    if (line.help) {
        std::fputs(CommandLineUsage().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("tarvelin %s\n", TarvelinVersion);
        return 0;
    }
    // The program's one machine: made before the application objects, destroyed after them.
    auto machine = std::make_unique<Machine>();
    Machine& m = *machine;
    QApplication qt(argc, argv);
    if (toolkitOptions && !ParseArguments(argc, argv, &line)) return 2;

    std::string traceError;
    if (!platform::ChooseTraceFile(line.trace_file, &traceError))
        std::fprintf(stderr, "tarvelin: trace: %s\n", traceError.c_str());
    platform::system_info info = platform::get_system_info();
    // Linux gives no processor type number; a Linux host is never an Apple II.
    platform::Trace("CPU type=%X CPU freq=%iMHz\n", 0,
                    static_cast<int>(info.cpu_clock_hz / 1000000));
    bJoy = new platform::Joystick();
    JoyPlug = 0;
    if (bJoy->CountDevices() >= 1) {
        platform::Trace("Joystick %s\n", bJoy->DeviceName(0).c_str());
        if (bJoy->Open(0) == 0) JoyPlug = 1;
    }
    platform::UseQtAlerts();
    UseWindowNotices();
    LoadConfig(m); // a slots file's problems are alerts
    ApplyRunChoices(m, line.cards);
    ReadDisplayPreferences(m);
    if (!line.rom_dir.empty()) platform::SetRomDirectory(line.rom_dir);
    qt.setQuitOnLastWindowClosed(false); // the main window's quit ends the program

    auto* application = new Application(m);
    if (line.zoom_level >= 0) application->Window()->StartAtZoom(line.zoom_level);
    if (!line.drive1.empty()) application->PostDisks(1, line.drive1);
    if (!line.drive2.empty()) application->PostDisks(2, line.drive2);
    for (int unit : {0, 1})
        if (!line.hard_disk[unit].empty())
            QMetaObject::invokeMethod(
                application,
                [application, unit, path = line.hard_disk[unit]] {
                    LoadHardDisk(application->m, application->Window()->hdLine, unit, path);
                },
                Qt::QueuedConnection);
    for (const std::string& path : line.labels)
        LoadLabelFile(m, path);
    QuitSignals quitOnSignals([application] { application->Window()->Quit(); });
    qt.exec();

    ClearProgram(m);
    delete application;
    if (!platform::CloseTraceFile(&traceError)) {
        std::fprintf(stderr, "tarvelin: trace: %s\n", traceError.c_str());
        return 1;
    }
    return 0;
}

// What the desktop program's tests share: a private environment, recorded alerts, and one
// application object (main window, threads) on a machine of the test, started and ended per
// test.
#pragma once

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/video/display_tables.h"
#include "test_support.h"
#include "window/app.h"
#include "window/config_window.h"
#include "window/window.h"

namespace shell_test {

inline std::mutex alertLock;
inline std::vector<std::string> alerts;

inline void RecordAlert(const std::string&, const std::string& text, const std::string&) {
    std::lock_guard guard(alertLock);
    alerts.push_back(text);
}

inline std::vector<std::string> TakeAlerts() {
    std::lock_guard guard(alertLock);
    return std::exchange(alerts, {});
}

// Settings and runtime files in a temporary directory; the firmware of the test data when it
// is there (without it the machine runs on an empty ROM after its alert).
inline void SetUpEnvironment(const TempDir& home) {
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
    std::string firmware = TestDataFile("apple2/Apple2.rom");
    if (!firmware.empty())
        setenv("TARVELIN_ROM_DIR", firmware.substr(0, firmware.rfind('/')).c_str(), 1);
    platform::SetAlertHandler(RecordAlert);
}

// The program as main brings it up on a fresh machine m, with or without a joystick's menu
// items. The machine outlives the application.
inline VoskApplication* StartProgram(Machine& m, bool joystick = false) {
    JoyPlug = joystick ? 1 : 0;
    auto* application = new VoskApplication(m);
    QTest::qWait(50);
    TakeAlerts();
    return application;
}

// The quit through the menu, then the end of main.
inline void EndProgram(VoskApplication* application) {
    if (application->Window()->isVisible()) application->Window()->close();
    QCoreApplication::processEvents();
    ClearProgram(application->m);
    delete application;
    QCoreApplication::processEvents();
}

} // namespace shell_test

// What the desktop program's tests share: a private environment, recorded alerts, and one
// application object (main window, threads) on a machine of the test, started and ended per
// test.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "core/config/preferences.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/video/display_tables.h"
#include "test_support.h"
#include "window/app.h"
#include "window/config_window.h"
#include "window/qt_file_panel.h"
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
// How the window opens: at zoom 1 (as with "--zoom 1"), as on a first run, or where the last
// run left it.
enum class Opening { AtZoom1, FirstRun, LastPlace };

inline Application* StartProgram(Machine& m, bool joystick = false,
                                 Opening opening = Opening::AtZoom1) {
    JoyPlug = joystick ? 1 : 0;
    if (opening != Opening::LastPlace) std::remove(PreferencesPath().c_str());
    auto* application = new Application(m);
    if (opening == Opening::AtZoom1) application->Window()->StartAtZoom(0);
    QTest::qWait(50);
    TakeAlerts();
    return application;
}

// The quit through the menu, then the end of main.
inline void EndProgram(Application* application) {
    if (application->Window()->isVisible()) application->Window()->close();
    QCoreApplication::processEvents();
    ClearProgram(application->m);
    delete application;
    QCoreApplication::processEvents();
}

// Chooses the main window's menu item with this label, as the user does: a disabled item does
// nothing.
inline void Trigger(const QString& label) {
    for (QAction* menu : mainWindow->mbMenu->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text() == label) {
                item->trigger();
                return;
            }
    QFAIL(qPrintable("no menu item " + label));
}

// Chooses these files in the disk panel of drive 1 or 2, and waits for the choice to be taken.
inline void ChooseDisks(int drive, const std::vector<std::string>& paths) {
    Trigger(drive == 1 ? "Disk 1 (F5/F6)" : "Disk 2 (F7/F8)");
    QVERIFY(fpDisk && fpDisk->IsShown());
    QStringList files;
    for (const std::string& path : paths)
        files << QString::fromStdString(path);
    emit fpDisk->Dialog()->filesSelected(files);
    // As its accept does; then the main window is active again, as the window manager makes it.
    fpDisk->Dialog()->hide();
    mainWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    QTRY_VERIFY(mainWindow->miDisk1->isEnabled()); // the drives are enabled again
}

} // namespace shell_test

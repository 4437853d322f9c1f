/*
 * Sets up a window that deletes itself when closed; its destructor then clears winConfig, so the
 * pointer does not outlive the window.
 */
#include "config/config_window.h"

ConfigWindow* winConfig = nullptr;

ConfigWindow::ConfigWindow() : QWidget(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Configuration");
    resize(400, 300);
}

ConfigWindow::~ConfigWindow() {
    winConfig = nullptr;
}

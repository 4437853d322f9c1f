#include "window/dialog_loops.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

bool InDialogLoop() {
    return QThread::currentThread()->loopLevel() > 1;
}

void DismissDialogs() {
    // The pop-ups first: a menu may be open over a dialog.
    for (bool popups : {true, false})
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() &&
                (popups ? window->windowType() == Qt::Popup : window->isModal()))
                window->close();
}

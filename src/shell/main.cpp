// tarvelin: the desktop program.
#include <QApplication>

#include "platform/qt_alert.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::UseQtAlerts();
    return 0;
}

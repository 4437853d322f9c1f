// Alerts of the desktop program: a warning box with one button, Escape dismisses it.
#include <QMessageBox>
#include <QPushButton>

#include "platform/alert.h"
#include "platform/qt_alert.h"

namespace platform {

namespace {

void ShowQtAlert(const std::string& title, const std::string& text, const std::string& button) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title),
                    QString::fromStdString(text));
    QPushButton* only = box.addButton(QString::fromStdString(button), QMessageBox::AcceptRole);
    box.setDefaultButton(only);
    box.setEscapeButton(only);
    box.exec();
}

} // namespace

void UseQtAlerts() { SetAlertHandler(ShowQtAlert); }

} // namespace platform

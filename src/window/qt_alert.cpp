// Alerts of the desktop program: a warning box with one button, Escape dismisses it. An alert
// raised on another thread is posted to the GUI thread and the caller goes on at once: that
// thread may be one the GUI thread waits for (the processor thread during a pause), so waiting
// for the dismissal could deadlock.
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <cstdio>

#include "core/platform/alert.h"
#include "window/qt_alert.h"

namespace platform {

namespace {

void ShowBox(const QString& title, const QString& text, const QString& button) {
    QMessageBox box(QMessageBox::Warning, title, text);
    QPushButton* only = box.addButton(button, QMessageBox::AcceptRole);
    box.setDefaultButton(only);
    box.setEscapeButton(only);
    box.exec();
}

void ShowQtAlert(const std::string& title, const std::string& text, const std::string& button) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    QString t = QString::fromStdString(title), x = QString::fromStdString(text),
            b = QString::fromStdString(button);
    if (QThread::currentThread() == application->thread())
        ShowBox(t, x, b);
    else
        QMetaObject::invokeMethod(
            application, [t, x, b] { ShowBox(t, x, b); }, Qt::QueuedConnection);
}

} // namespace

void UseQtAlerts() {
    SetAlertHandler(ShowQtAlert);
}

} // namespace platform

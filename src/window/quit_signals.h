// SIGTERM, SIGINT and SIGHUP end the desktop program as its "Quit" does: the images are written
// back and the settings saved.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
  public:
    // `quit` runs on the GUI thread, once per signal received.
    QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

  private:
    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

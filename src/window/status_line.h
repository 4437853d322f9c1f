// The window's status line: the effective speed, the pause, and the notices of the machine.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <cstdint>
#include <string>

struct Machine;

class StatusLine : public QStatusBar {
    Q_OBJECT
  public:
    // Shows the notices raised from now on (any thread), and those raised before it existed.
    StatusLine(Machine& m, QWidget* parent);
    ~StatusLine() override;

    // Once a second of the window's pulse: the speed measured since the last call.
    void Update(bool paused, bool fullSpeed, int64_t nowUs);

    void ShowNotice(const QString& text);
    QString SpeedText() const { return speed_->text(); }

  private:
    Machine& m;
    QLabel* speed_;
    int64_t lastCycles_ = -1, lastUs_ = 0;
};

// Notices of the desktop program: a line on standard error, and the window's status line.
void UseWindowNotices();

// The window's status line: the effective speed, the pause, and the notices of the machine.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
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
    // A notice that stays until its button dismisses it (a disk image that could not be written
    // back); a later notice shows over it for its while. Also a line on standard error.
    void ShowLastingNotice(const QString& text);
    QString LastingNotice() const { return lasting_; }
    QToolButton* DismissButton() const { return dismiss_; }
    QString SpeedText() const { return speed_->text(); }

  private:
    Machine& m;
    QToolButton* dismiss_;
    QString lasting_;
    QLabel* speed_;
    int64_t lastCycles_ = -1, lastUs_ = 0;
};

// Notices of the desktop program: a line on standard error, and the window's status line.
void UseWindowNotices();

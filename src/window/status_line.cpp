/*
 * Shows speed and notices in the window's status bar, and carries notices from whatever thread
 * raises them to the GUI thread. A notice raised while no status line exists waits in a list,
 * which the next StatusLine constructed shows. Timed notices pass over a lasting one, which comes
 * back when they end and goes only when dismissed.
 */
#include "window/status_line.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <mutex>
#include <vector>

#include "core/machine/machine.h"
#include "core/platform/alert.h"

namespace {

// How long a notice stays on the status line.
constexpr int NoticeMs = 15000;

// Guards both shown and waitingNotices, so that a notice is either queued before the constructor
// empties the list or posted to the finished status line.
std::mutex noticeLock;
QPointer<StatusLine> shown;          // the status line of the open window
std::vector<QString> waitingNotices; // raised before it existed

void WindowNotice(const std::string& text) {
    std::fprintf(stderr, "tarvelin: %s\n", text.c_str());
    QString notice = QString::fromStdString(text);
    std::lock_guard guard(noticeLock);
    if (!shown) {
        waitingNotices.push_back(notice);
        return;
    }
    QMetaObject::invokeMethod(
        shown,
        [line = shown, notice] {
            // The QPointer is tested again here, as the status line may have been deleted between
            // the post and this call.
            if (line) line->ShowNotice(notice);
        },
        Qt::QueuedConnection);
}

} // namespace

void UseWindowNotices() {
    platform::SetNoticeHandler(WindowNotice);
}

StatusLine::StatusLine(Machine& m, QWidget* parent)
    : QStatusBar(parent), m(m), dismiss_(new QToolButton(this)), speed_(new QLabel(this)) {
    setObjectName("Status");
    setSizeGripEnabled(false);
    dismiss_->setText("Dismiss");
    dismiss_->setToolTip("Dismiss the notice");
    dismiss_->setFocusPolicy(Qt::NoFocus); // the keys stay with the screen view
    dismiss_->hide();
    addPermanentWidget(dismiss_);
    addPermanentWidget(speed_);
    connect(dismiss_, &QToolButton::clicked, this, [this] {
        // Cleared before clearMessage(), whose messageChanged signal would otherwise bring the
        // lasting notice back.
        lasting_.clear();
        dismiss_->hide();
        clearMessage();
    });
    // A notice shown over the lasting one has had its while: the lasting one again.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (message.isEmpty() && !lasting_.isEmpty())
            QTimer::singleShot(0, this, [this] {
                // Checked again one event-loop turn later: by then a new message may be showing or
                // the notice dismissed.
                if (currentMessage().isEmpty() && !lasting_.isEmpty()) showMessage(lasting_);
            });
    });
    // Held while the waiting notices are shown, so ShowNotice must not take noticeLock itself: the
    // mutex is not recursive.
    std::lock_guard guard(noticeLock);
    shown = this;
    for (const QString& notice : std::exchange(waitingNotices, {}))
        ShowNotice(notice);
}

StatusLine::~StatusLine() {
    std::lock_guard guard(noticeLock);
    if (shown == this) shown = nullptr;
}

void StatusLine::ShowNotice(const QString& text) {
    // The newest is shown; those of the last while are its tooltip.
    QString earlier = currentMessage().isEmpty() ? QString() : toolTip();
    // The tooltip grows only while a message is showing; once the line is empty, the next notice
    // starts it afresh.
    setToolTip(earlier.isEmpty() ? text : earlier + "\n" + text);
    showMessage(text, NoticeMs);
}

void StatusLine::ShowLastingNotice(const QString& text) {
    std::fprintf(stderr, "tarvelin: %s\n", qPrintable(text));
    lasting_ = lasting_.isEmpty() ? text : lasting_ + " " + text;
    setToolTip(lasting_);
    // Without a timeout the message stays; further lasting notices are joined to it rather than
    // replacing it.
    showMessage(lasting_);
    dismiss_->show();
}

void StatusLine::Update(bool paused, bool fullSpeed, int64_t nowUs) {
    int64_t cycles = m.clock.RunCycles.load(std::memory_order_relaxed);
    if (paused) {
        speed_->setText("Paused");
    } else if (lastCycles_ >= 0 && nowUs > lastUs_) {
        double mhz =
            static_cast<double>(cycles - lastCycles_) / static_cast<double>(nowUs - lastUs_);
        speed_->setText(QString::number(mhz, 'f', 2) + (fullSpeed ? " MHz, full speed" : " MHz"));
    }
    // Also stored while paused, so the first speed after a pause is measured from the last paused
    // call, not from before the pause.
    lastCycles_ = cycles;
    lastUs_ = nowUs;
}

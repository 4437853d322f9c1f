/*
 * Turns a change of the tape's state into a redraw of its view. The handler may run on another
 * thread, so it only queues the update.
 */
#include "sound/tape_panel.h"

#include <QMetaObject>
#include <atomic>

#include "sound/tape.h"

namespace {
std::atomic<TapeView*> lookingView{nullptr};

void PostTapeRedraw() {
    TapeView* view = lookingView.load();
    if (view)
        QMetaObject::invokeMethod(
            view, [view] { view->update(); }, Qt::QueuedConnection);
}
} // namespace

TapeView::TapeView(QRect frame, const char* name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setGeometry(frame);
}

void ConnectTapeLook(TapeView* view) {
    // Stored before the handler is installed, so the handler's first call finds the view.
    lookingView.store(view);
    SetTapeLookHandler(view ? PostTapeRedraw : nullptr);
}

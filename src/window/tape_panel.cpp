#include "window/tape_panel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

#include "core/machine/machine.h"
#include "core/sound/tape.h"

QPointF Triangle[3];

namespace {
// Read and written on the GUI thread only.
QPointer<TapeView> lookedAt;

// Runs on any thread: the redraw goes to the GUI thread as a posted call.
void PostTapeRedraw() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(
        application,
        [] {
            if (lookedAt) lookedAt->update();
        },
        Qt::QueuedConnection);
}
} // namespace

TapeView::TapeView(Machine& m, QRect frame, const char* name, QWidget* parent)
    : QWidget(parent), m(m) {
    setObjectName(name);
    setGeometry(frame);
    Triangle[0] = QPointF(5, 0);
    Triangle[1] = QPointF(15, 5);
    Triangle[2] = QPointF(5, 10);
}

// The whole panel, whatever was exposed; on the GUI thread, so no window lock is needed.
void TapeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m.tape.TapeLec.load(std::memory_order_relaxed) ? QColor(0, 255, 0)
                                                                    : Qt::black);
    painter.drawPolygon(Triangle, 3);
    painter.fillRect(QRect(QPoint(20, 0), QPoint(30, 10)),
                     m.tape.TapeEcr.load(std::memory_order_relaxed) ? QColor(255, 0, 0)
                                                                    : Qt::black);
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(Triangle[0], Triangle[1]);
    painter.drawLine(Triangle[0], Triangle[2]);
    painter.drawLine(20, 0, 30, 0);
    painter.drawLine(20, 0, 20, 10);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(Triangle[1], Triangle[2]);
    painter.drawLine(30, 10, 30, 0);
    painter.drawLine(30, 10, 20, 10);
}

void ConnectTapeLook(Machine& m, TapeView* view) {
    lookedAt = view;
    SetTapeLookHandler(m, PostTapeRedraw);
}

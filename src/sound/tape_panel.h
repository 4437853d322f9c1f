// The cassette's status view: a play triangle, green while a tape plays, and a record square,
// red while a recording runs; black when idle.
#pragma once

#include <QRect>
#include <QWidget>

class TapeView : public QWidget {
    Q_OBJECT
  public:
    TapeView(QRect frame, const char* name, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The outline of the play triangle in view coordinates.
extern QPointF Triangle[3];

// Installs the TapeLook handler that posts a redraw of `view` to the GUI thread (any thread may
// call TapeLook). A null view, or one deleted since, is not redrawn.
void ConnectTapeLook(TapeView* view);

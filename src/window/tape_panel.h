// The cassette's status view: a play triangle, green while a tape plays, and a record square,
// red while a recording runs; black when idle.
#pragma once

#include <QRect>
#include <QWidget>

struct Machine;

class TapeView : public QWidget {
    Q_OBJECT
  public:
    TapeView(Machine& m, QRect frame, const char* name, QWidget* parent);

    Machine& m;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The outline of the play triangle in view coordinates.
extern QPointF Triangle[3];

// Installs m's TapeLook handler, which posts a redraw of `view` to the GUI thread (any thread may
// call TapeLook). A null view, or one deleted since, is not redrawn.
void ConnectTapeLook(Machine& m, TapeView* view);

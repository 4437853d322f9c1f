// The cassette panel of the main window (placeholder until the real panel lands).
#pragma once

#include <QRect>
#include <QWidget>

class TapeView : public QWidget {
    Q_OBJECT
  public:
    TapeView(QRect frame, const char* name, QWidget* parent);
};

// Installs the TapeLook handler that posts a redraw of view to the GUI thread.
void ConnectTapeLook(TapeView* view);

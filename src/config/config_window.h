// The configuration window (placeholder until the real window lands).
#pragma once

#include <QWidget>

class ConfigWindow : public QWidget {
    Q_OBJECT
  public:
    ConfigWindow();
    ~ConfigWindow() override;
};

extern ConfigWindow* winConfig; // null when closed

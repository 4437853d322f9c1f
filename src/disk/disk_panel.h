// The drive panels of the main window (placeholder until the real panels land).
#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>

#include "platform/message.h"

class DiskView : public QWidget {
    Q_OBJECT
  public:
    DiskView(int drive, QRect frame, const char* name, QWidget* parent);
    void SetupAll();
    void SetLed(int state);
    void SetTrack(int position);
    void SetEnabled(bool enabled);
    void MessageReceived(const platform::Message& message);

  signals:
    void Command(uint32_t code);

  private:
    int drive_;
};

// The pulse's panel updates, then both change flags of both drives cleared.
void UpdateDiskPanels(DiskView* drive1, DiskView* drive2);

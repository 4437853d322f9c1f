// The hard disk in the window: a panel line with each unit's image and a light while it moves
// blocks, and the choice of unit 1's image from the "Hard disk..." menu entry.
#pragma once

#include <QLabel>
#include <QTimer>
#include <cstdint>

struct Machine;

class HardDiskLine : public QLabel {
    Q_OBJECT
  public:
    HardDiskLine(Machine& m, QRect frame, QWidget* parent);
    // The units' images and lights as they are now.
    void Refresh();

  private:
    Machine& m;
    QTimer poll_;
    uint32_t seen_[2] = {0, 0};
};

// Asks for a ProDOS volume and puts it in unit 1 of the hard disk (the card goes into slot 7
// when it is not in the machine); a refusal is alerted with its reason.
void ChooseHardDisk(Machine& m, QWidget* parent, HardDiskLine* line);

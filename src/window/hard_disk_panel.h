// The hard disk in the window: a panel line with each unit's image and a light while it moves
// blocks, and the choice and eject of each unit's image from the menu.
#pragma once

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <cstdint>
#include <string>

struct Machine;

class HardDiskLine : public QLabel {
    Q_OBJECT
  public:
    // ejectItems: the menu's eject items of units 1 and 2, on while their unit holds an image.
    HardDiskLine(Machine& m, QRect frame, QWidget* parent, QAction* const* ejectItems);
    // The units' images and lights as they are now.
    void Refresh();

  private:
    Machine& m;
    QTimer poll_;
    uint32_t seen_[2] = {0, 0};
    QAction* ejects_[2];
};

// Asks for a ProDOS volume and puts it in the unit (0 or 1) of the hard disk (the card goes
// into slot 7 when it is not in the machine); a refusal is alerted with its reason.
void ChooseHardDisk(Machine& m, QWidget* parent, HardDiskLine* line, int unit);
// Puts the volume at path in the unit, as the choice does (the menu's, or the command line's).
void LoadHardDisk(Machine& m, HardDiskLine* line, int unit, const std::string& path);
// Writes the unit's image back when changed (a failure has its alert) and empties the unit.
void EjectHardDisk(Machine& m, HardDiskLine* line, int unit);

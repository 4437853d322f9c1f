// The drive panels of the control strip: the drive button with its motor LED and head strip,
// and the pop-up menu of the drive's image list.
#pragma once

#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <cstdint>

struct Machine;
class QAction;
class QActionGroup;
class QMenu;
class SDrive;

// A button whose label, when it is wider than the button, shows its start and end around an
// ellipsis (the whole of it stays its text).
class ElidedButton : public QPushButton {
    Q_OBJECT
  public:
    using QPushButton::QPushButton;
    QString ShownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The motor LED: a black or red disc of 5 x 5 pixels.
class LedView : public QWidget {
    Q_OBJECT
  public:
    LedView(int drive, QRect frame, const char* name, QWidget* parent);
    int32_t LedState = 0; // 0 off, 1 on
    int32_t Drive;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The head strip: one pixel column per track, a blue tick at the head's track.
class TrackView : public QWidget {
    Q_OBJECT
  public:
    TrackView(int drive, QRect frame, const char* name, QWidget* parent);
    // The strip becomes `tracks` columns wide and 4 pixels high (rows 0..3).
    void TrackMax(int tracks);
    int32_t HeadPos = 0; // half-track
    int32_t Drive;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class DiskView : public QWidget {
    Q_OBJECT
  public:
    // The panel of drive `drive` (1 or 2) of the usual Disk II (slot 0: slot 6's, else the
    // first), or of the Disk II in `slot`.
    DiskView(Machine& m, int drive, QRect frame, const char* name, QWidget* parent, int slot = 0);
    // Fills the image menu with the drive's list (the field hidden while it is empty) and sizes
    // the strip to its track count. It may be called from the menu's own items.
    void SetupAll();
    void SetLed(int state);
    void SetTrack(int position); // half-track
    void SetEnabled(bool enabled);
    // The choice of an entry in the image menu or by the keys F5-F8: the drive switches to
    // list entry `index`. The entry in the drive, or an index outside the list, does nothing.
    void SwitchTo(int index);

    // The pulse's update: HeadMoved -> SetTrack, MotorChanged -> SetLed, both flags cleared.
    void Update();

    Machine& m;
    int32_t Drive;
    int32_t Slot;
    QPushButton* Button;
    QMenu* ImageMenu = nullptr;         // owned by ImageField
    ElidedButton* ImageField = nullptr; // the name of the image in the drive, its path the tip
    LedView* Led;
    TrackView* Track;

  signals:
    void ImagesWanted(int drive); // the drive button was clicked
    // The image menu's switch and Eject.
    void ProtectWanted(int drive);
    void EjectWanted(int drive);

  private:
    SDrive* drive() const;
    void MarkEntry(int index);
    // The field shows the name of list entry `index`, marked when the image is read-only.
    void ShowImageName(int index);
    QActionGroup* entries_ = nullptr; // the list's entries, above entriesEnd_
    QAction* entriesEnd_ = nullptr;   // the separator
    QAction* protect_ = nullptr;      // the write-protect switch
};

// The drive of a panel, null when the slot holds no Disk II.
SDrive* PanelDrive(Machine& m, int slot, int drive);
// The pulse's panel updates of both drives (DiskView::Update).
void UpdateDiskPanels(Machine& m, DiskView* drive1, DiskView* drive2);

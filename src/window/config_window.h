// The configuration window: four tabs of controls that change the settings at once, and "OK".
#pragma once

#include <QSlider>
#include <QWidget>
#include <cstdint>
#include <vector>

struct CardKind;
struct Machine;
class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ConfigWindow;

// The processor speed slider, 0..100 (MagicSpeed positions), with its label above, its status
// text beside the label, six tick marks below and the two limit labels under the ends.
class SpeedSlider : public QSlider {
    Q_OBJECT
  public:
    SpeedSlider(QRect frame, const char* label, int min, int max, QWidget* parent);
    // The status text for the thumb's position: "Speed=%6.2f MHz" or "Speed=%6.0f kHz".
    const char* UpdateText();
    void SetLimitLabels(const char* left, const char* right);

    QLabel* Label;
    QLabel* Status;
    QLabel* MinLabel;
    QLabel* MaxLabel;

  signals:
    // The committed value (thumb released, or a key step).
    void Committed(int position);

  private:
    char text_[64] = {};
};

class CPUConfigView : public QWidget {
    Q_OBJECT
  public:
    explicit CPUConfigView(ConfigWindow* window);
    Machine& m;
    SpeedSlider* Slider;
    QCheckBox* Model;
};

// The RAM and the cards of the machine's description: a check box for each card of the table
// (in or out) with the pop-up menu of its slot.
class SlotsConfigView : public QWidget {
    Q_OBJECT
  public:
    explicit SlotsConfigView(ConfigWindow* window);
    // Shows the machine's description.
    void ShowCards();

    Machine& m;
    QRadioButton* SmallRam; // 48 KiB
    QRadioButton* FullRam;  // 64 KiB, the language card in slot 0
    struct CardRow {
        const CardKind* kind;
        QCheckBox* in;
        QPushButton* slot; // its menu: "Slot 1" to "Slot 7"
    };
    std::vector<CardRow> Cards;
};

class VideoConfigView : public QWidget {
    Q_OBJECT
  public:
    explicit VideoConfigView(ConfigWindow* window);
    // Shows DisplayModel in the display menu; with apply, the screen is redrawn in it.
    void VideoDisplay(bool apply);
    // Shows JoyMaximum, truncated, in the Maximum field.
    void ShowMaximum();

    Machine& m;
    QLineEdit* Maximum;
    QMenu* DisplayMenu;
    QPushButton* DisplayField;
    QMenu* ColorMenu;
    QMenu* MonochromeMenu;
    QAction *Standard, *Modified, *White, *Green, *Amber;
    // The composite model on each monitor (Phosphor order).
    QMenu* CompositeMenu;
    QAction* Composite[4];
    QCheckBox* Scanlines;
    QMenu* FilterMenu;
    QPushButton* FilterField;
    QAction *NoFiltering, *Light, *Medium, *Heavy;
    QRadioButton* JoyTime;
    QRadioButton* JoyIteration;
    QCheckBox* SpeakerOut;
    QCheckBox* TapeOut;
};

class DiskConfigView : public QWidget {
    Q_OBJECT
  public:
    explicit DiskConfigView(ConfigWindow* window);
    Machine& m;
    QCheckBox* Turbo;
    QRadioButton* DosSkew;
    QRadioButton* ProDosSkew;
};

class ConfigWindow : public QWidget { // a top-level window, deletes itself on close
    Q_OBJECT
  public:
    explicit ConfigWindow(Machine& m);
    ~ConfigWindow() override;
    Machine& m;
    QPushButton* OkButton;
    QTabWidget* Tabs;
    CPUConfigView* CPUTab;
    VideoConfigView* VideoTab;
    DiskConfigView* DiskTab;
    SlotsConfigView* SlotsTab;
    QWidget* Background;

  protected:
    void closeEvent(QCloseEvent* event) override;
};

extern ConfigWindow* winConfig; // null when closed

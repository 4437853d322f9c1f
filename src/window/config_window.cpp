/*
 * Builds the configuration window, whose tabs hold one view each for the processor, for video with
 * joystick and sound, for the disk and for the slots. Controls are wired to the machine by
 * lambdas: simple settings are stored directly, while those that must not change in the middle of
 * a slice go through ChangeMachine. The views read the machine when they are built. Where one
 * choice affects several controls, ShowCards, ShowMaximum and VideoDisplay read the machine again
 * and set the controls from it.
 */
#include "window/config_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/description.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/sound/speaker.h"
#include "core/video/composite.h"
#include "core/video/graphic.h"

// Every control applies its setting at once. All of this runs on the GUI thread, so the window
// needs no lock of its own.

ConfigWindow* winConfig = nullptr;

namespace {

constexpr int WindowWidth = 400;
constexpr int WindowHeight = 250;

// A check box that calls clicked with its new state when the user clicks it.
QCheckBox* CheckBox(QWidget* parent, const char* name, const char* label, QRect frame, bool on,
                    std::function<void(bool)> clicked) {
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(name);
    box->setGeometry(frame);
    box->setChecked(on);
    // clicked, unlike toggled, is not emitted by setChecked, so ShowCards can set a box without
    // running its action. With parent as the context object the connection ends when the parent is
    // destroyed.
    QObject::connect(box, &QCheckBox::clicked, parent, std::move(clicked));
    return box;
}

// A radio button that calls clicked when the user picks it, even if it is already on. Qt makes the
// radio buttons of one parent exclude each other, so a view can hold one such set without a button
// group.
QRadioButton* RadioButton(QWidget* parent, const char* name, const char* label, QRect frame,
                          std::function<void()> clicked) {
    auto* button = new QRadioButton(label, parent);
    button->setObjectName(name);
    button->setGeometry(frame);
    QObject::connect(button, &QRadioButton::clicked, parent, std::move(clicked));
    return button;
}

// A checkable menu item of `owner` that calls chosen when the user picks it.
QAction* MenuItem(QMenu* menu, const char* label, QWidget* owner, std::function<void()> chosen) {
    QAction* item = menu->addAction(label);
    item->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked, so marks can be set freely.
    // Picking a checkable item outside an exclusive group flips its mark, even from on to off;
    // VideoDisplay and ShowCards therefore set the marks again after a choice.
    QObject::connect(item, &QAction::triggered, owner, std::move(chosen));
    return item;
}

// A pop-up menu field: its label in the first `divider` pixels, then the menu's button.
QPushButton* MenuField(QWidget* parent, const char* name, const char* label, QRect frame,
                       int divider, QMenu* menu) {
    auto* text = new QLabel(label, parent);
    text->setGeometry(frame.x(), frame.y(), divider, frame.height());
    auto* field = new QPushButton(parent);
    field->setObjectName(name);
    // setMenu does not take ownership, so the menu needs a parent of its own.
    field->setMenu(menu);
    // For a frame at x 40, 201 wide, with a divider of 50, the label covers 40 to 89 and the
    // button starts at 90 with a width of 151.
    field->setGeometry(frame.x() + divider, frame.y(), frame.width() - divider, frame.height());
    return field;
}

// JoyMaximum as the Maximum field shows it: truncated to an integer.
int TruncatedMaximum(Machine& m) {
    float maximum = m.game.JoyMaximum.load(std::memory_order_relaxed);
    // Converting a NaN or a value outside int's range to int is undefined, so these cases are
    // settled before the cast. INT_MAX rounds up to 2147483648 as a float, hence the comparison
    // with >=. Within the range the fraction is dropped: 2.9 shows as 2.
    if (std::isnan(maximum)) return 0;
    if (maximum >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (maximum <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(maximum);
}

// The leading integer of `text` as "%i" reads it: decimal, 0 octal, 0x hexadecimal, after
// blanks and an optional sign. False when the text does not start with one.
bool ParseInteger(const QString& text, int* value) {
    QByteArray bytes = text.toLatin1();
    const char* start = bytes.constData();
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "010" gives 8 and "0x10" gives 16. Text after the
    // number is ignored, so "256 reads" gives 256. If no number was read, end is still at start. A
    // number too large for long long comes back as that type's limit, which the clamp then brings
    // into int's range.
    long long parsed = std::strtoll(start, &end, 0);
    if (end == start) return false;
    *value = static_cast<int>(std::clamp<long long>(parsed, INT_MIN, INT_MAX));
    return true;
}

// The speed, its slice length and the pacing anchor change together, between two slices.
void ChangeSpeed(Machine& m, int position) {
    int speed = MagicSpeed(position);
    ChangeMachine(m, [speed](Machine& m) { SetSpeed(m, speed); });
}

} // namespace

// The labels are children of parent, beside the slider and not inside it, because they lie outside
// its area. Only the position and width of frame count: the title and status take 16 pixels at the
// top, the bar starts at y + 18 with the height of its size hint, and the limits follow directly
// below it.
SpeedSlider::SpeedSlider(QRect frame, const char* label, int min, int max, QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
    setObjectName("CPU Speed");
    setRange(min, max);
    setTracking(false); // the value is committed when the thumb is released
    setTickPosition(QSlider::TicksBelow);
    setTickInterval((max - min) / 5); // six marks
    QPalette colours = palette();
    colours.setColor(QPalette::Button, QColor(0, 100, 100));     // the bar
    colours.setColor(QPalette::Highlight, QColor(50, 200, 150)); // the part in use
    setPalette(colours);
    Label = new QLabel(label, parent);
    Label->setGeometry(frame.x(), frame.y(), frame.width() / 2, 16);
    Status = new QLabel(parent);
    Status->setObjectName("CPU Speed status");
    Status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The right half takes the odd pixel: a width of 251 is split into 125 and 126.
    Status->setGeometry(frame.x() + frame.width() / 2, frame.y(), frame.width() - frame.width() / 2,
                        16);
    int barHeight = sizeHint().height();
    setGeometry(frame.x(), frame.y() + 18, frame.width(), barHeight);
    MinLabel = new QLabel(parent);
    MaxLabel = new QLabel(parent);
    MaxLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    int limitsTop = frame.y() + 18 + barHeight;
    MinLabel->setGeometry(frame.x(), limitsTop, frame.width() / 2, 16);
    MaxLabel->setGeometry(frame.x() + frame.width() / 2, limitsTop,
                          frame.width() - frame.width() / 2, 16);
    Status->setText(UpdateText());
    // With tracking off, a drag moves sliderPosition but not value. sliderMoved keeps the text in
    // step while the thumb is held, and valueChanged, on release, sends the commit. A setValue
    // from code that changes the value also ends in Committed.
    connect(this, &QSlider::sliderMoved, this, [this] { Status->setText(UpdateText()); });
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        Status->setText(UpdateText());
        emit Committed(value);
    });
}

// Uses sliderPosition, which follows the thumb, and not value, which waits for the release. The
// result points into text_ and lasts until the next call; the labels keep a copy.
const char* SpeedSlider::UpdateText() {
    int position = sliderPosition();
    int speed = MagicSpeed(position);
    // The speed is in kHz, so from position 40 on it is divided by 1000: a speed of 1500 would
    // show there as 1.50 MHz.
    if (position > 39)
        std::snprintf(text_, sizeof text_, "Speed=%6.2f MHz", static_cast<float>(speed) / 1000);
    else
        std::snprintf(text_, sizeof text_, "Speed=%6.0f kHz", static_cast<float>(speed));
    return text_;
}

void SpeedSlider::SetLimitLabels(const char* left, const char* right) {
    MinLabel->setText(left);
    MaxLabel->setText(right);
}

CPUConfigView::CPUConfigView(ConfigWindow* window) : m(window->m) {
    setObjectName("CPU");
    Slider = new SpeedSlider(QRect(10, 110, 251, 21), "CPU Speed (MHz)", 0, 100, this);
    // Set before the slider reports its commits, so that opening the window changes nothing.
    Slider->setValue(InvMagicSpeed(m.clock.Speed.load()));
    Slider->Status->setText(Slider->UpdateText());
    Slider->SetLimitLabels("1 kHz", "8 MHz");
    connect(Slider, &SpeedSlider::Committed, this,
            [this](int position) { ChangeSpeed(m, position); });
    Model = CheckBox(this, "CPU:Model", "65C02 processor", QRect(20, 40, 131, 21),
                     m.cpu.CMOS.load() != 0, [this](bool on) { m.cpu.CMOS.store(on); });
}

SlotsConfigView::SlotsConfigView(ConfigWindow* window) : m(window->m) {
    setObjectName("Slots");
    // Another RAM is another machine: it starts again as at power-on.
    auto ramButton = [this](int kib) {
        return [this, kib] {
            ChangeMachine(m, [kib](Machine& m) {
                MachineDescription d = DescribeMachine(m);
                // A click on the size already in use is reported too, and must not restart the
                // machine.
                if (d.ramKiB == kib) return;
                d.ramKiB = kib;
                ChangeDescription(m, d);
                // Memory and processor start anew in the same change as the new description, so
                // the emulation does not run with the new RAM size on the old state.
                InitMem(m);
                InitCPU(m);
            });
            ShowCards();
        };
    };
    auto* ramLabel = new QLabel("RAM", this);
    ramLabel->setGeometry(20, 10, 40, 21);
    SmallRam = RadioButton(this, "RAM:48", "48 KiB", QRect(70, 10, 80, 21), ramButton(SmallRamKiB));
    FullRam = RadioButton(this, "RAM:64", "64 KiB (language card)", QRect(150, 10, 200, 21),
                          ramButton(FullRamKiB));
    const char* restarts = "Changing the RAM restarts the machine (memory as at power-on)";
    SmallRam->setToolTip(restarts);
    FullRam->setToolTip(restarts);
    int top = 45;
    for (size_t i = 0; i < CardKindCount; i++) {
        // Points into CardKinds and not at a loop variable, so the lambdas and the row can keep it
        // after the loop.
        const CardKind* kind = &CardKinds[i];
        if (!GoesInSlots(*kind)) continue;
        std::string title = kind->title;
        QCheckBox* in =
            CheckBox(this, ("Cards:" + title).c_str(), kind->title, QRect(20, top, 150, 21), false,
                     [this, kind](bool on) {
                         // No slot is named here, so ShowCards has to read back from the machine
                         // where the card went, or that it did not go in.
                         ChangeMachine(m, [kind, on](Machine& m) { SetCardIn(m, kind->name, on); });
                         ShowCards();
                     });
        auto* menu = new QMenu(this);
        // The items are added in slot order, so slot n is item n - 1; ShowCards relies on this and
        // also gives them their texts. Slot 0 is not offered.
        for (int slot = 1; slot < 8; slot++)
            MenuItem(menu, "", this, [this, kind, slot] {
                // The description is read, edited and put back within one ChangeMachine call, so
                // it cannot go stale in between.
                ChangeMachine(m, [kind, slot](Machine& m) {
                    MachineDescription d = DescribeMachine(m);
                    PlaceCard(d.cards, slot, kind);
                    ChangeDescription(m, d);
                });
                ShowCards();
            });
        auto* field = new QPushButton(this);
        field->setObjectName(QString::fromStdString("Slot:" + title));
        field->setMenu(menu);
        field->setGeometry(180, top, 150, 24);
        Cards.push_back({kind, in, field});
        top += 30;
    }
    // Comes after the loop because it fills in the texts and marks of the finished rows.
    ShowCards();
}

void SlotsConfigView::ShowCards() {
    MachineDescription d;
    // d is filled through a reference, so the function must have run when ChangeMachine returns.
    // The rest works on this copy, outside the change.
    ChangeMachine(m, [&d](Machine& m) { d = DescribeMachine(m); });
    (d.ramKiB == SmallRamKiB ? SmallRam : FullRam)->setChecked(true);
    for (const CardRow& row : Cards) {
        // 0 stands for no slot. If a kind is in several slots the highest is shown: with slots 2
        // and 5 the loop ends with 5.
        int at = 0;
        for (int slot = 1; slot < 8; slot++)
            if (FindCardKind(d.cards[slot]) == row.kind) at = slot;
        row.in->setChecked(at != 0);
        row.slot->setText(at ? QString("Slot %1").arg(at) : QString("No slot"));
        // A slot another card holds is not offered: the card comes out of it first.
        QList<QAction*> items = row.slot->menu()->actions();
        for (int slot = 1; slot < 8; slot++) {
            // Null when no card kind is found for the slot, which then counts as free and can be
            // picked.
            const CardKind* there = FindCardKind(d.cards[slot]);
            QAction* item = items[slot - 1];
            item->setChecked(slot == at);
            item->setEnabled(!there || there == row.kind);
            item->setText(there && there != row.kind
                              ? QString("Slot %1: %2").arg(slot).arg(there->title)
                              : QString("Slot %1").arg(slot));
        }
    }
}

VideoConfigView::VideoConfigView(ConfigWindow* window) : m(window->m) {
    setObjectName("Video/Joystick/Sound");
    // The display model of an item, shown and applied at once.
    auto displayItem = [this](QMenu* menu, const char* label, int32_t model) {
        return MenuItem(menu, label, this, [this, model] {
            // Stored first, because VideoDisplay reads the model back to set the marks and the
            // field's text.
            m.video.DisplayModel.store(model);
            VideoDisplay(true);
        });
    };
    DisplayMenu = new QMenu("Color", this);
    ColorMenu = DisplayMenu->addMenu("Color");
    Standard = displayItem(ColorMenu, "Standard", 4);
    Modified = displayItem(ColorMenu, "Modified", 5);
    MonochromeMenu = DisplayMenu->addMenu("Monochrome");
    White = displayItem(MonochromeMenu, "White", 1);
    Green = displayItem(MonochromeMenu, "Green", 2);
    Amber = displayItem(MonochromeMenu, "Amber", 3);
    CompositeMenu = DisplayMenu->addMenu("Composite");
    const char* const monitors[] = {"Color monitor", "White monitor", "Green monitor",
                                    "Amber monitor"};
    // The index is both the place in monitors and the phosphor number stored, so the labels must
    // stay in the order of those numbers.
    for (int32_t phosphor = 0; phosphor < 4; phosphor++)
        Composite[phosphor] = MenuItem(CompositeMenu, monitors[phosphor], this, [this, phosphor] {
            // The phosphor goes in first, so it is already in place when the composite model takes
            // effect.
            m.video.Phosphor.store(phosphor);
            m.video.DisplayModel.store(CompositeModel);
            VideoDisplay(true);
        });
    Scanlines = CheckBox(this, "Display:Scanlines", "Scanlines", QRect(250, 80, 101, 21),
                         m.video.Scanlines.load(), [this](bool on) {
                             m.video.Scanlines.store(on);
                             // The refresh redraws only what is marked, so the whole pages are
                             // marked to show the new setting everywhere.
                             ChangeMachine(m, [](Machine& m) { GraphicModeUpdate(m); });
                         });

    auto filterItem = [this](const char* label, int32_t level) {
        // FilterMenu is read when the lambda is called, not when it is defined, so the calls must
        // stay below the line that creates the menu.
        return MenuItem(FilterMenu, label, this,
                        [this, level] { m.speaker.filterStrength.store(level); });
    };
    FilterMenu = new QMenu("Filter", this);
    // An action group is exclusive by default: picking one level clears the mark of the others,
    // and no function has to set them again.
    auto* filters = new QActionGroup(FilterMenu);
    NoFiltering = filterItem("No filtering", 0);
    Light = filterItem("Light", 1);
    Medium = filterItem("Medium", 2);
    Heavy = filterItem("Heavy", 3);
    QAction* levels[] = {NoFiltering, Light, Medium, Heavy};
    int32_t filter = m.speaker.filterStrength.load();
    // filter indexes levels below, so a value outside 0 to 3 is replaced by 1, in the machine as
    // well: 7 becomes Light.
    if (filter < 0 || filter > 3) m.speaker.filterStrength.store(filter = 1);
    for (QAction* level : levels)
        filters->addAction(level);
    levels[filter]->setChecked(true);

    SpeakerOut =
        CheckBox(this, "Out:Speaker", "Speaker Out", QRect(250, 20, 101, 21),
                 m.speaker.audible.load() != 0, [this](bool on) { m.speaker.audible.store(on); });
    TapeOut = CheckBox(this, "Out:Tape", "Tape Out", QRect(250, 50, 101, 21),
                       m.tape.OutTape.load() != 0, [this](bool on) { m.tape.OutTape.store(on); });
    // Each way of reading the joystick has its own maximum, shown in the field.
    auto joystickButton = [this](int32_t control, float maximum) {
        return [this, control, maximum] {
            // Picking a method, even the one already on, replaces a maximum typed earlier with the
            // method's own: 3060 for cycles, 256 for reads.
            m.game.JoyControl.store(control);
            m.game.JoyMaximum.store(maximum);
            ShowMaximum();
        };
    };
    JoyTime = RadioButton(this, "Joystick:Time Controlled", "Paddles timed in cycles",
                          QRect(20, 100, 131, 21), joystickButton(1, 3060.0f));
    // The size hint follows the font and the label's length, so the text is not cut at the 131
    // pixels given above.
    JoyTime->resize(JoyTime->sizeHint());
    JoyTime->setToolTip("A paddle reads as set for a time in cycles after the strobe, as the "
                        "][+'s timers do; Maximum: the cycles of the full turn");
    JoyIteration = RadioButton(this, "Joystick:Iteration", "Paddles counted in reads",
                               QRect(20, 130, 131, 21), joystickButton(0, 256.0f));
    JoyIteration->resize(JoyIteration->sizeHint());
    JoyIteration->setToolTip("A paddle reads as set for a number of reads after the strobe; "
                             "Maximum: the reads of the full turn");
    auto* maximumLabel = new QLabel("Maximum", this);
    maximumLabel->setGeometry(220, 110, maximumLabel->sizeHint().width(), 24);
    Maximum = new QLineEdit("12345", this);
    Maximum->setObjectName("Joystick:Maximum:");
    // right() is the last pixel inside the label: if that is 279 the field starts at 285, which
    // leaves five pixels free.
    Maximum->setGeometry(maximumLabel->geometry().right() + 6, 110, 60, 24);
    ShowMaximum();
    (m.game.JoyControl.load() ? JoyTime : JoyIteration)->setChecked(true);
    // Emitted on Enter and on loss of focus. An accepted text stays as typed: 0x10 is stored as 16
    // but still reads 0x10.
    connect(Maximum, &QLineEdit::editingFinished, this, [this] {
        int maximum = 0;
        if (ParseInteger(Maximum->text(), &maximum))
            m.game.JoyMaximum.store(static_cast<float>(maximum));
        else // not a number: the previous value stays, and shows again
            ShowMaximum();
    });

    DisplayField = MenuField(this, "Display", "Display", QRect(40, 20, 201, 24), 50, DisplayMenu);
    FilterField = MenuField(this, "Sound", "Sound filter", QRect(40, 50, 201, 24), 70, FilterMenu);
    // Set by hand, because the setChecked above emits no triggered signal; later choices arrive
    // through the connection below.
    FilterField->setText(levels[filter]->text());
    connect(filters, &QActionGroup::triggered, FilterField,
            [this](QAction* level) { FilterField->setText(level->text()); });
    // Must follow the creation of DisplayField, whose text it sets. With false it only shows the
    // current model, so opening the window recolours nothing.
    VideoDisplay(false);
}

void VideoConfigView::ShowMaximum() {
    Maximum->setText(QString::number(TruncatedMaximum(m)));
}

// Sets the marks of the items and submenus and the field's text from DisplayModel and Phosphor.
// With apply it then has the colours rebuilt and the screen redrawn.
void VideoConfigView::VideoDisplay(bool apply) {
    static const char* const labels[] = {
        "Hi-res off", "White monochrome", "Green monochrome", "Amber monochrome",
        "Color",      "Color modified"};
    struct ModelItem {
        QAction* item;
        int32_t model;
    };
    // Model 0 has a label but no item, so nothing is marked while it is in use.
    const ModelItem items[] = {{Standard, 4}, {Modified, 5}, {White, 1}, {Green, 2}, {Amber, 3}};
    int32_t model = m.video.DisplayModel.load(), phosphor = m.video.Phosphor.load();
    for (const ModelItem& entry : items)
        entry.item->setChecked(model == entry.model);
    for (int32_t i = 0; i < 4; i++)
        Composite[i]->setChecked(model == CompositeModel && phosphor == i);
    // The submenu that holds the choice is marked too.
    for (QMenu* submenu : {ColorMenu, MonochromeMenu, CompositeMenu}) {
        bool holds = false;
        for (QAction* item : submenu->actions())
            holds |= item->isChecked();
        submenu->menuAction()->setCheckable(true);
        submenu->menuAction()->setChecked(holds);
    }
    // The composite model is handled first because it has no entry in labels. Other values outside
    // 0 to 5 show the text of model 0, which keeps the index within the array.
    if (model == CompositeModel)
        DisplayField->setText(phosphor == ColourMonitor
                                  ? QString("Composite")
                                  : QString("Composite ") + PhosphorName(phosphor));
    else
        DisplayField->setText(model >= 0 && model <= 5 ? labels[model] : labels[0]);
    if (apply) // the colours the scan draws with change between two slices
        ChangeMachine(m, [](Machine& m) {
            // The colours are rebuilt before the pages are marked, so the redraw uses the new
            // ones.
            InitDisplay(m);
            GraphicModeUpdate(m);
        });
}

DiskConfigView::DiskConfigView(ConfigWindow* window) : m(window->m) {
    setObjectName("Disk");
    Turbo = CheckBox(this, "Disk:Turbo", "Turbodisk", QRect(20, 10, 131, 21),
                     m.diskSettings.turbo.load() != 0,
                     [this](bool on) { m.diskSettings.turbo.store(on); });
    // The skew is read by the emulation thread: it changes between two slices.
    auto skewButton = [this](int32_t skew) {
        return [this, skew] {
            ChangeMachine(m, [skew](Machine& m) { m.diskSettings.sectorOrder = skew; });
        };
    };
    // The numbers match the test below: 0 is DOS order, and anything else marks the PRODOS button.
    DosSkew = RadioButton(this, "Disk:DosSkew", "DOS sector interleaving", QRect(20, 70, 181, 21),
                          skewButton(0));
    ProDosSkew = RadioButton(this, "Disk:ProDosSkew", "PRODOS sector interleaving",
                             QRect(20, 100, 201, 21), skewButton(1));
    (m.diskSettings.sectorOrder ? ProDosSkew : DosSkew)->setChecked(true);
}

// The views copy the machine reference out of this window in their constructors, so m has to be
// set before they are made.
ConfigWindow::ConfigWindow(Machine& m)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      m(m) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Configuration");
    setFixedSize(WindowWidth, WindowHeight);
    // Centres the window on the screen that shows the active window, else on the primary one. The
    // area's own origin counts: on a 1920 x 1080 screen that starts at 1920, 0 the window goes to
    // 2680, 415. Without a screen the position is left to the system.
    QWidget* shown = QApplication::activeWindow();
    QScreen* screen = shown ? shown->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = screen->geometry();
        move(area.x() + (area.width() - WindowWidth) / 2,
             area.y() + (area.height() - WindowHeight) / 2);
    }
    Background = new QWidget(this);
    Background->setObjectName("Background");
    Background->setGeometry(0, 0, WindowWidth, WindowHeight);
    Tabs = new QTabWidget(Background);
    Tabs->setObjectName("Config tabs");
    // The tabs end at y 215, which leaves room for the OK button at 220.
    Tabs->setGeometry(5, 5, WindowWidth - 10, WindowHeight - 40);
    CPUTab = new CPUConfigView(this);
    VideoTab = new VideoConfigView(this);
    DiskTab = new DiskConfigView(this);
    SlotsTab = new SlotsConfigView(this);
    // The views were made without a parent; addTab puts them into the tab widget, which owns them
    // from then on. Their object names serve as the tab titles.
    for (QWidget* tab : {static_cast<QWidget*>(CPUTab), static_cast<QWidget*>(VideoTab),
                         static_cast<QWidget*>(DiskTab), static_cast<QWidget*>(SlotsTab)})
        Tabs->addTab(tab, tab->objectName());
    OkButton = new QPushButton("OK", Background);
    OkButton->setObjectName("OK");
    OkButton->setGeometry(170, 220, 61, 21);
    connect(OkButton, &QPushButton::clicked, this, &QWidget::close);
}

ConfigWindow::~ConfigWindow() {
    // After closeEvent has cleared the pointer, a new window may already be stored in it before
    // this one is deleted. The comparison keeps the old window from clearing the new one's
    // pointer.
    if (winConfig == this) winConfig = nullptr;
}

void ConfigWindow::closeEvent(QCloseEvent* event) {
    // Forgotten at once: a "Configuration..." before the deferred deletion makes a new window.
    if (winConfig == this) winConfig = nullptr;
    event->accept();
}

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

#include "cards/disk_ii/disk.h"
#include "core/machine/cpu.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/sound/speaker.h"
#include "core/video/graphic.h"

// Every control sends its message to the window, which applies it at once. All of this runs on
// the GUI thread, so the window needs no lock of its own.

ConfigWindow* winConfig = nullptr;

namespace {

using platform::Message;
using platform::MessageCode;

constexpr int WindowWidth = 400;
constexpr int WindowHeight = 250;

Message ValueMessage(uint32_t code, int32_t value) {
    Message message(code);
    message.AddInt32("be:value", value);
    return message;
}

int32_t Int32Field(const Message& message, const char* name) {
    int32_t value = 0;
    message.FindInt32(name, &value);
    return value;
}

int16_t Int16Field(const Message& message, const char* name) {
    int16_t value = 0;
    message.FindInt16(name, &value);
    return value;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const char* label, QRect frame,
                    uint32_t what, bool on, ConfigWindow* window) {
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(name);
    box->setGeometry(frame);
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::clicked, window, [window, what](bool checked) {
        window->MessageReceived(ValueMessage(what, checked));
    });
    return box;
}

QRadioButton* RadioButton(QWidget* parent, const char* name, const char* label, QRect frame,
                          uint32_t what, ConfigWindow* window) {
    auto* button = new QRadioButton(label, parent);
    button->setObjectName(name);
    button->setGeometry(frame);
    QObject::connect(button, &QRadioButton::clicked, window,
                     [window, what] { window->MessageReceived(Message(what)); });
    return button;
}

// A menu item sending `what` with the int16 `field` = value.
QAction* MenuItem(QMenu* menu, const char* label, uint32_t what, const char* field, int16_t value,
                  ConfigWindow* window) {
    QAction* item = menu->addAction(label);
    item->setCheckable(true);
    QObject::connect(item, &QAction::triggered, window, [window, what, field, value] {
        Message message(what);
        message.AddInt16(field, value);
        window->MessageReceived(message);
    });
    return item;
}

// A pop-up menu field: its label in the first `divider` pixels, then the menu's button.
QPushButton* MenuField(QWidget* parent, const char* name, const char* label, QRect frame,
                       int divider, QMenu* menu) {
    auto* text = new QLabel(label, parent);
    text->setGeometry(frame.x(), frame.y(), divider, frame.height());
    auto* field = new QPushButton(parent);
    field->setObjectName(name);
    field->setMenu(menu);
    field->setGeometry(frame.x() + divider, frame.y(), frame.width() - divider, frame.height());
    return field;
}

// JoyMaximum as the Maximum field shows it: truncated to an integer.
int TruncatedMaximum(Machine& m) {
    float maximum = m.game.JoyMaximum.load(std::memory_order_relaxed);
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

SpeedSlider::SpeedSlider(QRect frame, const char* label, uint32_t message, int min, int max,
                         QWidget* parent)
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
    connect(this, &QSlider::sliderMoved, this, [this] { Status->setText(UpdateText()); });
    connect(this, &QSlider::valueChanged, this, [this, message](int value) {
        Status->setText(UpdateText());
        emit Invoked(ValueMessage(message, value));
    });
}

const char* SpeedSlider::UpdateText() {
    int position = sliderPosition();
    int speed = MagicSpeed(position);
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
    Slider = new SpeedSlider(QRect(10, 110, 251, 21), "CPU Speed (MHz)", MessageCode("vkCs"), 0,
                             100, this);
    // Set before the slider reports its commits, so that opening the window changes nothing.
    Slider->setValue(InvMagicSpeed(m.clock.Speed.load()));
    Slider->Status->setText(Slider->UpdateText());
    Slider->SetLimitLabels("1khz", "8MHz");
    connect(Slider, &SpeedSlider::Invoked, window, &ConfigWindow::MessageReceived);
    Model = CheckBox(this, "CPU:Model", "65C02 processor", QRect(20, 40, 131, 21),
                     MessageCode("vkCt"), m.cpu.CMOS.load() != 0, window);
}

VideoConfigView::VideoConfigView(ConfigWindow* window) : m(window->m) {
    setObjectName("Video/Joystick/Sound");
    DisplayMenu = new QMenu("Color", this);
    ColorMenu = DisplayMenu->addMenu("Color");
    Standard = MenuItem(ColorMenu, "Standard", MessageCode("vkCd"), "Model", 4, window);
    Modified = MenuItem(ColorMenu, "Modified", MessageCode("vkCd"), "Model", 5, window);
    MonochromeMenu = DisplayMenu->addMenu("Monochrome");
    White = MenuItem(MonochromeMenu, "White", MessageCode("vkCd"), "Model", 1, window);
    Green = MenuItem(MonochromeMenu, "Green", MessageCode("vkCd"), "Model", 2, window);
    Amber = MenuItem(MonochromeMenu, "Amber", MessageCode("vkCd"), "Model", 3, window);

    FilterMenu = new QMenu("Filter", this);
    auto* filters = new QActionGroup(FilterMenu);
    NoFiltering = MenuItem(FilterMenu, "No filtering", MessageCode("vkCl"), "Level", 0, window);
    Light = MenuItem(FilterMenu, "Light", MessageCode("vkCl"), "Level", 1, window);
    Medium = MenuItem(FilterMenu, "Medium", MessageCode("vkCl"), "Level", 2, window);
    Heavy = MenuItem(FilterMenu, "Heavy", MessageCode("vkCl"), "Level", 3, window);
    QAction* levels[] = {NoFiltering, Light, Medium, Heavy};
    int32_t filter = m.speaker.SpkFilter.load();
    if (filter < 0 || filter > 3) m.speaker.SpkFilter.store(filter = 1);
    for (QAction* level : levels)
        filters->addAction(level);
    levels[filter]->setChecked(true);

    SpeakerOut = CheckBox(this, "Out:Speaker", "Speaker Out", QRect(250, 20, 101, 21),
                          MessageCode("vkC0"), m.speaker.OutSpk.load() != 0, window);
    TapeOut = CheckBox(this, "Out:Tape", "Tape Out", QRect(250, 50, 101, 21), MessageCode("vkC1"),
                       m.tape.OutTape.load() != 0, window);
    JoyTime = RadioButton(this, "Joystick:Time Controlled", "Joystick : Time measurement",
                          QRect(20, 100, 131, 21), MessageCode("vkCi"), window);
    JoyTime->resize(JoyTime->sizeHint());
    JoyIteration = RadioButton(this, "Joystick:Iteration", "Joystick : Iteration",
                               QRect(20, 130, 131, 21), MessageCode("vkCj"), window);
    JoyIteration->resize(JoyIteration->sizeHint());
    auto* maximumLabel = new QLabel("Maximum", this);
    maximumLabel->setGeometry(220, 110, maximumLabel->sizeHint().width(), 24);
    Maximum = new QLineEdit("12345", this);
    Maximum->setObjectName("Joystick:Maximum:");
    Maximum->setGeometry(maximumLabel->geometry().right() + 6, 110, 60, 24);
    ShowMaximum();
    (m.game.JoyControl.load() ? JoyTime : JoyIteration)->setChecked(true);
    connect(Maximum, &QLineEdit::editingFinished, window,
            [window] { window->MessageReceived(Message(MessageCode("vkCk"))); });

    DisplayField = MenuField(this, "Display", "Display", QRect(40, 20, 201, 24), 50, DisplayMenu);
    FilterField = MenuField(this, "Sound", "Sound filter", QRect(40, 50, 201, 24), 70, FilterMenu);
    FilterField->setText(levels[filter]->text());
    connect(filters, &QActionGroup::triggered, FilterField,
            [this](QAction* level) { FilterField->setText(level->text()); });
    VideoDisplay(false);
}

void VideoConfigView::ShowMaximum() {
    Maximum->setText(QString::number(TruncatedMaximum(m)));
}

void VideoConfigView::VideoDisplay(bool apply) {
    static const char* const labels[] = {
        "Implosed TV", "White monochrome", "Green monochrome", "Amber monochrome",
        "Color",       "Color modified"};
    struct ModelItem {
        QAction* item;
        int32_t model;
    };
    const ModelItem items[] = {{Standard, 4}, {Modified, 5}, {White, 1}, {Green, 2}, {Amber, 3}};
    int32_t model = m.video.DisplayModel.load();
    for (const ModelItem& entry : items)
        entry.item->setChecked(model == entry.model);
    DisplayField->setText(model >= 0 && model <= 5 ? labels[model] : labels[0]);
    if (apply) {
        InitDisplay(m);
        GraphicModeUpdate(m);
    }
}

DiskConfigView::DiskConfigView(ConfigWindow* window) : m(window->m) {
    setObjectName("Disk");
    Turbo = CheckBox(this, "Disk:Turbo", "Turbodisk", QRect(20, 10, 131, 21), MessageCode("vkCe"),
                     m.disk.TurboDisk.load() != 0, window);
    DosSkew = RadioButton(this, "Disk:DosSkew", "DOS sector interleaving", QRect(20, 70, 181, 21),
                          MessageCode("vkCg"), window);
    ProDosSkew = RadioButton(this, "Disk:ProDosSkew", "PRODOS sector interleaving",
                             QRect(20, 100, 201, 21), MessageCode("vkCh"), window);
    (m.disk.SectorSkew ? ProDosSkew : DosSkew)->setChecked(true);
}

ConfigWindow::ConfigWindow(Machine& m)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      m(m) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Configuration");
    setFixedSize(WindowWidth, WindowHeight);
    QWidget* shown = QApplication::activeWindow();
    QScreen* screen = shown ? shown->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = screen->geometry();
        move(area.x() + (area.width() - WindowWidth) / 2,
             area.y() + (area.height() - WindowHeight) / 2);
    }
    Substrat = new QWidget(this);
    Substrat->setObjectName("Substrat");
    Substrat->setGeometry(0, 0, WindowWidth, WindowHeight);
    Tabs = new QTabWidget(Substrat);
    Tabs->setObjectName("Config tabs");
    Tabs->setGeometry(5, 5, WindowWidth - 10, WindowHeight - 40);
    CPUTab = new CPUConfigView(this);
    VideoTab = new VideoConfigView(this);
    DiskTab = new DiskConfigView(this);
    for (QWidget* tab : {static_cast<QWidget*>(CPUTab), static_cast<QWidget*>(VideoTab),
                         static_cast<QWidget*>(DiskTab)})
        Tabs->addTab(tab, tab->objectName());
    OkButton = new QPushButton("OK", Substrat);
    OkButton->setObjectName("Bouton");
    OkButton->setGeometry(170, 220, 61, 21);
    connect(OkButton, &QPushButton::clicked, this, &QWidget::close);
}

ConfigWindow::~ConfigWindow() {
    if (winConfig == this) winConfig = nullptr;
}

void ConfigWindow::closeEvent(QCloseEvent* event) {
    // Forgotten at once: a "Configuration..." before the deferred deletion makes a new window.
    if (winConfig == this) winConfig = nullptr;
    event->accept();
}

void ConfigWindow::MessageReceived(const Message& message) {
    switch (message.what) {
    case MessageCode("vkCs"): ChangeSpeed(m, Int32Field(message, "be:value")); break;
    case MessageCode("vkCt"): m.cpu.CMOS.store(Int32Field(message, "be:value") != 0); break;
    case MessageCode("vkCd"):
        m.video.DisplayModel.store(Int16Field(message, "Model"));
        VideoTab->VideoDisplay(true);
        break;
    case MessageCode("vkCl"): m.speaker.SpkFilter.store(Int16Field(message, "Level")); break;
    case MessageCode("vkC0"): m.speaker.OutSpk.store(Int32Field(message, "be:value") != 0); break;
    case MessageCode("vkC1"): m.tape.OutTape.store(Int32Field(message, "be:value") != 0); break;
    case MessageCode("vkCi"):
        m.game.JoyControl.store(1);
        m.game.JoyMaximum.store(3060.0f);
        VideoTab->ShowMaximum();
        break;
    case MessageCode("vkCj"):
        m.game.JoyControl.store(0);
        m.game.JoyMaximum.store(256.0f);
        VideoTab->ShowMaximum();
        break;
    case MessageCode("vkCk"): {
        int maximum = 0;
        if (ParseInteger(VideoTab->Maximum->text(), &maximum))
            m.game.JoyMaximum.store(static_cast<float>(maximum));
        else // not a number: the previous value stays, and shows again
            VideoTab->ShowMaximum();
        break;
    }
    case MessageCode("vkCe"): m.disk.TurboDisk.store(Int32Field(message, "be:value") != 0); break;
    case MessageCode("vkCg"): ChangeMachine(m, [](Machine& m) { m.disk.SectorSkew = 0; }); break;
    case MessageCode("vkCh"): ChangeMachine(m, [](Machine& m) { m.disk.SectorSkew = 1; }); break;
    default: break;
    }
}

#include "window/disk_panel.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/disk_card.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "window/disk_file_problem.h"

// Painting happens on the GUI thread only, so the draws need no window lock.

namespace {

// A file name as menu text: '&' would make a shortcut.
QString MenuText(const std::string& path) {
    return QString::fromStdString(platform::LeafName(path)).replace('&', "&&");
}

// The platform's default view colour, behind the LED and the strip.
const QColor ViewColour(255, 255, 255);

} // namespace

QString ElidedButton::ShownText() const {
    // The label as the button shows it: '&&' is one '&', and no letter is underlined.
    QString whole = text().replace("&&", "&");
    // The room the style leaves the label: the button but its frame, margins and menu arrow.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    int arrow = menu() ? style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this) : 0;
    int around =
        style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(arrow, 0), this).width();
    return fontMetrics().elidedText(whole, Qt::ElideMiddle, width() - around);
}

void ElidedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = ShownText().replace('&', "&&");
    painter.drawControl(QStyle::CE_PushButton, option);
}

LedView::LedView(int drive, QRect frame, const char* name, QWidget* parent)
    : QWidget(parent), Drive(drive) {
    setObjectName(name);
    setGeometry(frame);
    setAttribute(Qt::WA_OpaquePaintEvent); // paints every pixel: the button is not redrawn
}

void LedView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ViewColour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LedState ? QColor(255, 0, 0) : QColor(0, 0, 0));
    painter.drawEllipse(QRect(0, 0, 5, 5));
}

TrackView::TrackView(int drive, QRect frame, const char* name, QWidget* parent)
    : QWidget(parent), Drive(drive) {
    setObjectName(name);
    setGeometry(frame);
    setAttribute(Qt::WA_OpaquePaintEvent); // paints every pixel: the button is not redrawn
}

void TrackView::TrackMax(int tracks) {
    resize(tracks > 0 ? tracks : 0, 4);
}

void TrackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ViewColour);
    painter.fillRect(HeadPos / 2, 0, 1, 4, QColor(0, 0, 255));
}

DiskView::DiskView(Machine& m, int drive, QRect frame, const char* name, QWidget* parent, int slot)
    : QWidget(parent), m(m), Drive(drive), Slot(slot) {
    setObjectName(name);
    setGeometry(frame);
    QString label =
        slot ? QString("S%1 Disk %2").arg(slot).arg(drive) : QString("Disk %1").arg(drive);
    Button = new QPushButton(label, this);
    Button->setFocusPolicy(Qt::NoFocus); // the keys stay with the screen view
    Button->setObjectName(label);
    Button->setGeometry(0, 0, frame.width(), 30);
    connect(Button, &QPushButton::clicked, this, [this] { emit ImagesWanted(Drive); });
    Led = new LedView(drive, QRect(7, 18, 5, 5), "Led", Button);
    Track = new TrackView(drive, QRect(7, 7, 2, 4), "Track", Button);

    // The field and its menu live as long as the panel: their own items change the drive, so
    // they are updated in place, never made again.
    ImageField = new ElidedButton(this);
    ImageField->setFocusPolicy(Qt::NoFocus);
    ImageField->setObjectName(":");
    ImageField->setGeometry(1, 29, 79, 19);
    ImageField->hide();
    ImageMenu = new QMenu("---", ImageField);
    ImageMenu->setObjectName("---");
    entriesEnd_ = ImageMenu->addSeparator();
    protect_ = ImageMenu->addAction("Write-protected");
    protect_->setCheckable(true);
    connect(protect_, &QAction::triggered, this, [this] { emit ProtectWanted(Drive); });
    connect(ImageMenu->addAction("Eject"), &QAction::triggered, this,
            [this] { emit EjectWanted(Drive); });
    ImageField->setMenu(ImageMenu);
}

SDrive* PanelDrive(Machine& m, int slot, int drive) {
    DiskII* disk = slot ? DiskIIInSlot(m, slot) : MainDiskII(m);
    if (!disk) return nullptr;
    return drive == 1 ? &disk->Drive1 : &disk->Drive2;
}

SDrive* DiskView::drive() const {
    return PanelDrive(m, Slot, Drive);
}

void DiskView::SetupAll() {
    static const SDrive none;
    const SDrive& d = drive() ? *drive() : none;
    int entries = static_cast<int>(d.Playlist.size());
    // The old entries go once the event loop has them: one of them may be what called here.
    if (entries_) {
        for (QAction* item : entries_->actions())
            ImageMenu->removeAction(item);
        entries_->deleteLater();
    }
    entries_ = new QActionGroup(this);
    entries_->setExclusive(true);
    for (int i = 0; i < entries; i++) {
        auto* item = new QAction(MenuText(d.Playlist[i]), entries_);
        item->setCheckable(true);
        item->setChecked(i == d.PlaylistIndex);
        ImageMenu->insertAction(entriesEnd_, item);
        connect(item, &QAction::triggered, this, [this, i] { SwitchTo(i); });
    }
    protect_->setChecked(d.ProtectSwitch);
    if (d.PlaylistIndex >= 0 && d.PlaylistIndex < entries) ShowImageName(d.PlaylistIndex);
    ImageField->setVisible(entries != 0);
    Track->TrackMax(d.TrackCount);
}

void DiskView::SetLed(int state) {
    Led->LedState = state;
    Led->update();
}

void DiskView::SetTrack(int position) {
    Track->HeadPos = position;
    Track->update();
}

void DiskView::SetEnabled(bool enabled) {
    Button->setEnabled(enabled);
}

void DiskView::MarkEntry(int index) {
    if (!entries_) return;
    const QList<QAction*> items = entries_->actions();
    if (index >= 0 && index < items.size()) items[index]->setChecked(true);
}

void DiskView::SwitchTo(int index) {
    if (!drive()) return;
    SDrive& d = *drive();
    if (index == d.PlaylistIndex) return;
    if (index < 0 || index >= static_cast<int>(d.Playlist.size())) return;
    MarkEntry(index);
    // A failed load leaves the drive empty, the entry chosen, and says why once the menu or key
    // that chose it is done.
    int result = 0;
    ChangeMachine(m, [&d, index, &result](Machine& m) { result = d.SwitchImage(m, index); });
    ShowImageName(index);
    Track->TrackMax(d.TrackCount);
    if (result & SwitchNotLoaded) {
        std::string problem = DiskFileProblem(d.Playlist[index]);
        if (problem.empty())
            problem = "The disk image " + d.Playlist[index] + " could not be loaded.";
        QTimer::singleShot(0, this, [problem] { platform::ShowAlert("Disk", problem, "OK"); });
    }
}

void DiskView::ShowImageName(int index) {
    if (!drive()) return;
    const SDrive& d = *drive();
    // An image whose file cannot be written is in the drive write-protected, and so is every
    // image with the drive's switch on: the user is told.
    QString name = QString::fromStdString(platform::LeafName(d.Playlist[index]));
    QString path = QString::fromStdString(d.Playlist[index]);
    // An image's own title (WOZ metadata) follows its file name.
    if (!d.Title.empty() && d.HasDisk()) {
        QString title = " \u2014 " + QString::fromStdString(d.Title);
        name += title;
        path += title;
    }
    QString mark, why;
    if (d.ReadOnly && d.HasDisk()) {
        mark = "RO: ";
        why = " is read-only: the drive is write-protected";
    } else if (d.HeldElsewhere && d.HasDisk()) {
        mark = "In use: ";
        why = " is in use by another program or drive: this drive is write-protected";
    } else if (d.ProtectSwitch) {
        mark = "WP: ";
        why = ": the drive's write-protect switch is on";
    }
    QString shown = mark + name;
    ImageField->setText(shown.replace('&', "&&"));
    ImageField->setToolTip(path + why);
    QSize preferred = ImageField->sizeHint();
    ImageField->resize(std::min(preferred.width(), width() - 1), preferred.height());
}

void DiskView::Update() {
    SDrive* d = drive();
    if (!d) return;
    // Each flag is taken and cleared at once, so a change flagged meanwhile is not lost.
    if (d->HeadMoved.exchange(0, std::memory_order_relaxed))
        SetTrack(d->HalfTrack.load(std::memory_order_relaxed));
    if (d->MotorChanged.exchange(0, std::memory_order_relaxed))
        SetLed(d->MotorOn.load(std::memory_order_relaxed));
}

void UpdateDiskPanels(Machine&, DiskView* drive1, DiskView* drive2) {
    drive1->Update();
    drive2->Update();
}

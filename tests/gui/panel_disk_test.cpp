// The drive panels: image menu, LED, head strip and the pulse's updates.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <sys/stat.h>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/woz_image.h"
#include "core/platform/trace.h"
#include "disk_controller.h"
#include "gui_fixtures.h"
#include "test_support.h"
#include "window/disk_panel.h"

namespace {

const QColor Blue(0, 0, 255), Red(255, 0, 0), Black(0, 0, 0), White(255, 255, 255);

// A DSK image of `tracks` tracks filled with `fill`.
std::string MakeDsk(const TempDir& dir, const std::string& name, int tracks, uint8_t fill) {
    // The track count sets the file's size, and the single fill value lets a test see a write-back
    // by comparing the whole file with that value.
    std::string path = dir.File(name);
    WriteFileBytes(path, std::vector<uint8_t>(static_cast<size_t>(tracks) * DskTrackBytes, fill));
    return path;
}

// Replaces the drive's list: the old one is freed first, so a test can call this again on the same
// drive.
void LoadList(Machine& m, SDrive& drive, const std::vector<std::string>& files) {
    drive.FreePlaylist(m);
    drive.LoadPlaylist(m, files);
}

// The image entries of the menu, above its switch and Eject.
QStringList ItemTexts(const DiskView& view) {
    QStringList texts;
    for (QAction* item : view.ImageMenu->actions()) {
        // The first separator ends the image entries, so the switch and Eject never get into the
        // result. With no images the list comes back empty.
        if (item->isSeparator()) break;
        // A star marks the checked entry, so one comparison covers names, order and the mark. The
        // text is the raw action text, with an ampersand still doubled.
        texts << item->text() + (item->isChecked() ? "*" : "");
    }
    return texts;
}

} // namespace

// Each test builds two drive panels side by side in one strip, on a fresh machine and an empty
// temporary directory. Most load a list straight into a drive, call SetupAll so the panel picks it
// up, and then compare the menu, the field and the head strip with the drive's state. Colours are
// read back from the screen.
class DiskPanelTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Machine> machine_; // a fresh one for each test
    // The strip owns both panels as its child widgets, so deleting it deletes them too.
    QWidget* strip = nullptr;
    DiskView* panel1 = nullptr;
    DiskView* panel2 = nullptr;
    TempDir* dir = nullptr;

  private slots:
    void initTestCase() {
        // Discards the trace output, which would otherwise mix with the test's report.
        platform::SetTraceSink([](const char*) {});
    }
    void init() {
        machine_ = std::make_unique<Machine>();
        // The disk state is set up before the panels are built on the machine.
        InitDisk(Disk6(*machine_));
        dir = new TempDir;
        strip = new QWidget;
        strip->resize(280, 50);
        panel1 = new DiskView(*machine_, 1, QRect(0, 0, 80, 50), "Disk 1", strip);
        panel2 = new DiskView(*machine_, 2, QRect(80, 0, 80, 50), "Disk 2", strip);
        strip->show();
        // PaintedPixel grabs the screen, so the strip must be exposed before a test reads a
        // colour.
        QVERIFY(QTest::qWaitForWindowExposed(strip));
    }
    void cleanup() {
        // The panels go before the machine they were built on, and the directory goes last because
        // the image files lie in it.
        delete strip;
        machine_.reset(); // the images are dropped without writing back
        delete dir;
    }

    void buildsTheButtonWithLedAndStrip() {
        QCOMPARE(panel2->Button->text(), QString("Disk 2"));
        // Geometry is relative to the parent, so the second drive's button is at 0,0 although its
        // panel starts at x = 80.
        QCOMPARE(panel2->Button->geometry(), QRect(0, 0, 80, 30));
        QCOMPARE(panel1->Led->parentWidget(), panel1->Button);
        QCOMPARE(panel1->Led->geometry(), QRect(7, 18, 5, 5));
        QCOMPARE(panel1->Track->geometry(), QRect(7, 7, 2, 4));
        QVERIFY(panel1->ImageField->isHidden());
        QCOMPARE(PaintedPixel(panel1->Led, {2, 2}), Black);
        QCOMPARE(PaintedPixel(panel1->Track, {0, 0}), Blue); // head at track 0
    }

    void theButtonAsksForImagesOfItsDrive() {
        QSignalSpy spy1(panel1, &DiskView::ImagesWanted), spy2(panel2, &DiskView::ImagesWanted);
        QTest::mouseClick(panel2->Button, Qt::LeftButton);
        QTest::mouseClick(panel1->Button, Qt::LeftButton);
        QCOMPARE(spy2.count(), 1);
        // The signal's first argument is the drive number, which lets one handler serve both
        // panels.
        QCOMPARE(spy2[0][0].toInt(), 2);
        QCOMPARE(spy1[0][0].toInt(), 1);
        panel1->SetEnabled(false);
        QVERIFY(!panel1->Button->isEnabled());
        QTest::mouseClick(panel1->Button, Qt::LeftButton);
        QCOMPARE(spy1.count(), 1); // disabled while the file dialog shows
        panel1->SetEnabled(true);
        QVERIFY(panel1->Button->isEnabled());
    }

    void anEmptyListLeavesNoImageFieldAndNoStrip() {
        Machine& m = *machine_;
        LoadList(m, Disk6(m).Drive1, {MakeDsk(*dir, "a.dsk", 35, 1)});
        panel1->SetupAll();
        QVERIFY(panel1->ImageField->isVisible());
        // The only file named is missing, so the list ends up empty and the panel must drop what
        // it showed for a.dsk.
        LoadList(m, Disk6(m).Drive1, {dir->File("missing.dsk")});
        panel1->SetupAll();
        QVERIFY(panel1->ImageField->isHidden());
        QVERIFY(ItemTexts(*panel1).isEmpty());
        QCOMPARE(panel1->Track->width(), 0);
    }

    void aFortyTrackImageGetsAColumnPerTrack() {
        Machine& m = *machine_;
        LoadList(m, Disk6(m).Drive1, {MakeDsk(*dir, "forty.dsk", 40, 2)});
        panel1->SetupAll();
        QCOMPARE(panel1->Track->size(), QSize(40, 4));
        // Positions count half tracks: 78 / 2 = 39, the last of the 40 columns.
        panel1->SetTrack(78); // the inner limit, track 39
        // The repaint comes through the event loop, so the first colour is polled. The next two
        // checks read the same finished picture and show that the mark at track 0 is gone.
        QTRY_COMPARE(PaintedPixel(panel1->Track, {39, 3}), Blue);
        QCOMPARE(PaintedPixel(panel1->Track, {38, 0}), White);
        QCOMPARE(PaintedPixel(panel1->Track, {0, 0}), White);
    }

    void theMenuListsTheImagesAndMarksTheOneInTheDrive() {
        Machine& m = *machine_;
        LoadList(m, Disk6(m).Drive2,
                 {MakeDsk(*dir, "one.dsk", 35, 1), dir->File("notes.txt"),
                  MakeDsk(*dir, "two & more.dsk", 35, 2)});
        WriteFileBytes(dir->File("notes.txt"), {1, 2, 3});
        panel2->SetupAll();
        // Qt takes a single ampersand in a menu text as the mark of a shortcut letter, so the one
        // in the name must be doubled to be shown.
        QCOMPARE(ItemTexts(*panel2), QStringList({"one.dsk*", "two && more.dsk"}));
        QCOMPARE(panel2->ImageField->text(), QString("one.dsk"));
        QCOMPARE(panel2->ImageMenu->objectName(), QString("---"));
        QCOMPARE(panel2->ImageField->objectName(), QString(":"));
        QCOMPARE(panel2->ImageField->geometry().topLeft(), QPoint(1, 29));
    }

    void choosingAnEntrySwitchesTheDisk() {
        Machine& m = *machine_;
        std::string one = MakeDsk(*dir, "one.dsk", 35, 1);
        LoadList(m, Disk6(m).Drive1, {one, MakeDsk(*dir, "two.dsk", 40, 2)});
        panel1->SetupAll();
        // Changes the data in memory and sets Modified by hand, standing in for a write by the
        // machine.
        Disk6(m).Drive1.Bits[100] ^= 0x01; // a change to write back
        Disk6(m).Drive1.Modified = 1;
        // trigger() fires the entry's action without opening the menu, so no popup loop is
        // involved.
        panel1->ImageMenu->actions()[1]->trigger();
        QCOMPARE(Disk6(m).Drive1.PlaylistIndex, 1);
        QCOMPARE(Disk6(m).Drive1.TrackCount, 40);
        QCOMPARE(ItemTexts(*panel1), QStringList({"one.dsk", "two.dsk*"}));
        QCOMPARE(panel1->ImageField->text(), QString("two.dsk"));
        QCOMPARE(panel1->Track->width(), 40);
        // The file was made of nothing but 1s; any difference shows that the switch saved the
        // changed disk before loading the next.
        QVERIFY2(ReadFileBytes(one) != std::vector<uint8_t>(35 * DskTrackBytes, 1),
                 "the modified image was written back");
        // The keys F5-F8 make the same choice.
        panel1->SwitchTo(0);
        QCOMPARE(Disk6(m).Drive1.PlaylistIndex, 0);
        QCOMPARE(ItemTexts(*panel1), QStringList({"one.dsk*", "two.dsk"}));
        QCOMPARE(panel1->ImageField->text(), QString("one.dsk"));
    }

    // The switch and Eject chosen in the image menu, as the user does (the menu runs its own
    // event loop from the field's click), with the window's handlers: the field and its menu
    // outlive their own items.
    void theMenusSwitchAndEjectLeaveTheFieldAndMenuWhole_data() {
        // Makes four rows, each of two drives with each of two items, and the test below runs once
        // per row.
        QTest::addColumn<int>("drive");
        QTest::addColumn<QString>("item");
        for (int drive : {1, 2})
            for (const char* item : {"Write-protected", "Eject"})
                QTest::newRow(qPrintable(QString("drive %1, %2").arg(drive).arg(item)))
                    << drive << QString(item);
    }
    void theMenusSwitchAndEjectLeaveTheFieldAndMenuWhole() {
        QFETCH(int, drive);
        QFETCH(QString, item);
        Machine& m = *machine_;
        DiskView* panel = drive == 1 ? panel1 : panel2;
        SDrive& d = drive == 1 ? Disk6(m).Drive1 : Disk6(m).Drive2;
        // Both handlers call SetupAll while the chosen item's signal is still being delivered.
        // Rebuilding must therefore not delete the field or the menu, whose code is still on the
        // call stack.
        connect(panel, &DiskView::ProtectWanted, panel, [&m, &d, panel] {
            d.SetProtectSwitch(!d.ProtectSwitch);
            panel->SetupAll();
        });
        connect(panel, &DiskView::EjectWanted, panel, [&m, &d, panel] {
            d.FreePlaylist(m);
            panel->SetupAll();
        });
        LoadList(m, d, {MakeDsk(*dir, "one.dsk", 35, 1)});
        panel->SetupAll();
        // A QPointer turns null when its object is deleted, so a replaced widget is noticed even
        // if the panel holds a new one.
        QPointer<QPushButton> field = panel->ImageField;
        QPointer<QMenu> menu = panel->ImageMenu;
        bool chosen = false;
        // Queued before the click, because the click does not return until the menu closes. The
        // timer fires inside the menu's own event loop and picks the item there.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Without a popup, chosen stays false and the check after the click fails.
            if (!shown) return;
            for (QAction* action : shown->actions())
                if (action->text() == item) shown->setActiveAction(action);
            // Return triggers the highlighted item and closes the menu, which lets the blocked
            // click return.
            QTest::keyClick(shown, Qt::Key_Return);
            chosen = true;
        });
        QTest::mouseClick(panel->ImageField, Qt::LeftButton);
        QTRY_VERIFY(chosen);
        QVERIFY2(field && menu, "the field or its menu was deleted by its own item");
        QCOMPARE(panel->ImageField, field.data());
        if (item == "Eject") {
            QVERIFY(!d.HasDisk());
            QVERIFY(field->isHidden());
            QVERIFY(ItemTexts(*panel).isEmpty());
        } else {
            // The switch starts off on a fresh machine, so one toggle turns it on. The prefix
            // appears in the field alone; the menu entry keeps the plain name.
            QVERIFY(d.ProtectSwitch);
            QCOMPARE(field->text(), QString("WP: one.dsk"));
            QCOMPARE(ItemTexts(*panel), QStringList({"one.dsk*"}));
        }
    }

    // A long name shows its start and end around an ellipsis in the field; the tooltip has the
    // image's whole path.
    void aLongNameIsElidedInTheMiddleWithThePathInTheTooltip() {
        Machine& m = *machine_;
        std::string path = MakeDsk(*dir, "The Incredible Adventure & Sequel side 1.dsk", 35, 1);
        LoadList(m, Disk6(m).Drive1, {path});
        panel1->SetupAll();
        ElidedButton* field = panel1->ImageField;
        // text() keeps the full name with its ampersand doubled, while ShownText() gives what fits
        // the width.
        QCOMPARE(field->text(), QString("The Incredible Adventure && Sequel side 1.dsk"));
        QCOMPARE(field->toolTip(), QString::fromStdString(path));
        QVERIFY(field->width() <= panel1->width());
        // U+2026 is the single ellipsis character, not three dots.
        QString shown = field->ShownText();
        QVERIFY2(shown.startsWith("Th") && shown.endsWith("sk") && shown.contains(QChar(0x2026)),
                 qPrintable(shown));
        QVERIFY(field->fontMetrics().horizontalAdvance(shown) <
                field->fontMetrics().horizontalAdvance(field->text()) / 2);
        // A short name is shown whole.
        LoadList(m, Disk6(m).Drive1, {MakeDsk(*dir, "a.dsk", 35, 1)});
        panel1->SetupAll();
        // The field pointer was taken before the second SetupAll and is still used here: the panel
        // updates its button and does not replace it.
        QCOMPARE(field->ShownText(), QString("a.dsk"));
        QCOMPARE(field->toolTip(), QString::fromStdString(dir->File("a.dsk")));
    }

    void aReadOnlyImageIsMarkedInTheField() {
        Machine& m = *machine_;
        std::string locked = MakeDsk(*dir, "locked.dsk", 35, 1);
        // The mode is changed before loading, so the drive already finds the file read-only when
        // it opens it.
        QCOMPARE(chmod(locked.c_str(), 0444), 0);
        LoadList(m, Disk6(m).Drive1, {locked, MakeDsk(*dir, "open.dsk", 35, 2)});
        panel1->SetupAll();
        QVERIFY(Disk6(m).Drive1.Protect);
        QCOMPARE(panel1->ImageField->text(), QString("RO: locked.dsk"));
        panel1->SwitchTo(1);
        // The mark belongs to the image in the drive, so switching to a writable one removes it.
        QCOMPARE(panel1->ImageField->text(), QString("open.dsk"));
        QCOMPARE(ItemTexts(*panel1), QStringList({"locked.dsk", "open.dsk*"}));
    }

    // A WOZ image's own title follows its name; a second drive with the same image, which the
    // first holds, is marked in use.
    void aWozTitleAndAnImageInUseShowInTheField() {
        Machine& m = *machine_;
        WozDescription description;
        description.map = WholeTrackMap(1);
        description.meta = "title\tMy Title\n";
        // 100 bytes hold 800 bits, which matches the track length handed to BuildWoz.
        std::vector<uint8_t> bits(100, 0xFF);
        std::string path = dir->File("t.woz");
        WriteFileBytes(path, BuildWoz(description, bits.data(), {800}, 100));
        LoadList(m, Disk6(m).Drive1, {path});
        // Loading an image that the other drive holds may write a message to stderr; capturing it
        // keeps the test output readable. Each capture must be ended by GetCapturedStderr.
        testing::internal::CaptureStderr();
        LoadList(m, Disk6(m).Drive2, {path});
        testing::internal::GetCapturedStderr();
        panel1->SetupAll();
        panel2->SetupAll();
        QCOMPARE(panel1->ImageField->text(), QString("t.woz \u2014 My Title"));
        QCOMPARE(panel2->ImageField->text(), QString("In use: t.woz \u2014 My Title"));
    }

    void choosingTheMarkedEntryAgainChangesNothing() {
        Machine& m = *machine_;
        std::string one = MakeDsk(*dir, "one.dsk", 35, 1);
        LoadList(m, Disk6(m).Drive1, {one, MakeDsk(*dir, "two.dsk", 35, 2)});
        panel1->SetupAll();
        Disk6(m).Drive1.Bits[100] ^= 0x01;
        Disk6(m).Drive1.Modified = 1;
        // An arbitrary position that a reload would be likely to lose. Together with the buffer's
        // address and the Modified flag it shows that the disk was left alone.
        Disk6(m).Drive1.BitPosition = 17;
        const uint8_t* image = Disk6(m).Drive1.Bits.data();
        panel1->ImageMenu->actions()[0]->trigger();
        QCOMPARE(Disk6(m).Drive1.Bits.data(), image);
        QCOMPARE(Disk6(m).Drive1.BitPosition, 17);
        QCOMPARE(Disk6(m).Drive1.Modified, uint8_t{1});
        // Modified is set, yet the file still holds its original 1s, so choosing the current entry
        // does not save either.
        QVERIFY2(ReadFileBytes(one) == std::vector<uint8_t>(35 * DskTrackBytes, 1),
                 "no write-back");
        QCOMPARE(ItemTexts(*panel1), QStringList({"one.dsk*", "two.dsk"}));
    }

    void aFailedSwitchStillMarksAndNamesTheChosenEntry() {
        Machine& m = *machine_;
        std::string two = MakeDsk(*dir, "two.dsk", 35, 2);
        LoadList(m, Disk6(m).Drive1, {MakeDsk(*dir, "one.dsk", 35, 1), two});
        panel1->SetupAll();
        // The file is removed after the list was built, so its entry exists but can no longer be
        // opened.
        std::remove(two.c_str());
        panel1->ImageMenu->actions()[1]->trigger();
        // The drive ends up empty, but the index still moves to 1, and the menu and field follow
        // the index rather than the loaded disk.
        QVERIFY(!Disk6(m).Drive1.HasDisk());
        QCOMPARE(Disk6(m).Drive1.PlaylistIndex, 1);
        QCOMPARE(ItemTexts(*panel1), QStringList({"one.dsk", "two.dsk*"}));
        QCOMPARE(panel1->ImageField->text(), QString("two.dsk"));
    }

    void indexesOutsideTheListHaveNoEffect() {
        Machine& m = *machine_;
        LoadList(m, Disk6(m).Drive1,
                 {MakeDsk(*dir, "one.dsk", 35, 1), MakeDsk(*dir, "two.dsk", 35, 2)});
        panel1->SetupAll();
        // With two entries the valid indexes are 0 and 1, so 2 is the first past the end and -1
        // the first below the start.
        panel1->SwitchTo(2);
        panel1->SwitchTo(-1);
        QCOMPARE(Disk6(m).Drive1.PlaylistIndex, 0);
        QVERIFY(Disk6(m).Drive1.HasDisk());
        QCOMPARE(ItemTexts(*panel1), QStringList({"one.dsk*", "two.dsk"}));
        QCOMPARE(panel1->ImageField->text(), QString("one.dsk"));
    }

    void thePulseShowsMotorAndHeadThenClearsTheFlags() {
        Machine& m = *machine_;
        Disk6(m).Drive1.MotorOn = 1;
        Disk6(m).Drive1.MotorChanged = 1;
        Disk6(m).Drive2.HalfTrack = 9;
        Disk6(m).Drive2.HeadMoved = 1;
        Disk6(m).Drive1.HalfTrack = 20; // not flagged: not shown
        // A pulse copies a value to a panel only where its change flag is set: drive 1's motor and
        // drive 2's head here.
        UpdateDiskPanels(m, panel1, panel2);
        QCOMPARE(panel1->Led->LedState, 1);
        // Still 0 although HalfTrack is 20, because HeadMoved was not set for drive 1.
        QCOMPARE(panel1->Track->HeadPos, 0);
        QCOMPARE(panel2->Track->HeadPos, 9);
        QCOMPARE(panel2->Led->LedState, 0);
        // The flags must be clear on both drives after the pulse, or the next one would take old
        // changes for new.
        for (SDrive* drive : {&Disk6(m).Drive1, &Disk6(m).Drive2}) {
            QCOMPARE(drive->MotorChanged.load(), uint8_t{0});
            QCOMPARE(drive->HeadMoved.load(), uint8_t{0});
        }
        QTRY_COMPARE(PaintedPixel(panel1->Led, {2, 2}), Red);
        Disk6(m).Drive1.MotorOn = 0;
        // A value change alone is not enough; the flag has to be set again for the LED to go out.
        Disk6(m).Drive1.MotorChanged = 1;
        UpdateDiskPanels(m, panel1, panel2);
        QTRY_COMPARE(PaintedPixel(panel1->Led, {2, 2}), Black);
    }
};

QTEST_MAIN(DiskPanelTest)
#include "panel_disk_test.moc"

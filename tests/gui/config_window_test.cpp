// The configuration window: its controls as the settings make them, and each control's effect.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "cards/disk_ii/disk.h"
#include "core/config/config.h"
#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/emulation.h"
#include "core/machine/processor_thread.h"
#include "core/machine/switches.h"
#include "core/platform/threads.h"
#include "core/platform/trace.h"
#include "core/sound/speaker.h"
#include "core/video/composite.h"
#include "core/video/graphic.h"
#include "test_support.h"
#include "window/config_window.h"

namespace {

// The settings as on a first start.
void DefaultSettings(Machine& m) {
    // The speed is in kHz, so 1000 is 1.00 MHz. theNextStartShowsTheChangedControls calls this
    // between saving and loading, so that the values seen afterwards can only come from the file.
    SetSpeed(m, 1000);
    m.cpu.CMOS = 0;
    m.video.DisplayModel = 4;
    m.speaker.filterStrength = 1;
    m.diskSettings.turbo = 1;
    m.game.JoyControl = 0;
    m.game.JoyMaximum = 256.0f;
    m.speaker.audible = 1;
    m.tape.OutTape = 0;
    m.diskSettings.sectorOrder = 0;
}

// Walks the menu depth first and lists the checked entries in menu order. A submenu contributes
// what is checked inside it, never its own title; MarkedSubmenus looks at those titles.
QStringList Marked(QMenu* menu) {
    QStringList marked;
    for (QAction* item : menu->actions()) {
        if (item->menu())
            marked << Marked(item->menu());
        else if (item->isChecked())
            marked << item->text();
    }
    return marked;
}

// The submenus marked as holding the current choice.
QStringList MarkedSubmenus(QMenu* menu) {
    // Looks at the top level only, and skips checked entries that open no submenu.
    QStringList marked;
    for (QAction* item : menu->actions())
        if (item->menu() && item->isChecked()) marked << item->text();
    return marked;
}

// Finds the first entry with exactly this text, searching submenus as it meets them, so "Green"
// and "Green monitor" stay apart. A submenu's title is never matched. The result is null if
// nothing matches, and the tests use it without checking, so a renamed entry crashes the test.
QAction* Item(QMenu* menu, const QString& text) {
    for (QAction* item : menu->actions()) {
        if (item->menu()) {
            if (QAction* found = Item(item->menu(), text)) return found;
        } else if (item->text() == text) {
            return item;
        }
    }
    return nullptr;
}

// Searches the whole window by object name, on hidden tabs too, and returns null when no child has
// both the name and the type T. The names, such as "CPU:Model", are therefore part of what the
// window must keep.
template <typename T> T* Control(QWidget* window, const char* name) {
    return window->findChild<T*>(name);
}

// The slot of a card, -1 out, as the machine's thread sees it.
int CardSlot(Machine& m, const char* name) {
    // The lambda writes to this local by reference and the value is returned right after, which
    // relies on ChangeMachine having run the lambda by the time it returns.
    int slot = -1;
    ChangeMachine(m, [&slot, name](Machine& m) { slot = SlotOfCard(m, name); });
    return slot;
}
int BoardSlot(Machine& m) {
    return CardSlot(m, "Mockingboard");
}

// Selecting the old text first makes the typed characters replace it instead of being added to it.
// Return then commits the entry, as a user would.
void Commit(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each one, so no test
// inherits a machine or a window from another. A slot ending in _data is not a test: it supplies
// the rows for the test of the same name, which then runs once per row. The settings directory is
// shared by all of them, so a test that writes the settings file removes it at its end.
class ConfigWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Machine> machine_; // a fresh one for each test
    // Set together with the global winConfig, but the two part on closing: winConfig becomes null
    // at once, while this one keeps pointing to the window. A test that waits for the window to be
    // destroyed must clear it, or cleanup would delete it a second time.
    ConfigWindow* window = nullptr;
    TempDir* settings = nullptr;

    // The controls take their state from the machine when the window is built, so a test sets the
    // machine up before calling this. Waiting for exposure matters because simulated clicks and
    // keys need a window that is really on screen.
    void Open() {
        window = winConfig = new ConfigWindow(*machine_);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

  private slots:
    void initTestCase() {
        // Discards trace messages, which would otherwise mix with the test's output.
        platform::SetTraceSink([](const char*) {});
        settings = new TempDir;
        // Sends the settings file to a temporary directory, so the tests neither read nor
        // overwrite the user's own. It has to happen before anything asks for the path.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(settings->path()));
    }
    void cleanupTestCase() { delete settings; }
    void init() { machine_ = std::make_unique<Machine>(); }
    void cleanup() {
        // The window goes before the machine, because it was built with a reference to it.
        // Deleting a null pointer does nothing, which covers tests that have cleared the member.
        delete window; // also when the test closed it: the deletion is deferred
        window = nullptr;
        // Checks that a window going away clears the global, without which the next one to use it
        // would follow a dangling pointer.
        QCOMPARE(winConfig, nullptr);
        machine_.reset();
    }

    void opensWithTheDefaultSettings() {
        Machine& m = *machine_;
        Open();
        QCOMPARE(window->windowTitle(), QString("Configuration"));
        QCOMPARE(window->size(), QSize(400, 250));
        QCOMPARE(window->Tabs->count(), 4);
        QCOMPARE(window->Tabs->tabText(0), QString("CPU"));
        QCOMPARE(window->Tabs->tabText(1), QString("Video/Joystick/Sound"));
        QCOMPARE(window->Tabs->tabText(2), QString("Disk"));
        QCOMPARE(window->Tabs->tabText(3), QString("Slots"));
        QCOMPARE(window->OkButton->text(), QString("OK"));
        SpeedSlider* slider = window->CPUTab->Slider;
        // Position 40 stands for 1000 kHz; the scale is not one straight line, as positions 60 and
        // 100 stand for 2000 and 8000.
        QCOMPARE(slider->value(), 40);
        QCOMPARE(slider->Status->text(), QString("Speed=  1.00 MHz"));
        QCOMPARE(slider->Label->text(), QString("CPU Speed (MHz)"));
        QCOMPARE(slider->MinLabel->text(), QString("1 kHz"));
        QCOMPARE(slider->MaxLabel->text(), QString("8 MHz"));
        QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
        // Counts the tick marks, both ends included: a range of 100 with a tick every 20 gives 100
        // / 20 + 1 = 6.
        QCOMPARE((slider->maximum() - slider->minimum()) / slider->tickInterval() + 1, 6);
        QVERIFY(!Control<QCheckBox>(window, "CPU:Model")->isChecked());
        VideoConfigView* video = window->VideoTab;
        QCOMPARE(video->DisplayField->text(), QString("Color"));
        // The entry and the submenu holding it are marked separately, and both have to agree with
        // the text in the field.
        QCOMPARE(Marked(video->DisplayMenu), QStringList({"Standard"}));
        QCOMPARE(MarkedSubmenus(video->DisplayMenu), QStringList({"Color"}));
        QCOMPARE(video->FilterField->text(), QString("Light"));
        QCOMPARE(Marked(video->FilterMenu), QStringList({"Light"}));
        QVERIFY(Control<QCheckBox>(window, "Out:Speaker")->isChecked());
        QVERIFY(!Control<QCheckBox>(window, "Out:Tape")->isChecked());
        QVERIFY(Control<QRadioButton>(window, "Joystick:Iteration")->isChecked());
        QVERIFY(!Control<QRadioButton>(window, "Joystick:Time Controlled")->isChecked());
        QCOMPARE(Control<QRadioButton>(window, "Joystick:Iteration")->text(),
                 QString("Paddles counted in reads"));
        QCOMPARE(Control<QRadioButton>(window, "Joystick:Time Controlled")->text(),
                 QString("Paddles timed in cycles"));
        QCOMPARE(Control<QLineEdit>(window, "Joystick:Maximum:")->text(), QString("256"));
        QVERIFY(Control<QCheckBox>(window, "Disk:Turbo")->isChecked());
        QVERIFY(Control<QRadioButton>(window, "Disk:DosSkew")->isChecked());
        QVERIFY(!Control<QRadioButton>(window, "Disk:ProDosSkew")->isChecked());
        // Filling in the controls could fire their change handlers. The speed must not have been
        // written back as another value.
        QCOMPARE(m.clock.Speed.load(), 1000); // opening changes nothing
    }

    // The Slots tab shows the description; a slot menu moves its card, and offers no slot
    // that another card holds.
    void slotsShowAndMoveTheCards() {
        Machine& m = *machine_;
        RunChoices choices;
        // An empty string means the choice was accepted. The choices are applied before the window
        // opens, so it has to show them from the start.
        QCOMPARE(choices.ChooseSlot("5=hard-disk"), std::string());
        QCOMPARE(choices.ChooseRam("48"), std::string());
        ApplyRunChoices(m, choices);
        Open();
        SlotsConfigView* tab = window->SlotsTab;
        QVERIFY(tab->SmallRam->isChecked());
        auto field = [this](const char* name) { return Control<QPushButton>(window, name); };
        QCOMPARE(field("Slot:Disk II")->text(), QString("Slot 6"));
        QCOMPARE(field("Slot:Hard disk")->text(), QString("Slot 5"));
        QCOMPARE(field("Slot:Mockingboard")->text(), QString("Slot 4"));
        QVERIFY(Control<QCheckBox>(window, "Cards:Hard disk")->isChecked());
        // The menu lists slots from 1, so index 4 is slot 5, index 2 is slot 3 and index 5 is slot
        // 6.
        QAction* five = field("Slot:Disk II")->menu()->actions()[4];
        QCOMPARE(five->text(), QString("Slot 5: Hard disk"));
        QVERIFY(!five->isEnabled());
        // Moving the card has to update more than its own field: slot 6 is now vacant, so the
        // Mockingboard's menu must offer it, and the mark in the Disk II menu must move to slot 3.
        field("Slot:Disk II")->menu()->actions()[2]->trigger();
        QCOMPARE(CardSlot(m, "disk-ii"), 3);
        QCOMPARE(field("Slot:Disk II")->text(), QString("Slot 3"));
        QVERIFY2(field("Slot:Mockingboard")->menu()->actions()[5]->isEnabled(), "6 is free");
        QVERIFY(field("Slot:Disk II")->menu()->actions()[2]->isChecked());
        // Unchecking a card takes it out of the machine, and its field then shows no slot at all.
        Control<QCheckBox>(window, "Cards:Mockingboard")->click();
        QCOMPARE(field("Slot:Mockingboard")->text(), QString("No slot"));
        // The choice is the user's: the slots file keeps the machine's cards.
        QCOMPARE(SavedCards(m), CurrentSlotLayout(m));
    }

    // A settings file of other values: speed 2 MHz, 65C02, model 0, filter 9 (out of range),
    // no Turbodisk, time-measured joystick with maximum 3060, tape out only.
    void opensWithTheValuesOfASettingsFile() {
        Machine& m = *machine_;
        WriteFileBytes(ConfigPath(), {0xD0, 0x07, 0, 0, 1,    0,    0,    0,    0, 9, 0,
                                      0,    0,    0, 1, 0x00, 0x40, 0x3F, 0x45, 0, 1});
        QCOMPARE(LoadConfig(m), 0);
        // Set directly on the machine after loading, so the ProDOS button has its own value to
        // show whatever the file did.
        m.diskSettings.sectorOrder = 1;
        Open();
        QCOMPARE(window->CPUTab->Slider->value(), 60);
        QCOMPARE(window->CPUTab->Slider->Status->text(), QString("Speed=  2.00 MHz"));
        QVERIFY(Control<QCheckBox>(window, "CPU:Model")->isChecked());
        // Model 0 has a text for the field but no entry in the menu, so nothing may be marked,
        // neither an entry nor a submenu.
        QCOMPARE(window->VideoTab->DisplayField->text(), QString("Hi-res off"));
        QCOMPARE(Marked(window->VideoTab->DisplayMenu), QStringList());
        QCOMPARE(MarkedSubmenus(window->VideoTab->DisplayMenu), QStringList());
        // Opening the window does change the machine here: an out-of-range filter is replaced by
        // 1, and the field and the menu both follow the repaired value.
        QCOMPARE(m.speaker.filterStrength.load(), 1); // repaired by opening the window
        QCOMPARE(window->VideoTab->FilterField->text(), QString("Light"));
        QCOMPARE(Marked(window->VideoTab->FilterMenu), QStringList({"Light"}));
        QVERIFY(!Control<QCheckBox>(window, "Out:Speaker")->isChecked());
        QVERIFY(Control<QCheckBox>(window, "Out:Tape")->isChecked());
        QVERIFY(Control<QRadioButton>(window, "Joystick:Time Controlled")->isChecked());
        QCOMPARE(Control<QLineEdit>(window, "Joystick:Maximum:")->text(), QString("3060"));
        QVERIFY(!Control<QCheckBox>(window, "Disk:Turbo")->isChecked());
        QVERIFY(Control<QRadioButton>(window, "Disk:ProDosSkew")->isChecked());
        // The directory outlives this test, so a file left behind could be loaded by a later one.
        QFile::remove(QString::fromStdString(ConfigPath()));
    }

    // One window serves the whole table, and the rows run in order, each starting from the state
    // the previous one left. "65C02 off" works because the row before switched it on, and
    // "iteration" undoes "time measurement". Rows that toggle the same control therefore have to
    // stay in their order, and a new row must leave things as the following ones expect.
    void eachControlSetsItsGlobal() {
        Machine& m = *machine_;
        Open();
        VideoConfigView* video = window->VideoTab;
        struct Case {
            const char* what;
            std::function<void()> act;
            std::function<bool()> holds;
        };
        // Returns an action to be run later, so it keeps the name and looks the button up at the
        // time of the click.
        auto click = [this](const char* name) {
            return [this, name] {
                QAbstractButton* button = Control<QAbstractButton>(window, name);
                // A button on a hidden tab gets no mouse clicks, so its page is brought up first.
                // This requires the button's direct parent to be the tab page itself.
                window->Tabs->setCurrentWidget(button->parentWidget());
                // Clicks near the left edge, on the box or circle. The middle of a button
                // stretched across the page could fall beyond its text, where a click has no
                // effect.
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
            };
        };
        // Triggers the entry without opening the menu. The menu and the text are captured by
        // value, because the action runs after this function has returned.
        auto choose = [](QMenu* menu, const char* text) {
            return [=] { Item(menu, text)->trigger(); };
        };
        const Case cases[] = {
            {"65C02 on", click("CPU:Model"), [&m] { return m.cpu.CMOS == 1; }},
            {"65C02 off", click("CPU:Model"), [&m] { return m.cpu.CMOS == 0; }},
            {"Mockingboard out", click("Cards:Mockingboard"), [&m] { return BoardSlot(m) == -1; }},
            {"Mockingboard in", click("Cards:Mockingboard"), [&m] { return BoardSlot(m) == 4; }},
            {"Disk II out", click("Cards:Disk II"), [&m] { return CardSlot(m, "disk-ii") == -1; }},
            {"Disk II in", click("Cards:Disk II"), [&m] { return CardSlot(m, "disk-ii") == 6; }},
            {"hard disk in", click("Cards:Hard disk"),
             [&m] { return CardSlot(m, "hard-disk") == 1; }},
            {"48 KiB", click("RAM:48"), [&m] { return CardSlot(m, "language-card") == -1; }},
            {"64 KiB", click("RAM:64"), [&m] { return CardSlot(m, "language-card") == 0; }},
            {"Green", choose(video->DisplayMenu, "Green"),
             [&m, video] {
                 // Checks the machine and the three places that show the choice: the field, the
                 // marked entry and the marked submenu. An old mark left in place would make the
                 // lists differ.
                 return m.video.DisplayModel == 2 &&
                        video->DisplayField->text() == "Green monochrome" &&
                        Marked(video->DisplayMenu) == QStringList({"Green"}) &&
                        MarkedSubmenus(video->DisplayMenu) == QStringList({"Monochrome"});
             }},
            {"Modified", choose(video->DisplayMenu, "Modified"),
             [&m, video] {
                 return m.video.DisplayModel == 5 &&
                        video->DisplayField->text() == "Color modified" &&
                        Marked(video->DisplayMenu) == QStringList({"Modified"}) &&
                        MarkedSubmenus(video->DisplayMenu) == QStringList({"Color"});
             }},
            {"Amber", choose(video->DisplayMenu, "Amber"),
             [&m] { return m.video.DisplayModel == 3; }},
            {"White", choose(video->DisplayMenu, "White"),
             [&m] { return m.video.DisplayModel == 1; }},
            {"Composite green", choose(video->DisplayMenu, "Green monitor"),
             [&m, video] {
                 // The composite displays share one model number and are told apart by the
                 // phosphor, so both values are checked.
                 return m.video.DisplayModel == CompositeModel &&
                        m.video.Phosphor == GreenPhosphor &&
                        video->DisplayField->text() == "Composite green" &&
                        Marked(video->DisplayMenu) == QStringList({"Green monitor"}) &&
                        MarkedSubmenus(video->DisplayMenu) == QStringList({"Composite"});
             }},
            {"Composite colour", choose(video->DisplayMenu, "Color monitor"),
             [&m, video] {
                 // The model is already composite from the row before, so this shows that changing
                 // the phosphor alone still updates the field.
                 return m.video.DisplayModel == CompositeModel &&
                        m.video.Phosphor == ColourMonitor &&
                        video->DisplayField->text() == "Composite";
             }},
            {"Scanlines on", click("Display:Scanlines"), [&m] { return m.video.Scanlines.load(); }},
            {"Scanlines off", click("Display:Scanlines"),
             [&m] { return !m.video.Scanlines.load(); }},
            {"Heavy", choose(video->FilterMenu, "Heavy"),
             [&m, video] {
                 return m.speaker.filterStrength == 3 && video->FilterField->text() == "Heavy";
             }},
            {"No filtering", choose(video->FilterMenu, "No filtering"),
             [&m, video] {
                 return m.speaker.filterStrength == 0 &&
                        Marked(video->FilterMenu) == QStringList({"No filtering"});
             }},
            {"Speaker Out off", click("Out:Speaker"), [&m] { return m.speaker.audible == 0; }},
            {"Tape Out on", click("Out:Tape"), [&m] { return m.tape.OutTape == 1; }},
            {"time measurement", click("Joystick:Time Controlled"),
             [&m, video] {
                 // Changing the way paddles are measured also replaces the maximum, in the machine
                 // and in the field: 3060 when timed in cycles, 256 when counted in reads.
                 return m.game.JoyControl == 1 && m.game.JoyMaximum == 3060.0f &&
                        video->Maximum->text() == "3060";
             }},
            {"iteration", click("Joystick:Iteration"),
             [&m, video] {
                 return m.game.JoyControl == 0 && m.game.JoyMaximum == 256.0f &&
                        video->Maximum->text() == "256";
             }},
            {"Turbodisk off", click("Disk:Turbo"), [&m] { return m.diskSettings.turbo == 0; }},
            {"ProDOS order", click("Disk:ProDosSkew"),
             [&m] { return m.diskSettings.sectorOrder == 1; }},
            {"DOS order", click("Disk:DosSkew"), [&m] { return m.diskSettings.sectorOrder == 0; }},
            {"one step faster",
             [this] {
                 // The slider must be visible and hold the focus to receive the key. One step from
                 // position 40 gives 1050 kHz, and a slice holds two cycles per kHz, hence 2100.
                 window->Tabs->setCurrentIndex(0);
                 window->CPUTab->Slider->setFocus();
                 QTest::keyClick(window->CPUTab->Slider, Qt::Key_Right);
             },
             [&m] { return m.clock.Speed == 1050 && m.clock.CyclesPerSlice == 2100; }},
        };
        for (const Case& c : cases) {
            // The result is checked right after the action, without returning to the event loop,
            // so each control must take effect at once. The first failure ends the test, and the
            // row's label tells which one it was.
            c.act();
            QVERIFY2(c.holds(), c.what);
        }
    }

    void aTypedMaximumIsResetByTheJoystickButtons() {
        Machine& m = *machine_;
        Open();
        QLineEdit* maximum = window->VideoTab->Maximum;
        Commit(maximum, "500");
        QCOMPARE(m.game.JoyMaximum.load(), 500.0f);
        // Clicking a radio button that is already on changes no state and emits no toggled signal,
        // so the reset has to answer the click itself.
        window->VideoTab->JoyIteration->click(); // already on: still resets
        QCOMPARE(m.game.JoyMaximum.load(), 256.0f);
        QCOMPARE(maximum->text(), QString("256"));
    }

    void theMaximumIsReadAsPercentI_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("stored");
        QTest::addColumn<QString>("shown");
        // The number's base follows its prefix: 0x20 is 32 and 010 is 8. Text that parses is left
        // in the field as typed.
        QTest::newRow("hexadecimal") << "0x20" << 32.0f << "0x20";
        QTest::newRow("octal") << "010" << 8.0f << "010";
        QTest::newRow("decimal") << "300" << 300.0f << "300";
        // A sign is accepted, and no lower limit is applied.
        QTest::newRow("negative") << "-7" << -7.0f << "-7";
        // Leading blanks are skipped and reading stops at the first character that does not fit,
        // so " 12abc" stores 12 while the field keeps the whole text.
        QTest::newRow("leading integer") << " 12abc" << 12.0f << " 12abc";
        // With no integer to read, 256 is stored and the field shows 256 again instead of the
        // typed text.
        QTest::newRow("not a number") << "abc" << 256.0f << "256";
        QTest::newRow("empty") << "" << 256.0f << "256";
    }
    void theMaximumIsReadAsPercentI() {
        QFETCH(QString, text);
        QFETCH(float, stored);
        QFETCH(QString, shown);
        Machine& m = *machine_;
        Open();
        // The field sits on the second tab, which must be showing for the keys to reach it.
        window->Tabs->setCurrentIndex(1);
        QLineEdit* maximum = window->VideoTab->Maximum;
        Commit(maximum, text);
        QCOMPARE(m.game.JoyMaximum.load(), stored);
        QCOMPARE(maximum->text(), shown);
    }

    void theStatusTextFollowsTheSpeedMapping_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("speed");
        // The number is padded to six characters in either unit. Positions 39 and 40 lie on the
        // two sides of the change from kHz to MHz.
        QTest::newRow("left end") << 0 << "Speed=     1 kHz" << 1;
        QTest::newRow("39") << 39 << "Speed=   975 kHz" << 975;
        QTest::newRow("40") << 40 << "Speed=  1.00 MHz" << 1000;
        QTest::newRow("right end") << 100 << "Speed=  8.00 MHz" << 8000;
    }
    void theStatusTextFollowsTheSpeedMapping() {
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(int, speed);
        Machine& m = *machine_;
        Open();
        SpeedSlider* slider = window->CPUTab->Slider;
        // Setting a slider to the value it already has emits no signal. As a new window starts at
        // 40, the row for 40 first goes to 41; the other rows pass through 40.
        slider->setValue(position == 40 ? 41 : 40); // from elsewhere, so that it changes
        slider->setValue(position);
        QCOMPARE(QString(slider->UpdateText()), text);
        QCOMPARE(slider->Status->text(), text);
        QCOMPARE(m.clock.Speed.load(), speed);
    }

    void aSpeedChangeWhilePausedKeepsThePause() {
        Machine& m = *machine_;
        ResetMachineForTest(m);
        // A jump to itself keeps the processor busy for as long as needed without touching
        // anything else. It is stored before the processor starts, which then runs from this
        // address.
        m.memory.ram[0x200] = 0x4C; // JMP $0200
        m.memory.ram[0x201] = 0x00;
        m.memory.ram[0x202] = 0x02;
        StartProcessorForTest(m, 0x200);
        // The pause comes before the window opens, so the speed change below happens entirely
        // while paused.
        m.emulation->SetRunning(false);
        Open();
        window->CPUTab->Slider->setValue(100);
        QCOMPARE(m.clock.Speed.load(), 8000);
        // At two cycles per kHz, 8000 kHz makes 16000 cycles a slice.
        QCOMPARE(m.clock.CyclesPerSlice.load(), 16000);
        // Read after the speed change, so an unchanged count after the wait shows that the new
        // speed did not start the processor again.
        int64_t cycles = m.clock.EmulatedCycles.load();
        platform::snooze(20000);
        QCOMPARE(m.clock.EmulatedCycles.load(), cycles);
        QVERIFY(!m.emulation->Running());
        m.emulation->SetRunning(true);
        // The processor resumes in its own time, so the count is polled until it moves. This also
        // shows that the earlier standstill was the pause and not a dead processor.
        QTRY_VERIFY(m.clock.EmulatedCycles.load() > cycles);
        // The processor must have stopped before cleanup destroys the machine it runs on.
        StopProcessorForTest(m);
    }

    void okAndTheCloseBoxCloseAndANewWindowReadsAfresh() {
        Machine& m = *machine_;
        Open();
        // A QPointer becomes null when its object is destroyed, so it can tell when the deferred
        // deletion has happened without touching freed memory.
        QPointer<ConfigWindow> first = window;
        QTest::mouseClick(window->OkButton, Qt::LeftButton);
        // The global is cleared during the close itself, before the object is gone, so a new
        // window can be opened straight away.
        QCOMPARE(winConfig, nullptr);
        QTRY_VERIFY(first.isNull()); // deleted on close
        window = nullptr;
        // Changed while no window is open, so the next one can show it only by reading the machine
        // again.
        m.diskSettings.turbo = 0;
        Open();
        QVERIFY(!Control<QCheckBox>(window, "Disk:Turbo")->isChecked());
        // "Configuration..." while open: the main window brings the same one to the front.
        ConfigWindow* open = winConfig;
        // Repeats what the main window does for the menu command, so that a second window is never
        // made while one is open.
        if (winConfig)
            winConfig->raise();
        else
            winConfig = new ConfigWindow(m);
        QCOMPARE(winConfig, open);
        window->close(); // the close box
        QCOMPARE(winConfig, nullptr);
        QPointer<ConfigWindow> second = window;
        QTRY_VERIFY(second.isNull());
        window = nullptr;
    }

    // What the controls change is what the settings file keeps at quit.
    void theNextStartShowsTheChangedControls() {
        Machine& m = *machine_;
        Open();
        Item(window->VideoTab->DisplayMenu, "Amber")->trigger();
        Item(window->VideoTab->FilterMenu, "Medium")->trigger();
        window->CPUTab->Slider->setValue(20);
        Control<QCheckBox>(window, "CPU:Model")->click();
        Control<QCheckBox>(window, "Disk:Turbo")->click();
        // Also sets the maximum to 3060, which is checked after the reload without ever having
        // been typed.
        Control<QRadioButton>(window, "Joystick:Time Controlled")->click();
        window->close();
        QCOMPARE(SaveConfig(m), 0);
        // Puts different values in the machine, so that a load that did nothing would leave the
        // defaults and fail the checks below.
        DefaultSettings(m);
        QCOMPARE(LoadConfig(m), 0);
        // The window was closed above but its deferred deletion has not run, since no events were
        // processed in between. It is deleted here because Open overwrites the pointer.
        delete window;
        Open();
        QCOMPARE(window->VideoTab->DisplayField->text(), QString("Amber monochrome"));
        QCOMPARE(window->VideoTab->FilterField->text(), QString("Medium"));
        // The file keeps a speed, not a position, so this also checks that turning one into the
        // other and back returns to 20.
        QCOMPARE(window->CPUTab->Slider->value(), 20);
        QVERIFY(Control<QCheckBox>(window, "CPU:Model")->isChecked());
        QVERIFY(!Control<QCheckBox>(window, "Disk:Turbo")->isChecked());
        QCOMPARE(Control<QLineEdit>(window, "Joystick:Maximum:")->text(), QString("3060"));
        QFile::remove(QString::fromStdString(ConfigPath()));
    }
};

// Supplies main with the application object that widgets need and runs the test slots. The moc
// file included next holds the code Q_OBJECT requires for a class defined in a source file, and it
// must come after the class.
QTEST_MAIN(ConfigWindowTest)
#include "config_window_test.moc"

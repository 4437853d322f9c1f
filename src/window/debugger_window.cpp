#include "window/debugger_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "cards/disk_ii/disk_card.h"
#include "cards/language_card.h"
#include "core/debugger/debugger.h"
#include "core/debugger/disassembler.h"
#include "core/debugger/trace_line.h"
#include "core/machine/emulation.h"
#include "core/machine/machine.h"
#include "core/platform/alert.h"

namespace {

constexpr int RefreshMs = 250;   // while the machine runs
// Together with LinesFromPC this sets the height of the disassembly pane, 20 lines.
constexpr int LinesBeforePC = 4; // instructions run before PC, from the history
constexpr int LinesFromPC = 16;  // instructions from PC on
constexpr int MemoryRows = 16;   // of 8 bytes
constexpr const char* RegisterNames[6] = {"PC", "A", "X", "Y", "SP", "P"};
constexpr const char* FlagNames[8] = {"N", "V", "-", "B", "D", "I", "Z", "C"};

// What the window shows, read on the machine's thread.
struct Snapshot {
    // Everything is held by value, so the widgets can be filled after ChangeMachine has returned
    // without touching the machine again.
    uint16_t pc = 0;
    uint8_t a = 0, x = 0, y = 0, sp = 0, p = 0;
    std::string disassembly, stack, memory, switches, drives, where, cycles;
    std::vector<std::string> breakpoints;
    std::vector<bool> enabled;
};

// Output is cut at 159 characters. The values go straight to snprintf, so strings must be passed
// as char pointers and integers must match their format.
std::string Format(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The range is inclusive at both ends, so a breakpoint on one address has first equal to last. The
// enabled flag is not consulted: a breakpoint unchecked in the list keeps its star in the
// disassembly.
bool ExecBreakpointAt(const Debugger& d, uint16_t address) {
    for (const Breakpoint& b : d.breakpoints)
        if (b.kind == BreakKind::Execute && address >= b.first && address <= b.last) return true;
    return false;
}

std::string DisassemblyText(const Machine& m) {
    const Debugger& d = m.debugger;
    bool cmos = m.cpu.CMOS.load(std::memory_order_relaxed);
    std::string text;
    // The instructions that led here, as they ran.
    size_t before = d.atStop ? std::min<size_t>(d.history.Size(), LinesBeforePC) : 0;
    for (size_t i = before; i-- > 0;) {
        const InstructionRecord& r = d.history.Back(i);
        text += "   " + TraceLine(r, cmos, d.symbols).substr(0, 50) + "\n";
    }
    uint16_t address = m.cpu.PC;
    for (int line = 0; line < LinesFromPC; line++) {
        InstructionRecord r;
        r.pc = address;
        InstructionBytes(m, address, r.bytes);
        std::string mark = address == m.cpu.PC ? "=>" : "  ";
        mark += ExecBreakpointAt(d, address) ? "*" : " ";
        text += mark + TraceLine(r, cmos, d.symbols).substr(0, 50) + "\n";
        address = static_cast<uint16_t>(address + DisassembleAt(m, address).length);
    }
    return text;
}

// Dumps 128 bytes from first. Addresses wrap at 16 bits, so a dump from $FFF8 continues at $0000
// on its second row.
std::string MemoryText(const Machine& m, uint16_t first, MemoryBank bank) {
    std::string text;
    for (int row = 0; row < MemoryRows; row++) {
        auto at = static_cast<uint16_t>(first + 8 * row);
        std::string hex = Format("%04X:", at), chars;
        for (int i = 0; i < 8; i++) {
            uint8_t byte = PeekBank(m, bank, static_cast<uint16_t>(at + i));
            hex += Format(" %02X", byte);
            // The top bit is dropped before the character is chosen, so $C1 shows as 'A' just as
            // $41 does. Control codes and $7F become dots.
            char c = static_cast<char>(byte & 0x7F);
            chars += c >= 0x20 && c < 0x7F ? c : '.';
        }
        text += hex + "  " + chars + "\n";
    }
    return text;
}

std::string StackText(const Machine& m) {
    std::string text;
    for (int sp = m.cpu.SP + 1, n = 0; sp <= 0xFF && n < 12; sp++, n++)
        text += Format("%04X: %02X\n", 0x100 + sp, ReadMemory(m, 0x100 + sp));
    return text;
}

std::string SwitchesText(const Machine& m) {
    const Video& v = m.video;
    std::string text = std::string(v.Graph_Text.load() ? "GRAPHICS" : "TEXT") +
                       (v.All_4Lines.load() ? " MIXED" : " FULL") +
                       (v.PageSwitch.load() ? " PAGE2" : " PAGE1") +
                       (v.Lo_HiGraph.load() ? " HIRES" : " LORES");
    if (const LanguageCardState* lc = LanguageCardOf(m))
        text += std::string("\nLanguage card: read ") + (lc->readRam ? "RAM" : "ROM") + ", write " +
                (lc->writeEnabled ? "on" : "off") + ", $D000 bank " + (lc->bankOne ? "1" : "2");
    return text;
}

std::string DrivesText(const Machine& m) {
    std::string text;
    const DiskII* disk = MainDiskII(m);
    if (!disk) return "No Disk II";
    for (const SDrive* drive : {&disk->Drive1, &disk->Drive2}) {
        int half = drive->HalfTrack.load(std::memory_order_relaxed);
        text +=
            Format("Drive %d: track %d%s (quarter track %d), motor %s\n", drive->Number, half / 2,
                   half % 2 ? ".5" : "", 2 * half, drive->MotorOn.load() ? "on" : "off");
    }
    text.pop_back();
    return text;
}

// The breakpoint index is checked against the list before use, because the list can change after
// the stop. Once RemoveBreakpoint has set the index to -1, a breakpoint stop reads as plain
// "stopped".
std::string WhereText(const Machine& m) {
    const Debugger& d = m.debugger;
    if (!d.atStop) return "Running";
    const DebugStop& stop = d.lastStop;
    std::string text = Format("Stopped at $%04X", stop.pc);
    if (stop.reason == StopReason::Breakpoint && stop.breakpoint >= 0 &&
        stop.breakpoint < static_cast<int>(d.breakpoints.size()))
        text += ": breakpoint " + DescribeBreakpoint(d.breakpoints[stop.breakpoint], d.symbols);
    else
        text += stop.reason == StopReason::Step ? ": step" : ": stopped";
    return text;
}

Snapshot Read(Machine& m, uint16_t memoryFirst, MemoryBank bank) {
    Snapshot s;
    const Processor& cpu = m.cpu;
    s.pc = cpu.PC, s.a = cpu.A, s.x = cpu.X, s.y = cpu.Y, s.sp = cpu.SP, s.p = cpu.P;
    s.disassembly = DisassemblyText(m);
    s.stack = StackText(m);
    s.memory = MemoryText(m, memoryFirst, bank);
    s.switches = SwitchesText(m);
    s.drives = DrivesText(m);
    s.where = WhereText(m);
    const Debugger& d = m.debugger;
    int64_t now = CurrentCycles(m);
    int64_t since = d.atStop ? d.lastStop.cycle - d.previousStopCycle : now - d.lastStop.cycle;
    s.cycles = Format("cycles %" PRId64 " (%" PRId64 " since the %s stop)", now, since,
                      d.atStop ? "previous" : "last");
    for (const Breakpoint& b : d.breakpoints) {
        s.breakpoints.push_back(DescribeBreakpoint(b, d.symbols) + " - hits " +
                                std::to_string(b.hits));
        s.enabled.push_back(b.enabled);
    }
    return s;
}

QFont Fixed() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// The minimum size is measured from the pane's own font, so the font has to be set before the
// metrics are taken. The added pixels leave room around the text.
QPlainTextEdit* TextPane(int lines, int columns, QWidget* parent) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setReadOnly(true);
    pane->setFont(Fixed());
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFontMetrics metrics(pane->font());
    pane->setMinimumSize(metrics.horizontalAdvance('0') * columns + 16,
                         metrics.lineSpacing() * lines + 12);
    return pane;
}

// Accepts surrounding blanks and one leading '$'. Empty text, a non-hexadecimal digit or a number
// above limit gives false; value is overwritten even then, so callers must test the result before
// using it.
bool ParseHex(const QString& text, uint32_t limit, uint32_t& value) {
    QString digits = text.trimmed();
    if (digits.startsWith('$')) digits.remove(0, 1);
    bool ok = false;
    value = digits.toUInt(&ok, 16);
    return ok && value <= limit;
}

} // namespace

bool LoadLabelFile(Machine& m, const std::string& path) {
    std::string error;
    bool loaded = false;
    // The lambda fills loaded and error by reference, and the alert waits until the change is
    // over, so the dialog does not hold up the machine.
    ChangeMachine(m, [&](Machine& m) { loaded = m.debugger.symbols.LoadLabelFile(path, &error); });
    if (!loaded) platform::ShowAlert("Labels", path + ": " + error, "OK");
    return loaded;
}

DebuggerWindow::DebuggerWindow(Machine& m, Emulation& emulation, QWidget* parent)
    : QWidget(parent, Qt::Window), m(m), emulation_(emulation) {
    setWindowTitle("Tarvelin Debugger");
    // Comes first because the Refresh calls set up below read and fill the widgets made here.
    Build();
    ChangeMachine(m, [this](Machine& m) {
        m.debugger.symbols.AddFirmwareLabels(m);
        m.debugger.keepHistory = true;
        // The hook may be called on the machine's thread, where widgets must not be touched, so it
        // only queues a Refresh for the window's thread. With the window as context, a queued call
        // is dropped if the window is destroyed first.
        m.debugger.onStop = [this](Machine&, const DebugStop&) {
            QMetaObject::invokeMethod(
                this, [this] { Refresh(); }, Qt::QueuedConnection);
        };
        UpdateArmed(m);
    });
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        // A halted machine needs no polling: the stop itself queues a Refresh, and the window's
        // own edits refresh as they are made.
        if (emulation_.Running()) Refresh();
    });
    timer_->start(RefreshMs);
    Refresh();
}

DebuggerWindow::~DebuggerWindow() {
    // Closed, the debugger stops nothing: its breakpoints stay listed, switched off, and a
    // machine it stopped goes on.
    bool stopped = false;
    ChangeMachine(m, [&stopped](Machine& m) {
        Debugger& d = m.debugger;
        d.keepHistory = false;
        d.onStop = nullptr;
        for (Breakpoint& breakpoint : d.breakpoints)
            breakpoint.enabled = false;
        d.plan = {};
        stopped = d.atStop;
        UpdateArmed(m);
    });
    if (stopped) emulation_.SetRunning(true);
}

void DebuggerWindow::Build() {
    auto* top = new QVBoxLayout(this);
    menu = new QMenuBar(this);
    top->setMenuBar(menu);
    QMenu* debug = menu->addMenu("Debug");
    auto item = [this, debug](const char* label, QKeySequence keys,
                              void (DebuggerWindow::*command)()) {
        QAction* action = debug->addAction(label);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut); // the screen's keys stay the machine's
        connect(action, &QAction::triggered, this, command);
        addAction(action);
    };
    item("Run", QKeySequence(Qt::Key_F9), &DebuggerWindow::Run);
    item("Stop", QKeySequence(Qt::SHIFT | Qt::Key_F9), &DebuggerWindow::Stop);
    item("Step", QKeySequence(Qt::Key_F12), &DebuggerWindow::Step);
    item("Step over", QKeySequence(Qt::Key_F10), &DebuggerWindow::StepOver);
    item("Step out", QKeySequence(Qt::SHIFT | Qt::Key_F12), &DebuggerWindow::StepOut);
    debug->addSeparator();
    QAction* labels = debug->addAction("Load labels...");
    connect(labels, &QAction::triggered, this, [this] {
        QString path = QFileDialog::getOpenFileName(this, "Labels (ld65 -Ln)");
        if (!path.isEmpty() && LoadLabelFile(m, path.toStdString())) Refresh();
    });

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* label, void (DebuggerWindow::*command)()) {
        auto* b = new QPushButton(label, this);
        connect(b, &QPushButton::clicked, this, command);
        buttons->addWidget(b);
        return b;
    };
    runButton = button("Run (F9)", &DebuggerWindow::Run);
    stopButton = button("Stop (Shift+F9)", &DebuggerWindow::Stop);
    stepButton = button("Step (F12)", &DebuggerWindow::Step);
    overButton = button("Over (F10)", &DebuggerWindow::StepOver);
    outButton = button("Out (Shift+F12)", &DebuggerWindow::StepOut);
    top->addLayout(buttons);
    where = new QLabel(this);
    cycles = new QLabel(this);
    top->addWidget(where);
    top->addWidget(cycles);

    auto* grid = new QGridLayout;
    top->addLayout(grid);
    disassembly = TextPane(LinesBeforePC + LinesFromPC, 52, this);
    grid->addWidget(disassembly, 0, 0, 3, 1);

    auto* cpu = new QGroupBox("Registers", this);
    auto* cpuGrid = new QGridLayout(cpu);
    for (int i = 0; i < 6; i++) {
        cpuGrid->addWidget(new QLabel(RegisterNames[i], cpu), 0, 2 * i);
        registers[i] = new QLineEdit(cpu);
        registers[i]->setFont(Fixed());
        registers[i]->setMaximumWidth(QFontMetrics(Fixed()).horizontalAdvance("00000") + 8);
        cpuGrid->addWidget(registers[i], 0, 2 * i + 1);
        connect(registers[i], &QLineEdit::editingFinished, this, [this, i] { SetRegister(i); });
    }
    auto* flagRow = new QHBoxLayout;
    for (int i = 0; i < 8; i++) {
        flags[i] = new QCheckBox(FlagNames[i], cpu);
        flags[i]->setEnabled(i != 2 && i != 3); // bit 5 always set, no B flip-flop
        int bit = 7 - i;
        connect(flags[i], &QCheckBox::clicked, this, [this, bit](bool on) { SetFlag(bit, on); });
        flagRow->addWidget(flags[i]);
    }
    cpuGrid->addLayout(flagRow, 1, 0, 1, 12);
    grid->addWidget(cpu, 0, 1);

    auto* machine = new QGroupBox("Switches and drives", this);
    auto* machineBox = new QVBoxLayout(machine);
    switches = new QLabel(machine);
    drives = new QLabel(machine);
    for (QLabel* label : {switches, drives}) {
        label->setFont(Fixed());
        machineBox->addWidget(label);
    }
    grid->addWidget(machine, 1, 1);

    auto* points = new QGroupBox("Breakpoints", this);
    auto* pointsBox = new QVBoxLayout(points);
    breakpoints = new QListWidget(points);
    breakpoints->setFont(Fixed());
    newBreakpoint = new QLineEdit(points);
    newBreakpoint->setPlaceholderText("main, write:$0400.$07FF, card:6, $0803,X==1,hits=3");
    connect(newBreakpoint, &QLineEdit::returnPressed, this, [this] {
        if (AddBreakpoint(newBreakpoint->text().toStdString())) newBreakpoint->clear();
    });
    // Unchecked, a breakpoint stays in the list and stops nothing.
    connect(breakpoints, &QListWidget::itemChanged, this, [this](QListWidgetItem* entry) {
        if (refreshing_) return;
        int index = breakpoints->row(entry);
        bool on = entry->checkState() == Qt::Checked;
        ChangeMachine(m, [index, on](Machine& m) {
            if (index >= 0 && index < static_cast<int>(m.debugger.breakpoints.size()))
                m.debugger.breakpoints[index].enabled = on;
            UpdateArmed(m);
        });
    });
    auto* remove = new QPushButton("Remove", points);
    connect(remove, &QPushButton::clicked, this,
            [this] { RemoveBreakpoint(breakpoints->currentRow()); });
    pointsBox->addWidget(breakpoints);
    pointsBox->addWidget(newBreakpoint);
    pointsBox->addWidget(remove);
    grid->addWidget(points, 2, 1);

    auto* memoryBox = new QGroupBox("Memory", this);
    auto* memoryGrid = new QGridLayout(memoryBox);
    memoryAddress = new QLineEdit("0000", memoryBox);
    memoryBank = new QComboBox(memoryBox);
    memoryBank->addItems({"as the processor reads it", "language card, $D000 bank 1",
                          "language card, $D000 bank 2", "ROM"});
    memory = TextPane(MemoryRows, 40, memoryBox);
    poke = new QLineEdit(memoryBox);
    poke->setPlaceholderText("ADDR: BYTE BYTE ... (writes)");
    memoryGrid->addWidget(memoryAddress, 0, 0);
    memoryGrid->addWidget(memoryBank, 0, 1);
    memoryGrid->addWidget(memory, 1, 0, 1, 2);
    memoryGrid->addWidget(poke, 2, 0, 1, 2);
    connect(memoryAddress, &QLineEdit::editingFinished, this, [this] { Refresh(); });
    connect(memoryBank, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(poke, &QLineEdit::returnPressed, this, [this] {
        if (Poke(poke->text().toStdString())) poke->clear();
    });
    grid->addWidget(memoryBox, 3, 0);

    auto* stackBox = new QGroupBox("Stack", this);
    auto* stackLayout = new QVBoxLayout(stackBox);
    stack = TextPane(12, 10, stackBox);
    stackLayout->addWidget(stack);
    grid->addWidget(stackBox, 3, 1);
    // The keyboard starts in the breakpoint line, and Tab goes from it to the memory line.
    setTabOrder(newBreakpoint, poke);
    newBreakpoint->setFocus();
}

void DebuggerWindow::Refresh() {
    uint32_t first = 0;
    // An unreadable address shows memory from 0 without an alert, since this also runs on the
    // timer while the user may be halfway through typing.
    if (!ParseHex(memoryAddress->text(), 0xFFFF, first)) first = 0;
    auto bank = static_cast<MemoryBank>(memoryBank->currentIndex());
    Snapshot s;
    // Only plain values read from the widgets go in, and only the snapshot comes out; no widget is
    // touched while the machine is held.
    ChangeMachine(m, [&](Machine& m) { s = Read(m, static_cast<uint16_t>(first), bank); });
    refreshing_ = true;
    disassembly->setPlainText(QString::fromStdString(s.disassembly));
    unsigned values[6] = {s.pc, s.a, s.x, s.y, s.sp, s.p};
    // The field being edited is left alone, or the timer would overwrite the typing four times a
    // second.
    for (int i = 0; i < 6; i++)
        if (!registers[i]->hasFocus())
            registers[i]->setText(QString::asprintf(i ? "%02X" : "%04X", values[i]));
    // The mask moves down from bit 7 in the order of the boxes: P = $21 checks box 2, "-", and box
    // 7, C.
    for (int i = 0; i < 8; i++)
        flags[i]->setChecked(s.p & (0x80 >> i));
    stack->setPlainText(QString::fromStdString(s.stack));
    memory->setPlainText(QString::fromStdString(s.memory));
    switches->setText(QString::fromStdString(s.switches));
    drives->setText(QString::fromStdString(s.drives));
    where->setText(QString::fromStdString(s.where));
    cycles->setText(QString::fromStdString(s.cycles));
    // Clearing the list loses the selection, so the row is saved first.
    int row = breakpoints->currentRow();
    breakpoints->clear();
    for (size_t i = 0; i < s.breakpoints.size(); i++) {
        auto* entry = new QListWidgetItem(QString::fromStdString(s.breakpoints[i]), breakpoints);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(s.enabled[i] ? Qt::Checked : Qt::Unchecked);
    }
    // Keeps the selection within the new list: row 2 becomes 1 when two entries are left. An empty
    // list gives -1, no selection.
    breakpoints->setCurrentRow(std::min(row, breakpoints->count() - 1));
    refreshing_ = false;
}

// The plan is put in the machine before it is set running, so that it is in place from the first
// instruction. Stop takes the same path with PlanStop; a null plan, as from Run, just lets the
// machine go on.
void DebuggerWindow::Go(void (*plan)(Machine&)) {
    if (plan) ChangeMachine(m, plan);
    emulation_.SetRunning(true);
    Refresh();
}

void DebuggerWindow::Run() {
    Go(nullptr);
}

void DebuggerWindow::Stop() {
    Go(PlanStop);
}

void DebuggerWindow::Step() {
    // The lambda captures nothing, which lets it convert to the plain function pointer that Go
    // takes.
    Go([](Machine& m) { PlanSteps(m, 1); });
}

void DebuggerWindow::StepOver() {
    Go(PlanStepOver);
}

void DebuggerWindow::StepOut() {
    Go(PlanStepOut);
}

// Text that does not parse leaves the list as it was and shows the parser's error. Duplicates are
// not looked for: the same text entered twice gives two entries.
bool DebuggerWindow::AddBreakpoint(const std::string& text) {
    std::string error;
    bool added = false;
    ChangeMachine(m, [&](Machine& m) {
        Breakpoint breakpoint;
        if (!ParseBreakpoint(text, m.debugger.symbols, breakpoint, &error)) return;
        m.debugger.breakpoints.push_back(std::move(breakpoint));
        // Has to follow the change to the list, as it does in RemoveBreakpoint, so that it works
        // from the new contents.
        UpdateArmed(m);
        added = true;
    });
    if (!added) platform::ShowAlert("Breakpoint", error, "OK");
    Refresh();
    return added;
}

void DebuggerWindow::RemoveBreakpoint(int index) {
    ChangeMachine(m, [index](Machine& m) {
        auto& list = m.debugger.breakpoints;
        if (index < 0 || index >= static_cast<int>(list.size())) return;
        list.erase(list.begin() + index);
        // A stop names its breakpoint by index.
        m.debugger.lastStop.breakpoint = -1;
        UpdateArmed(m);
    });
    Refresh();
}

// The whole line is parsed before anything is written, so one bad word leaves memory untouched.
// "0300: A9 01" puts $A9 at $0300 and $01 at $0301; the colon may be left out, but at least one
// byte is required.
bool DebuggerWindow::Poke(const std::string& text) {
    std::istringstream words(text);
    std::string address;
    words >> address;
    if (!address.empty() && address.back() == ':') address.pop_back();
    uint32_t at = 0, value = 0;
    std::vector<uint8_t> bytes;
    bool good = ParseHex(QString::fromStdString(address), 0xFFFF, at);
    for (std::string word; good && words >> word;) {
        good = ParseHex(QString::fromStdString(word), 0xFF, value);
        bytes.push_back(static_cast<uint8_t>(value));
    }
    if (!good || bytes.empty()) {
        platform::ShowAlert("Memory", "Not ADDR: BYTE BYTE... in hexadecimal: '" + text + "'",
                            "OK");
        return false;
    }
    auto bank = static_cast<MemoryBank>(memoryBank->currentIndex());
    // -1 means no refusal; it cannot clash with a refused address, which is 0 to $FFFF.
    int refused = -1;
    ChangeMachine(m, [&](Machine& m) {
        // Stops at the first address that refuses. Bytes already written before it stay written,
        // and the alert names where writing ended.
        for (size_t i = 0; i < bytes.size() && refused < 0; i++) {
            // Wraps at 64K, so a second byte after $FFFF goes to $0000.
            auto address = static_cast<uint16_t>(at + i);
            if (!PokeBank(m, bank, address, bytes[i])) refused = address;
        }
    });
    Refresh();
    if (refused < 0) return true;
    platform::ShowAlert("Memory",
                        Format("$%04X holds no RAM in this bank: the bytes from there on were "
                               "not written.",
                               refused),
                        "OK");
    return false;
}

void DebuggerWindow::SetRegister(int index) {
    if (refreshing_) return;
    uint32_t value = 0;
    if (!ParseHex(registers[index]->text(), index == 0 ? 0xFFFF : 0xFF, value)) {
        Refresh(); // back to what it holds
        return;
    }
    ChangeMachine(m, [index, value](Machine& m) {
        Processor& cpu = m.cpu;
        auto byte = static_cast<uint8_t>(value);
        switch (index) {
        case 0: cpu.PC = static_cast<uint16_t>(value); break;
        case 1: cpu.A = byte; break;
        case 2: cpu.X = byte; break;
        case 3: cpu.Y = byte; break;
        case 4: cpu.SP = byte; break;
        case 5: cpu.P = static_cast<uint8_t>((byte | 0x20) & ~0x10); break;
        }
    });
    Refresh();
}

void DebuggerWindow::SetFlag(int bit, bool on) {
    if (refreshing_) return;
    ChangeMachine(m, [bit, on](Machine& m) {
        m.cpu.P = static_cast<uint8_t>(on ? m.cpu.P | (1 << bit) : m.cpu.P & ~(1 << bit));
    });
    Refresh();
}

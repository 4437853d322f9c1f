// The debugger window beside the screen: disassembly around PC, registers and flags, the stack,
// memory in any bank, the soft switches and drives, the breakpoints, the cycle count; Run,
// Step, Over and Out. It reads and changes the machine through its emulation thread's queue
// only, and refreshes when the machine stops.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "core/debugger/memory_view.h"

struct Machine;
class Emulation;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// Adds the labels of a label file of ld65 -Ln to the machine's names; false, with an alert naming
// the file and the line, when it cannot.
bool LoadLabelFile(Machine& m, const std::string& path);

class DebuggerWindow : public QWidget {
    Q_OBJECT
  public:
    DebuggerWindow(Machine& m, Emulation& emulation, QWidget* parent = nullptr);
    ~DebuggerWindow() override;

    // The commands of the buttons and menu items.
    void Run();
    void Stop();
    void Step();
    void StepOver();
    void StepOut();
    // A breakpoint as --break takes it; false, with an alert, when it is not understood.
    bool AddBreakpoint(const std::string& text);
    void RemoveBreakpoint(int index);
    // "ADDR: BYTE BYTE..." into the bank shown; false, with an alert, when it cannot be done.
    bool Poke(const std::string& text);
    // Reads the machine again and shows it.
    void Refresh();

    QMenuBar* menu = nullptr;
    QPlainTextEdit* disassembly = nullptr;
    QLineEdit* registers[6] = {}; // PC A X Y SP P
    QCheckBox* flags[8] = {};     // N V - B D I Z C
    QPlainTextEdit* stack = nullptr;
    QLineEdit* memoryAddress = nullptr;
    QComboBox* memoryBank = nullptr;
    QPlainTextEdit* memory = nullptr;
    QLineEdit* poke = nullptr;
    QLabel* switches = nullptr;
    QLabel* drives = nullptr;
    QListWidget* breakpoints = nullptr;
    QLineEdit* newBreakpoint = nullptr;
    QLabel* cycles = nullptr;
    QLabel* where = nullptr;
    QPushButton *runButton = nullptr, *stopButton = nullptr, *stepButton = nullptr,
                *overButton = nullptr, *outButton = nullptr;

  private:
    void Build();
    void SetRegister(int index);
    void SetFlag(int bit, bool on);
    // Runs `plan` on the machine's thread, then lets it run (the debugger stops it again).
    void Go(void (*plan)(Machine&));

    Machine& m;
    Emulation& emulation_;
    QTimer* timer_ = nullptr;
    bool refreshing_ = false;
};

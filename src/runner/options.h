// The runner's command line: options that set the machine up and actions run in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

class MachineDriver;
struct Machine;

enum class Stage {
    Setup,      // before anything else: where the trace lines go
    BeforeBoot, // before the firmware is loaded
    Cards,      // then this run's own cards and RAM, over those of the slots file
    AfterBoot,  // after the firmware and devices are set up, before the processor reset
    AfterReset, // after the processor reset, before the processor thread starts
    Action,     // in the order given, while the machine runs
};

// An action returns the runner's exit status so far: 0 to go on, else the status to end with.
using OptionStep = std::function<int()>;

struct OptionSpec {
    const char* name;
    const char* value_name; // null for a flag
    Stage stage;
    // Checks the value (throwing UsageError) and returns the step to carry out.
    std::function<OptionStep(const std::string& value)> parse;
    const char* help;
};

// A step that carries out effect and always lets the run go on.
OptionStep Effect(std::function<void()> effect);
// An action without a value, carried out by run.
OptionSpec PlainAction(const char* name, OptionStep run, const char* help);
// An action whose value is handed to run as it stands.
OptionSpec ValueAction(const char* name, const char* value_name,
                       std::function<int(const std::string&)> run, const char* help);

// A failure that lets the run go on (a file left out of a list) but ends it with status 1.
void FailLater();
bool FailedLater();

// Each subsystem adds its options; their steps act on the machine m, run by driver.
void AddTraceOptions(std::vector<OptionSpec>& options);
// After the command line: the file TARVELIN_TRACE names when --trace was not given; 1 (with a
// line on standard error) when it cannot be written.
int ChooseTraceFromEnvironment();
// The end of the runner: the trace file closed; 1 (with a line on standard error) when a line
// could not be written into it.
int CloseTraceFile();
void AddMachineOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options);
void AddScreenOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options);
void AddVideoOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options);
void AddDiskOptions(Machine& m, std::vector<OptionSpec>& options);
void AddHardDiskOptions(Machine& m, std::vector<OptionSpec>& options);
void AddSoundOptions(Machine& m, std::vector<OptionSpec>& options);

// A firmware file missing or refused: one line on standard error; the run goes on with the
// built-in firmware. A refused file ends it with status 1, unless a memory image took the
// firmware's place.
void ReportFirmwareProblem(const std::string& problem, bool refused);

// Sound is synthesised only when a recording consumes it.
bool SoundConsumed();

void AddSessionOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options);
void AddDebugOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options);
// The end of the runner: the file of --trace-exec closed; 1 (with a line on standard error, once)
// when a line could not be written into it.
int CloseExecutionTrace();

// The --regs line on standard output; 0.
int PrintRegisters(Machine& m);

// The end of the runner, also after a failed action: the settings file when --settings was given.
// 1 when it could not be written.
int SaveSettingsIfChosen(Machine& m);

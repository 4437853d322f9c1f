// The debugger from the command line: breakpoints, watches, the execution trace, steps and
// label files.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/debugger/debugger.h"
#include "core/debugger/trace_line.h"
#include "core/machine/machine.h"
#include "core/platform/output_file.h"
#include "runner/arguments.h"
#include "runner/machine_driver.h"
#include "runner/options.h"

namespace {

// The instructions a breakpoint's report shows.
constexpr size_t ReportedInstructions = 16;

// Gives status 2, which the option functions below return unchanged as the result of their step;
// trouble with a file, or a step count that is not reached, gives 1 instead.
int Usage(const char* option, const std::string& why) {
    std::fprintf(stderr, "tarvelin-run: %s: %s (try --help)\n", option, why.c_str());
    return 2;
}

// Asked anew for each line printed, so a line is decoded by the processor setting in force when it
// is printed, not by the one in force when its instruction ran.
bool IsCmos(const Machine& m) {
    return m.cpu.CMOS.load(std::memory_order_relaxed);
}

// Where and why, the registers as --regs prints them, then the last instructions run.
void ReportBreakpoint(Machine& m, const DebugStop& stop) {
    const Debugger& d = m.debugger;
    // Stops for another reason print nothing here. The test must stay ahead of the code below,
    // which uses stop.breakpoint as an index into the breakpoint list.
    if (stop.reason != StopReason::Breakpoint) return;
    const std::string* name = d.symbols.NameOf(stop.pc);
    // The string built around the name lives until the end of this whole call, so its c_str()
    // stays valid while printf reads it. An address without a name prints nothing in its place.
    std::printf("break at $%04X%s: %s\n", stop.pc, name ? (" (" + *name + ")").c_str() : "",
                DescribeBreakpoint(d.breakpoints[stop.breakpoint], d.symbols).c_str());
    PrintRegisters(m);
    // Early in a run the history may hold fewer than 16 records; the heading then gives the
    // smaller number.
    size_t shown = std::min(d.history.Size(), ReportedInstructions);
    std::printf("last %zu instructions:\n", shown);
    // Back(0) is the newest record, so counting down prints the oldest first: with 3 shown, the
    // indexes are 2, 1, 0. Decrementing inside the test keeps the unsigned index from wrapping,
    // and an empty history prints no line.
    for (size_t i = shown; i-- > 0;)
        std::printf("  %s\n", TraceLine(d.history.Back(i), IsCmos(m), d.symbols).c_str());
}

// The firmware labels go in before the text is parsed, so that a breakpoint can name them. Each
// call adds one breakpoint, and all of them share the same report. A text that does not parse
// leaves the list unchanged.
int AddBreakpoint(Machine& m, const std::string& text) {
    Debugger& d = m.debugger;
    d.symbols.AddFirmwareLabels(m);
    Breakpoint breakpoint;
    std::string error;
    if (!ParseBreakpoint(text, d.symbols, breakpoint, &error)) return Usage("--break", error);
    d.breakpoints.push_back(std::move(breakpoint));
    d.onStop = ReportBreakpoint;
    // Every function here that adds a breakpoint or a watch, sets the trace hook or clears the
    // plan calls this afterwards; keep it last, so that it sees the finished state.
    UpdateArmed(m);
    return 0;
}

int AddWatch(Machine& m, const std::string& range) {
    Debugger& d = m.debugger;
    d.symbols.AddFirmwareLabels(m);
    // The search starts at the second character, so that a name with a leading dot is not cut:
    // ".loop" has no separator and is one name, while "300.30F" splits at index 3.
    size_t dot = range.find('.', 1);
    uint32_t first = 0, last = 0;
    if (!ParseDebugNumber(range.substr(0, dot), d.symbols, first) ||
        (dot != std::string::npos && !ParseDebugNumber(range.substr(dot + 1), d.symbols, last)))
        return Usage("--watch", "not an address or a known name: '" + range + "'");
    // A single address becomes a range of one; both ends belong to the range.
    if (dot == std::string::npos) last = first;
    if (last < first) return Usage("--watch", "the range ends before it starts: '" + range + "'");
    d.watches.push_back({static_cast<uint16_t>(first), static_cast<uint16_t>(last)});
    // One hook serves all the ranges. It relies on the newest history record being the instruction
    // that makes the write.
    d.onWatchedWrite = [](Machine& m, uint16_t address, uint8_t value) {
        const InstructionRecord& by = m.debugger.history.Back(0);
        std::printf("watch $%04X=$%02X pc=$%04X cycles=%" PRId64 "\n", address, value, by.pc,
                    by.cycle);
    };
    UpdateArmed(m);
    return 0;
}

// The file of --trace-exec: its lines are gathered and written a few kilobytes at a time, as a
// stdio stream would (a line each would slow the run down many times). A write that fails
// fails the run, said once on standard error.
struct ExecutionTrace {
    std::string path;
    platform::LogFile file;
    // Set by the first failure, so that later failing writes, or a failing close, neither print
    // again nor call FailLater again.
    bool reported = false;

    void ReportFailure() {
        if (reported) return;
        reported = true;
        std::fprintf(stderr, "tarvelin-run: --trace-exec: %s: %s\n", path.c_str(),
                     file.Error().c_str());
        FailLater();
    }
};

constexpr size_t ExecutionTraceBuffer = 8192;
// Null while no trace is open; there is at most one at a time.
std::unique_ptr<ExecutionTrace> executionTrace;

int TraceExecution(Machine& m, const std::string& path) {
    // A repeated option closes the earlier file first, and if that fails the new path is not
    // opened.
    if (CloseExecutionTrace() != 0) return 1;
    auto trace = std::make_unique<ExecutionTrace>();
    trace->path = path;
    if (std::string problem = trace->file.Open(path, ExecutionTraceBuffer); !problem.empty()) {
        std::fprintf(stderr, "tarvelin-run: --trace-exec: %s: %s\n", path.c_str(), problem.c_str());
        return 1;
    }
    // Kept only once its file is open. The move leaves the local pointer null, which is why the
    // hook takes its pointer from executionTrace.
    executionTrace = std::move(trace);
    m.debugger.symbols.AddFirmwareLabels(m);
    m.debugger.onInstruction = [trace = executionTrace.get()](Machine& m,
                                                              const InstructionRecord& record) {
        std::string line = TraceLine(record, IsCmos(m), m.debugger.symbols) + "\n";
        if (!trace->file.Write(line)) trace->ReportFailure();
    };
    UpdateArmed(m);
    return 0;
}

// --break and --watch look names up when their steps run, so a name from the file serves them only
// if this step has run before theirs.
int LoadLabels(Machine& m, const std::string& path) {
    std::string error;
    m.debugger.symbols.AddFirmwareLabels(m);
    if (m.debugger.symbols.LoadLabelFile(path, &error)) return 0;
    std::fprintf(stderr, "tarvelin-run: --labels: %s: %s\n", path.c_str(), error.c_str());
    return 1;
}

// RunFor gives true when the debugger ends the run, which is how the planned count is noticed. A
// breakpoint met on the way does not return here: it leaves as BreakpointStop and ends the
// actions.
int StepInstructions(Machine& m, MachineDriver& driver, int64_t count) {
    int64_t start = m.clock.EmulatedCycles.load();
    PlanSteps(m, count);
    if (driver.RunFor(driver.TimeoutCycles())) return 0;
    // The timeout came first. The plan is dropped so that the steps still due cannot stop a later
    // run.
    m.debugger.plan = {};
    UpdateArmed(m);
    std::printf("no stop after %" PRId64 " cycles\n", m.clock.EmulatedCycles.load() - start);
    return 1;
}

} // namespace

int CloseExecutionTrace() {
    if (!executionTrace) return 0;
    // Taken out of the global first, so that a second call finds nothing and gives 0. A failed
    // close gives 1 even when an earlier write has already printed the message.
    std::unique_ptr<ExecutionTrace> trace = std::move(executionTrace);
    if (trace->file.Close()) return 0;
    trace->ReportFailure();
    return 1;
}

// The values of --break, --watch and --trace-exec are examined only when their steps run, and
// errors come back as a status. The count of --step is parsed at once, and a bad one throws
// UsageError. The steps hold the machine and the driver by reference, so both must outlive the
// options.
void AddDebugOptions(Machine& m, MachineDriver& driver, std::vector<OptionSpec>& options) {
    auto afterReset = [&m](const char* name, const char* value_name,
                           int (*run)(Machine&, const std::string&), const char* help) {
        return OptionSpec{name, value_name, Stage::AfterReset,
                          [&m, run](const std::string& value) {
                              return OptionStep([&m, run, value] { return run(m, value); });
                          },
                          help};
    };
    options.push_back({"--labels", "FILE", Stage::AfterBoot,
                       [&m](const std::string& path) {
                           return OptionStep([&m, path] { return LoadLabels(m, path); });
                       },
                       "names for addresses from a label file of ld65 -Ln"});
    options.push_back(afterReset(
        "--break", "WHERE[,COND]", AddBreakpoint,
        "stop the run (status 3) where ADDR, LABEL or [read:|write:|access:]ADDR[.ADDR] or "
        "card:SLOT is met; COND: X==1, [ADDR]!=0, C=1, hits=N"));
    options.push_back(
        afterReset("--watch", "ADDR[.ADDR]", AddWatch, "print a line for each write in the range"));
    options.push_back(afterReset("--trace-exec", "FILE", TraceExecution,
                                 "write every instruction run into FILE, one line each"));
    options.push_back({"--step", "N", Stage::Action,
                       [&m, &driver](const std::string& v) {
                           int64_t count = ParseInteger("--step", v, 1, 1'000'000'000);
                           return OptionStep(
                               [&m, &driver, count] { return StepInstructions(m, driver, count); });
                       },
                       "run N instructions"});
}

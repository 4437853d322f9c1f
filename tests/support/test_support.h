// Helpers shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "core/machine/card.h"
#include "core/machine/machine.h"

// The shared test data directory, or "" when it is absent.
std::string TestDataDir();
// Path of a file under the test data directory, or "" when it is missing.
std::string TestDataFile(const std::string& relative);

// Skips the test, with the reason, when a test data file is missing.
#define REQUIRE_TEST_DATA(var, relative)                                                           \
    std::string var = TestDataFile(relative);                                                      \
    if (var.empty()) GTEST_SKIP() << "test data " << (relative) << " is absent"

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
    std::string trace; // the trace lines (TARVELIN_TRACE), when no --trace is given
};
// Runs tarvelin-run with the arguments and collects its output and its trace lines (given a
// file by TARVELIN_TRACE unless `traced` is false). With fileBytes, no file the runner writes
// can grow beyond that many bytes (RLIMIT_FSIZE): a write past it fails, as on a full disk.
RunResult RunRunner(const std::vector<std::string>& args, bool traced = true,
                    int64_t fileBytes = -1);

// While it lives, every write through platform::File fails as on a full disk (ENOSPC) once
// `allowed` bytes have been written in all.
class FullDisk {
  public:
    explicit FullDisk(int64_t allowed = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    ssize_t (*previous_)(int fd, const void* data, size_t size, int64_t offset);
};

class TempDir;

// A character device to offer an output as its target: one made in the directory where the
// process may (the superuser: the null device's numbers), else /dev/null, which a process that
// cannot make devices cannot replace or remove either.
std::string CharacterDeviceIn(const TempDir& dir);

// A temporary directory, removed with its contents at the end of the scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// XDG_CONFIG_HOME (the user settings directory) is the directory for the object's lifetime.
class SettingsHome {
  public:
    explicit SettingsHome(const std::string& dir);
    ~SettingsHome();
    SettingsHome(const SettingsHome&) = delete;
    SettingsHome& operator=(const SettingsHome&) = delete;

  private:
    bool hadValue_ = false;
    std::string saved_;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The names in a directory, "." and ".." left out.
std::vector<std::string> DirectoryNames(const std::string& directory);
// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A fresh machine for each test, on the heap (it is too big for a stack); tests name it m.
struct LanguageCardState;

class MachineTest : public ::testing::Test {
  protected:
    std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
    Machine& m = *machine_;
};

// The texts of the alerts that `work` raises (any thread), in order.
std::vector<std::string> RecordAlerts(const std::function<void()>& work);

// Puts the processor and memory in a known state for a unit test: RAM cleared, I/O handlers of
// power-on, registers at reset values, PC at $0200.
void ResetMachineForTest(Machine& m);
// The default layout with some slots changed.
SlotLayout Layout(std::initializer_list<std::pair<int, const char*>> changes);
// The state of the language card in slot 0 (the test fails at once without one).
LanguageCardState& LanguageCard(Machine& m);
const LanguageCardState& LanguageCard(const Machine& m);
// Runs exactly one instruction at PC.
void Step(Machine& m);

// Starts the processor thread at pc, unpaced; it runs until StopProcessorForTest.
void StartProcessorForTest(Machine& m, uint16_t pc);
// Ends the processor thread and waits for it, so that another can start.
void StopProcessorForTest(Machine& m);

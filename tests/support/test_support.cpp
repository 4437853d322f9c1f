/*
 * Gives tests their shared setup and teardown: running the command-line runner in a child process,
 * making scratch directories, acting as a full disk and putting a Machine in a known state.
 * Several helpers change state of the whole process, such as the alert handler, the write hook and
 * XDG_CONFIG_HOME, until they end, so uses of the same kind must follow one another. A processor
 * started here runs on its own thread and needs the matching stop.
 */
#include "test_support.h"

#include "cards/language_card.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "core/machine/bus.h"
#include "core/machine/cpu.h"
#include "core/machine/emulation.h"
#include "core/machine/processor_thread.h"
#include "core/platform/alert.h"
#include "core/platform/files.h"
#include "core/platform/threads.h"

namespace fs = std::filesystem;

std::string TestDataDir() {
    const char* env = std::getenv("TARVELIN_TEST_DATA");
    // An empty variable counts as unset. The error-code overloads turn a missing directory into ""
    // instead of an exception.
    fs::path dir = env && *env ? fs::path(env) : fs::path(TARVELIN_SOURCE_DIR) / ".." / "shared";
    std::error_code ec;
    return fs::is_directory(dir, ec) ? fs::canonical(dir, ec).string() : "";
}

std::string TestDataFile(const std::string& relative) {
    std::string dir = TestDataDir();
    if (dir.empty()) return "";
    std::error_code ec;
    fs::path file = fs::path(dir) / relative;
    return fs::is_regular_file(file, ec) ? file.string() : "";
}

namespace {
std::mutex recordedLock;
std::vector<std::string> recorded;
} // namespace

std::vector<std::string> RecordAlerts(const std::function<void()>& work) {
    recorded.clear();
    platform::SetAlertHandler([](const std::string&, const std::string& text, const std::string&) {
        std::lock_guard guard(recordedLock);
        recorded.push_back(text);
    });
    work();
    platform::SetAlertHandler(nullptr);
    std::lock_guard guard(recordedLock);
    // recorded is not a local variable, so without the move it would be copied.
    return std::move(recorded);
}

namespace {
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

RunResult RunRunner(const std::vector<std::string>& args, bool traced, int64_t fileBytes) {
    TempDir scratch;
    std::string out = scratch.File("out"), err = scratch.File("err"), trace = scratch.File("trace");
    pid_t pid = fork();
    // The child must leave by execv or _exit. Returning would destroy scratch here too and delete
    // the directory the parent still has to read.
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TARVELIN_RUNNER));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
        if (traced)
            setenv("TARVELIN_TRACE", trace.c_str(), 1);
        else
            unsetenv("TARVELIN_TRACE");
        if (fileBytes >= 0) {
            // A write past the limit then fails with EFBIG instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit and the ignored signal both survive execv, so they apply to the runner.
            rlimit limit{static_cast<rlim_t>(fileBytes), static_cast<rlim_t>(fileBytes)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
        }
        execv(TARVELIN_RUNNER, argv.data());
        _exit(127);
    }
    RunResult result;
    int wstatus = 0;
    // status stays -1 when the fork or the wait fails. A signal adds 128, so SIGKILL (9) gives
    // 137; 127 can also mean that the child failed before the runner started.
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid)
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = Slurp(out);
    result.err = Slurp(err);
    result.trace = Slurp(trace);
    return result;
}

namespace {
std::atomic<int64_t> writesAllowed{0};

ssize_t WriteUntilFull(int fd, const void* data, size_t size, int64_t offset) {
    int64_t left = writesAllowed.load();
    // Takes what the budget still holds: with 10 bytes left, a 16-byte write stores and returns
    // 10, and the next call fails with ENOSPC. The caller meets a short write before the error.
    size_t taken = static_cast<size_t>(std::clamp<int64_t>(left, 0, static_cast<int64_t>(size)));
    if (taken == 0) {
        errno = ENOSPC;
        return -1;
    }
    writesAllowed.fetch_sub(static_cast<int64_t>(taken));
    return offset < 0 ? ::write(fd, data, taken) : ::pwrite(fd, data, taken, offset);
}
} // namespace

FullDisk::FullDisk(int64_t allowed) : previous_(platform::SystemWrite) {
    writesAllowed.store(allowed);
    platform::SystemWrite = WriteUntilFull;
}

FullDisk::~FullDisk() {
    platform::SystemWrite = previous_;
}

std::string CharacterDeviceIn(const TempDir& dir) {
    std::string device = dir.File("null-device");
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) return device;
    return "/dev/null";
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tarvelin-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

SettingsHome::SettingsHome(const std::string& dir) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Kept apart from saved_, because a variable that was set but empty must come back as set, not
    // be removed.
    hadValue_ = old != nullptr;
    saved_ = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
}

SettingsHome::~SettingsHome() {
    if (hadValue_)
        setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line end adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives three
    // lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::string data = Slurp(path);
    return std::vector<uint8_t>(data.begin(), data.end());
}

std::vector<std::string> DirectoryNames(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code ec;
    // The order is unspecified, and a directory that cannot be opened gives an empty list.
    for (const auto& entry : fs::directory_iterator(directory, ec))
        names.push_back(entry.path().filename().string());
    return names;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    outFile.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
}

void ResetMachineForTest(Machine& m) {
    std::memset(m.memory.rom, 0, sizeof m.memory.rom);
    InitMem(m);
    std::memset(m.RefMem, 0, sizeof m.RefMem);
    m.cpu.CMOS.store(0);
    SetSpeed(m, 1000);
    m.clock.EmulatedCycles.store(0);
    m.clock.PacedCycles.store(0);
    ResetProcessor(m);
    m.cpu.PC = 0x0200;
}

void Step(Machine& m) {
    int32_t saved = m.clock.CyclesPerSlice.load();
    // An instruction takes at least two cycles, so the first one uses up a budget of one and ends
    // the slice.
    m.clock.CyclesPerSlice.store(1);
    CPU(m);
    m.clock.CyclesPerSlice.store(saved);
}

void StartProcessorForTest(Machine& m, uint16_t pc) {
    m.clock.Pacing = false;
    InitCPU(m);
    // Set after InitCPU and before Start, while no processor thread is using the registers yet.
    m.cpu.PC = pc;
    auto* emulation = new Emulation(m); // owned through m.emulation until the stop
    emulation->Start();
    emulation->SetRunning(true);
}

void StopProcessorForTest(Machine& m) {
    delete m.emulation;
    m.clock.Pacing = true;
}

SlotLayout Layout(std::initializer_list<std::pair<int, const char*>> changes) {
    SlotLayout layout = DefaultSlotLayout();
    for (auto [slot, name] : changes)
        layout[slot] = name;
    return layout;
}

namespace {
template <typename State> State& Required(State* state) {
    if (!state) {
        // The callers return a reference, so a missing card leaves nothing to go on with; the
        // reason is reported before the abort.
        ADD_FAILURE() << "no language card in slot 0";
        std::abort();
    }
    return *state;
}
} // namespace

LanguageCardState& LanguageCard(Machine& m) {
    return Required(LanguageCardOf(m));
}

const LanguageCardState& LanguageCard(const Machine& m) {
    return Required(LanguageCardOf(m));
}

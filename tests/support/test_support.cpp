#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "machine/bus.h"
#include "machine/cpu.h"
#include "machine/processor_thread.h"
#include "platform/threads.h"

namespace fs = std::filesystem;

std::string TestDataDir() {
    const char* env = std::getenv("TARVELIN_TEST_DATA");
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
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

RunResult RunRunner(const std::vector<std::string>& args) {
    TempDir scratch;
    std::string out = scratch.File("out"), err = scratch.File("err");
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TARVELIN_RUNNER));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
        execv(TARVELIN_RUNNER, argv.data());
        _exit(127);
    }
    RunResult result;
    int wstatus = 0;
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid)
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tarvelin-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::string data = Slurp(path);
    return std::vector<uint8_t>(data.begin(), data.end());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    outFile.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
}

void ResetMachineForTest() {
    std::memset(ROM, 0, sizeof ROM);
    InitMem();
    std::memset(RefMem, 0, sizeof RefMem);
    CMOS.store(0);
    SetSpeed(1000);
    SimCycles.store(0);
    TimCycles.store(0);
    ResetProcessor();
    GrPC = 0x0200;
}

void Step() {
    int32_t saved = LoopCycles.load();
    LoopCycles.store(1);
    CPU();
    LoopCycles.store(saved);
}

void StartProcessorForTest(uint16_t pc) {
    Pacing = false;
    InitCPU();
    GrPC = pc;
    ThreadCPU = platform::spawn_thread(CPUTask, "Tarvelin CPU6502", 10, nullptr);
    platform::resume_thread(ThreadCPU);
}

void StopProcessorForTest() {
    SwitchCPU(false);
    // The paused thread stays suspended for good; the next one starts with a clear handshake.
    ThreadCPU = 0;
    Pause = 0;
    StopReq = 0;
    StopAck = 0;
    Pacing = true;
}

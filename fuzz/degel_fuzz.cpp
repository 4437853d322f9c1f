// libFuzzer target: Degel on arbitrary bytes must neither crash nor touch memory out of bounds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "disk/disk.h"
#include "session/session.h"

namespace {

std::string sessionPath;
int sessionFd = -1;

void Setup() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/degel-fuzz-XXXXXX";
    sessionFd = ::mkstemp(pattern.data());
    if (sessionFd < 0) std::abort();
    sessionPath = pattern;
    std::atexit([] { ::unlink(sessionPath.c_str()); });
    // Trace lines would only slow the runs down.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    InitDisk();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (sessionFd < 0) Setup();
    if (::ftruncate(sessionFd, 0) != 0 || ::pwrite(sessionFd, data, size, 0) != ssize_t(size))
        std::abort();
    Degel(sessionPath);
    // Dropped without their write-back: the paths in the input name no file of the user's.
    Drive1.Init(1);
    Drive2.Init(2);
    return 0;
}

// The ALSA library's error lines, which it prints while SDL probes the audio devices, stay off
// standard error; the program's own lines still reach it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/platform/quiet_alsa.h"

namespace {

using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);

// What standard error receives while ALSA fails to open a device that does not exist, then a
// line of the program's own.
std::string ErrorLinesOfABadDevice(PcmOpen open) {
    testing::internal::CaptureStderr();
    void* pcm = nullptr;
    int status = open(&pcm, "tarvelin_no_such_device", 0 /* playback */, 0);
    std::fprintf(stderr, "tarvelin: the program's own line\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(status, 0) << "no such device";
    return err;
}

TEST(QuietAlsaTest, TheLibrarysErrorLinesStayOffStandardError) {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) GTEST_SKIP() << "libasound.so.2 is not on this system";
    auto open = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(platform::QuietAlsaErrors());
    std::string err = ErrorLinesOfABadDevice(open);
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    EXPECT_NE(err.find("tarvelin: the program's own line\n"), std::string::npos) << err;
    dlclose(alsa);
}

} // namespace

/*
 * Checks where trace lines end up once a destination has been chosen, and that they stay off
 * standard output. The tests choose a destination, send lines through Trace, then read the files
 * or the captured output. The sink and the environment variable belong to the whole process, so
 * the fixture resets both after a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/platform/trace.h"
#include "test_support.h"

namespace {

// Takes a plain function pointer, so a lambda passed here cannot capture anything.
std::string Captured(void (*f)()) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Where the programs send the trace lines: --trace's file, else TARVELIN_TRACE's, else nowhere.
class TraceChoiceTest : public ::testing::Test {
  protected:
    // Runs before `dir` is destroyed, so the sink is dropped while the directory object still
    // exists.
    void TearDown() override {
        unsetenv("TARVELIN_TRACE");
        platform::SetTraceSink(nullptr);
    }
    std::string Written(const std::string& path) {
        std::vector<uint8_t> bytes = ReadFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
    TempDir dir;
};

TEST_F(TraceChoiceTest, TheOptionsFileComesFirstThenTheEnvironmentsThenNowhere) {
    std::string option = dir.File("option.txt"), environment = dir.File("environment.txt");
    setenv("TARVELIN_TRACE", environment.c_str(), 1);
    std::string error;
    ASSERT_TRUE(platform::ChooseTraceFile(option, &error)) << error;
    platform::Trace("line %d\n", 1);
    EXPECT_EQ(Written(option), "line 1\n") << "line buffered: there at once";
    EXPECT_TRUE(ReadFileBytes(environment).empty());

    ASSERT_TRUE(platform::ChooseTraceFile("", &error)) << error;
    platform::Trace("line %d\n", 2);
    EXPECT_EQ(Written(environment), "line 2\n");

    unsetenv("TARVELIN_TRACE");
    ASSERT_TRUE(platform::ChooseTraceFile("", &error));
    std::string out = Captured([] { platform::Trace("line 3\n"); });
    EXPECT_EQ(out, "") << "nowhere, not standard output";
    EXPECT_EQ(Written(environment), "line 2\n");
}

TEST_F(TraceChoiceTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
    std::string error;
    std::string path = dir.File("absent/trace.txt");
    EXPECT_FALSE(platform::ChooseTraceFile(path, &error));
    EXPECT_EQ(error, "cannot write '" + path + "': No such file or directory");
    EXPECT_EQ(Captured([] { platform::Trace("lost\n"); }), "");
}

} // namespace

// Where the firmware files are looked for: an explicit directory alone, else beside the
// executable, then the user data directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/places.h"
#include "test_support.h"

namespace {

// Sets an environment variable for the scope, then restores it.
class ScopedEnv {
  public:
    // A null value unsets the variable for the scope, which differs from setting it to an empty
    // string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string at once, because the pointer from getenv may no
        // longer be valid after setenv or unsetenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    // Empty when the variable did not exist, so the destructor removes it again instead of leaving
    // it set but blank.
    std::optional<std::string> old_;
};

class RomPlacesTest : public ::testing::Test {
  protected:
    // The directory given to SetRomDirectory outlives a test, so it is reset on both sides;
    // otherwise "/from/option" from the last test could leak into another.
    void SetUp() override { platform::SetRomDirectory(""); }
    void TearDown() override { platform::SetRomDirectory(""); }
    ScopedEnv romDir{"TARVELIN_ROM_DIR", nullptr};
    TempDir data;
};

TEST_F(RomPlacesTest, UserDataDirectoryFollowsXdgElseHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/somewhere/data");
        EXPECT_EQ(platform::UserDataDirectory(), "/somewhere/data/tarvelin");
    }
    ScopedEnv xdg("XDG_DATA_HOME", "");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(platform::UserDataDirectory(), "/home/someone/.local/share/tarvelin");
}

TEST_F(RomPlacesTest, DataDirectoryServesWhenNothingIsBesideTheExecutable) {
    ScopedEnv xdg("XDG_DATA_HOME", data.path().c_str());
    std::string ours = data.File("tarvelin");
    // Order matters in this comparison: the executable's directory comes first. The data directory
    // is listed even though it has not been created yet.
    std::vector<std::string> searched = {platform::ExecutableDirectory(), ours};
    EXPECT_EQ(platform::RomSearchDirectories(), searched);
    EXPECT_EQ(platform::RomDirectory(), platform::ExecutableDirectory()) << "neither holds a file";
    std::filesystem::create_directory(ours);
    // Either file alone is enough to select the directory. Each is removed after its turn so that
    // the next name is tested by itself.
    for (const char* name : {"character.rom", "Apple2.rom"}) {
        SCOPED_TRACE(name);
        WriteFileBytes(ours + "/" + name, {1, 2, 3});
        EXPECT_EQ(platform::RomDirectory(), ours);
        std::filesystem::remove(ours + "/" + name);
    }
}

TEST_F(RomPlacesTest, AnExplicitDirectoryIsSearchedAlone) {
    ScopedEnv xdg("XDG_DATA_HOME", data.path().c_str());
    std::filesystem::create_directory(data.File("tarvelin"));
    // A findable file in the user data directory shows that an explicit directory suppresses the
    // fallback, even though "/from/env" holds nothing.
    WriteFileBytes(data.File("tarvelin/Apple2.rom"), {1});
    {
        ScopedEnv env("TARVELIN_ROM_DIR", "/from/env");
        EXPECT_EQ(platform::RomSearchDirectories(), std::vector<std::string>{"/from/env"});
        EXPECT_EQ(platform::RomDirectory(), "/from/env");
        platform::SetRomDirectory("/from/option");
        EXPECT_EQ(platform::RomDirectory(), "/from/option") << "the option wins";
    }
}

} // namespace

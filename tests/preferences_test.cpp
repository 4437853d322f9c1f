// The second settings file: its lines, its numbers, and its reading and writing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/config/preferences.h"
#include "test_support.h"

namespace {

TEST(PreferencesTest, LinesGiveValuesAndTheirProblems) {
    std::vector<std::string> problems;
    Preferences p = Preferences::Parse(
        "# comment\n\nwindow.zoom = 3\n  recent.1=/a b/c.dsk \r\nnonsense\n= 4\nwindow.zoom=5\n",
        &problems);
    EXPECT_EQ(p.Text("window.zoom"), "5"); // the last of two wins
    // Blanks and the carriage return around the value are dropped, while the space inside it
    // stays.
    EXPECT_EQ(p.Text("recent.1"), "/a b/c.dsk");
    EXPECT_EQ(p.Text("missing", "x"), "x");
    EXPECT_EQ(problems, (std::vector<std::string>{"line 5: not \"key = value\"",
                                                  "line 6: not \"key = value\""}));
}

TEST(PreferencesTest, NumbersOutsideTheirRangeOrNotNumbersGiveTheFallback) {
    std::vector<std::string> problems;
    Preferences p = Preferences::Parse("a = 7\nb = 12\nc = 3x\nd = -2\ne =\n", &problems);
    EXPECT_EQ(p.Number("a", 1, 1, 10), 7);
    // A number out of range is not moved to the nearest limit: 12 gives the fallback 1, not 10.
    EXPECT_EQ(p.Number("b", 1, 1, 10), 1);
    EXPECT_EQ(p.Number("c", 1, 1, 10), 1);
    // The fallback 0 differs from the value, so -2 shows that the sign was read.
    EXPECT_EQ(p.Number("d", 0, -5, 5), -2);
    EXPECT_EQ(p.Number("e", 4, 1, 10), 4);
    EXPECT_EQ(p.Number("none", 4, 1, 10), 4);
}

TEST(PreferencesTest, SavedFileReadsBackTheSameAndLineBreaksCannotSplitAValue) {
    TempDir dir;
    std::string path = dir.File("sub/tarvelin.conf");
    Preferences p;
    p.SetNumber("window.x", -20);
    // Written as it stands, this value would come back as two lines, the second setting
    // window.zoom to 9.
    p.SetText("recent.1", "/tmp/evil\nwindow.zoom = 9");
    std::string error;
    ASSERT_TRUE(SavePreferences(path, p, &error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(dir.File("sub").c_str(), &st), 0);
    // The directory did not exist before the save, which must create it open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::vector<std::string> problems;
    Preferences back = LoadPreferences(path, &problems);
    EXPECT_TRUE(problems.empty());
    // The value in memory and the one read back must agree, so whatever is done to the line break
    // may not show as a difference.
    EXPECT_EQ(back, p);
    EXPECT_FALSE(back.Has("window.zoom"));
    EXPECT_EQ(back.Number("window.x", 0, -10000, 10000), -20);
}

TEST(PreferencesTest, FileThatCannotBeReadIsSaidAndGivesNothing) {
    TempDir dir;
    std::vector<std::string> problems;
    EXPECT_EQ(LoadPreferences(dir.File("none.conf"), &problems), Preferences());
    EXPECT_TRUE(problems.empty());                          // no file is no problem
    Preferences p = LoadPreferences(dir.path(), &problems); // a directory
    EXPECT_EQ(p, Preferences());
    // Unlike a missing file, something that exists but cannot be read is reported, with its path.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(dir.path()), std::string::npos);
}

TEST(PreferencesTest, PathIsUnderTheSettingsDirectory) {
    TempDir dir;
    SettingsHome home(dir.path());
    EXPECT_EQ(PreferencesPath(), dir.path() + "/tarvelin/tarvelin.conf");
}

} // namespace

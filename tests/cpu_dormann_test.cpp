// The dormann processor tests, each a 64 KiB image run by the runner until the processor traps.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <regex>
#include <string>

#include "test_support.h"

namespace {

// One run: the image, the address to start at, and whether the runner gets --65c02. success is a
// regular expression searched for in the runner's output.
struct DormannImage {
    const char* file;
    const char* start;
    bool cmos;
    const char* success; // the trap address, and for the decimal tests A = 0
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// DormannImage. Failures then show the file name and not the raw bytes of the struct.
void PrintTo(const DormannImage& image, std::ostream* out) {
    *out << image.file;
}

class DormannTest : public ::testing::TestWithParam<DormannImage> {};

TEST_P(DormannTest, ReachesItsSuccessTrap) {
    const DormannImage& image = GetParam();
    REQUIRE_TEST_DATA(path, std::string("cpu/dormann/") + image.file);
    std::vector<std::string> args = {"--memory-image", path,        "--pc", image.start,
                                     "--unthrottled",  "--timeout", "300",  "--until-trap",
                                     "--regs"};
    if (image.cmos) args.push_back("--65c02");
    RunResult r = RunRunner(args);
    // Status 0 alone does not prove success, as a failed image can end in a trap too; the pattern
    // on the next line decides by the trap address or by A.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(image.success))) << r.out;
}

// Success and failure end in the same JMP *, A = 0 on success.
constexpr const char* DecimalSuccess = "(^|\n)trap at .*\nPC=[0-9A-F]{4} A=00 ";

// The extended opcodes image succeeds only with a trap at $24F1. The decimal images may trap at
// any address, but A must be 00.
INSTANTIATE_TEST_SUITE_P(
    Images, DormannTest,
    ::testing::Values(DormannImage{"65c02_extended_opcodes_test.bin", "$0400", true,
                                   "(^|\n)trap at \\$24F1 .*\nPC=24F1 "},
                      DormannImage{"dec_nmos_valid_AC.bin", "$0200", false, DecimalSuccess},
                      DormannImage{"dec_nmos_valid_N.bin", "$0200", false, DecimalSuccess},
                      DormannImage{"dec_nmos_valid_V.bin", "$0200", false, DecimalSuccess},
                      DormannImage{"dec_nmos_valid_Z.bin", "$0200", false, DecimalSuccess},
                      DormannImage{"dec_nmos_all_AC.bin", "$0200", false, DecimalSuccess},
                      DormannImage{"dec_c02_valid_ANZC.bin", "$0200", true, DecimalSuccess},
                      DormannImage{"dec_c02_valid_V.bin", "$0200", true, DecimalSuccess},
                      DormannImage{"dec_c02_all_ANZC.bin", "$0200", true, DecimalSuccess}),
    [](const ::testing::TestParamInfo<DormannImage>& info) {
        // Test names may hold only letters, digits and underscores, and must be unique:
        // "dec_nmos_valid_AC.bin" becomes "dec_nmos_valid_AC".
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

} // namespace

/*
 * Turns the text of an option's value into a number and checks its form and range. Each parser
 * takes the option's name only for the message, and every refusal goes through one helper that
 * throws UsageError, so a parser that returns has a value within its limits.
 */
#include "runner/arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {
[[noreturn]] void Bad(const std::string& option, const std::string& text, const char* what) {
    throw UsageError(option + ": " + what + ": '" + text + "'");
}
} // namespace

uint16_t ParseAddress(const std::string& option, const std::string& text) {
    std::string digits = text;
    if (digits.rfind("$", 0) == 0)
        digits.erase(0, 1);
    else if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0)
        digits.erase(0, 2);
    // Four digits at most keep the value within 16 bits, so the cast below loses nothing: "$C600"
    // leaves "C600" and gives 0xC600, while "$" alone leaves no digits and is refused.
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Bad(option, text, "not a hexadecimal address");
    return static_cast<uint16_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

int64_t ParseInteger(const std::string& option, const std::string& text, int64_t low,
                     int64_t high) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // refuse a good number.
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE) Bad(option, text, "not a number");
    if (value < low || value > high)
        Bad(option, text,
            ("out of range " + std::to_string(low) + "-" + std::to_string(high)).c_str());
    return value;
}

double ParseSeconds(const std::string& option, const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 1e6)
        Bad(option, text, "not a number of seconds");
    return value;
}

// Parsing of the runner's option values; a bad value is a UsageError.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Hexadecimal, with or without "$" or "0x"; 0-$FFFF.
uint16_t ParseAddress(const std::string& option, const std::string& text);
// A decimal integer within [low, high].
int64_t ParseInteger(const std::string& option, const std::string& text, int64_t low, int64_t high);
// A non-negative decimal number of seconds, fractions allowed.
double ParseSeconds(const std::string& option, const std::string& text);

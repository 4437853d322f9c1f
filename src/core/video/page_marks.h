// Finding the next write mark of a page quickly.
#pragma once

#include <cstdint>
#include <cstring>

// The first offset in from..end-1 whose mark is set, or end; unmarked stretches are skipped
// eight marks at a time.
inline int NextMark(const uint8_t* marks, int from, int end) {
    for (uint64_t word; from + 8 <= end; from += 8) {
        std::memcpy(&word, marks + from, sizeof word);
        if (word) break;
    }
    while (from < end && !marks[from])
        from++;
    return from;
}

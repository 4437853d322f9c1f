/*
 * Cuts text into trimmed, numbered lines; text that is all blanks trims to an empty string.
 */
#include "core/config/text_lines.h"

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<TextLine> TrimmedLines(const std::string& text) {
    std::vector<TextLine> lines;
    size_t start = 0;
    // Blank lines are counted and kept, but a line break at the very end starts no further line.
    for (int number = 1; start < text.size(); number++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back({number, Trimmed(text.substr(start, end - start))});
        start = end + 1;
    }
    return lines;
}

// The settings files' text: lines without their ends and surrounding blanks.
#pragma once

#include <string>
#include <vector>

// The text without the spaces, tabs and carriage returns around it.
std::string Trimmed(const std::string& text);

struct TextLine {
    int number;       // from 1
    std::string text; // trimmed
};
// Every line of the text, trimmed, with its number.
std::vector<TextLine> TrimmedLines(const std::string& text);

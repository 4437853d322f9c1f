/*
 * Keeps settings as a map of text values and moves them between memory and a small text file.
 * LoadPreferences reads the file whole and hands its text to Parse; SavePreferences writes what
 * Format makes of the map. Only the map is written back, so comments and lines that Parse skipped
 * are gone after a save. Number converts a value when it is asked for, so a bad number costs a
 * fallback, not a problem message.
 */
#include "core/config/preferences.h"

#include <charconv>

#include "core/config/text_lines.h"
#include "core/platform/files.h"
#include "core/platform/places.h"
#include "core/platform/safe_file.h"

namespace {
constexpr int64_t kMaxPreferencesBytes = 256 * 1024;
} // namespace

std::string Preferences::Text(const std::string& key, const std::string& fallback) const {
    auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second;
}

int Preferences::Number(const std::string& key, int fallback, int low, int high) const {
    auto found = values_.find(key);
    if (found == values_.end()) return fallback;
    const std::string& text = found->second;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the end is checked too: "12px"
    // gives the fallback, as does a value too big for int. Nothing is clamped to the range.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return fallback;
    return value;
}

void Preferences::SetText(const std::string& key, const std::string& value) {
    // A line break would split the line in two when the file is read back.
    std::string kept;
    for (char c : value)
        if (c != '\n' && c != '\r') kept += c;
    // Parse trims values, so trimming here makes a saved value read back equal.
    values_[key] = Trimmed(kept);
}

Preferences Preferences::Parse(const std::string& text, std::vector<std::string>* problems) {
    Preferences preferences;
    for (const TextLine& entry : TrimmedLines(text)) {
        int number = entry.number;
        const std::string& line = entry.text;
        if (line.empty() || line[0] == '#') continue;
        size_t equals = line.find('=');
        // The first = splits the line, so "a = b=c" gives the key a and the value "b=c". A line
        // such as "= 5" has no key and is reported too.
        std::string key = equals == std::string::npos ? "" : Trimmed(line.substr(0, equals));
        if (key.empty()) {
            problems->push_back("line " + std::to_string(number) + ": not \"key = value\"");
            continue;
        }
        preferences.values_[key] = Trimmed(line.substr(equals + 1));
    }
    return preferences;
}

std::string Preferences::Format() const {
    std::string text;
    for (const auto& [key, value] : values_)
        text += key + " = " + value + "\n";
    return text;
}

std::string PreferencesPath() {
    return platform::JoinPath(platform::JoinPath(platform::UserSettingsDirectory(), "tarvelin"),
                              "tarvelin.conf");
}

Preferences LoadPreferences(const std::string& path, std::vector<std::string>* problems) {
    if (!platform::PathExists(path)) return {};
    std::vector<uint8_t> content;
    std::string error = platform::ReadWholeRegularFile(path, kMaxPreferencesBytes, &content);
    if (!error.empty()) {
        problems->push_back(path + " cannot be read (" + error + ")");
        return {};
    }
    // Parse does not know the path, so its messages are gathered apart and get it as a prefix.
    std::vector<std::string> lines;
    Preferences preferences =
        Preferences::Parse(std::string(content.begin(), content.end()), &lines);
    for (const std::string& line : lines)
        problems->push_back(path + ", " + line);
    return preferences;
}

bool SavePreferences(const std::string& path, const Preferences& preferences, std::string* error) {
    std::string directory = path.substr(0, path.find_last_of('/'));
    *error = platform::MakeDirectories(directory, 0700);
    if (!error->empty()) return false;
    std::string text = preferences.Format();
    return platform::ReplaceFileContent(path, text.data(), text.size(), error);
}

// The second settings file, $XDG_CONFIG_HOME/tarvelin/tarvelin.conf: "key = value" lines for
// everything the 21-byte settings file has no room for (window place and zoom, recent images,
// display options). Keys are lower case words joined by dots ("window.zoom").
#pragma once

#include <map>
#include <string>
#include <vector>

class Preferences {
  public:
    // The value of key, or fallback when the file has none.
    std::string Text(const std::string& key, const std::string& fallback = {}) const;
    // The value as a whole number within [low, high], or fallback when it is missing, not a
    // number or out of range.
    int Number(const std::string& key, int fallback, int low, int high) const;
    bool Has(const std::string& key) const { return values_.count(key) != 0; }

    void SetText(const std::string& key, const std::string& value);
    void SetNumber(const std::string& key, int value) { SetText(key, std::to_string(value)); }
    void Remove(const std::string& key) { values_.erase(key); }

    // Reads "key = value" lines; blank lines and "#" comments are skipped, a line without "="
    // is left out and said in *problems (with its number). A key given twice keeps the last.
    static Preferences Parse(const std::string& text, std::vector<std::string>* problems);
    // One line a key, sorted, so that a file saved twice is the same file.
    std::string Format() const;

    bool operator==(const Preferences&) const = default;

  private:
    std::map<std::string, std::string> values_;
};

std::string PreferencesPath();
// The file at path; empty preferences when there is none. A file that cannot be read, or a
// line left out, is said in *problems (with the path).
Preferences LoadPreferences(const std::string& path, std::vector<std::string>* problems);
// Writes the file crash-safe, creating its directory (mode 700); false with the reason in *error.
bool SavePreferences(const std::string& path, const Preferences& preferences, std::string* error);

// Names of addresses: the ][+ firmware's entry points, zero page and soft switches, and the
// labels of a program (label files as ld65 -Ln writes them: "al 000803 .main").
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct Machine;

class Symbols {
  public:
    // With the ][+ names.
    Symbols();

    // A program's label; it takes precedence over the built-in names at its address.
    void Add(uint16_t address, const std::string& name);
    // The lines of a label file of ld65 -Ln; false, with *error naming the line, when one is not an
    // "al ADDRESS .name" line (the labels before it are kept).
    bool LoadLabels(const std::string& text, std::string* error);
    // The same from a file.
    bool LoadLabelFile(const std::string& path, std::string* error);

    // The labels of our own firmware, when it is the one in the machine (they name no
    // routine of another), below the ][+ names.
    void AddFirmwareLabels(const Machine& m);

    // The name shown for an address, or null.
    const std::string* NameOf(uint16_t address) const;
    // The address of a name (a program's label first, then the built-in names, any case).
    std::optional<uint16_t> AddressOf(const std::string& name) const;

  private:
    bool ParseLabels(const std::string& text, bool firmware, std::string* error);
    std::map<uint16_t, std::string> program_, builtin_;
    std::map<std::string, uint16_t> programNames_, builtinNames_; // upper case
};

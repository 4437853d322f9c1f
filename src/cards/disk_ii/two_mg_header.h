// The header of a 2MG image file, shared by the Disk II and the hard disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t TwoMgDosOrder = 0;
constexpr uint32_t TwoMgProdosOrder = 1;
constexpr uint32_t TwoMgNibbles = 2;

struct TwoMgHeader {
    uint32_t format = 0;
    bool locked = false; // the file says the disk is write-protected
    size_t offset = 0;   // where the disk's data lies in the file, and its length
    size_t bytes = 0;
};

// Checks the header against the file: empty when its data lies inside the file, else what is
// wrong with it.
std::string ParseTwoMgHeader(const uint8_t* data, size_t size, TwoMgHeader* header);

// Why the 2MG data is not a disk a Disk II takes (empty when it is).
std::string TwoMgFloppyProblem(const TwoMgHeader& header);

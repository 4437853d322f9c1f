#include "machine/language_card.h"

#include <cstring>

#include "machine/bus.h"

uint8_t IOLanRead = 0;
uint8_t IOLanWrite = 1;
uint8_t IOLanWriteBis = 0;
int32_t IOLanPage = 0;

namespace {
uint8_t* Bank(int page) {
    return RAMLan + (page ? 0x1000 : 0);
}
} // namespace

void CommuteIn(int page) {
    std::memcpy(MEM + 0xD000, Bank(page), 0x1000);
    std::memcpy(MEM + 0xE000, RAMLan + 0x2000, 0x2000);
}

void CommuteOut(int page) {
    std::memcpy(Bank(page), MEM + 0xD000, 0x1000);
    std::memcpy(RAMLan + 0x2000, MEM + 0xE000, 0x2000);
    std::memcpy(MEM + 0xD000, ROM + 0x1000, 0x3000);
}

void CommutePage(int page) {
    std::memcpy(Bank(page), MEM + 0xD000, 0x1000);
    std::memcpy(MEM + 0xD000, Bank(1 - page), 0x1000);
}

void IOLan(uint8_t low, bool write) {
    int page = (low >> 3) & 1;
    int mode = low & 3;
    bool readRam = mode == 0 || mode == 3;
    if (readRam) {
        if (!IOLanRead)
            CommuteIn(page);
        else if (page != IOLanPage)
            CommutePage(IOLanPage);
        IOLanRead = 1;
    } else {
        if (IOLanRead) CommuteOut(IOLanPage);
        IOLanRead = 0;
    }
    // The pre-write flip-flop is set by a read of an odd address and cleared by any write
    // or even access; a read of an odd address with it set enables writing. Only an even
    // access disables writing.
    if (write) {
        IOLanWriteBis = 0;
        if (!(low & 1)) IOLanWrite = 0;
    } else if (low & 1) {
        if (IOLanWriteBis) IOLanWrite = 1;
        IOLanWriteBis = 1;
    } else {
        IOLanWrite = 0;
        IOLanWriteBis = 0;
    }
    IOLanPage = page;
}

uint8_t IORdLan(uint8_t low) {
    IOLan(low, false);
    return 0x80;
}

void IOWrLan(uint8_t low, uint8_t) {
    IOLan(low, true);
}

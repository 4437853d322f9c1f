#include "core/machine/keyboard.h"

#include "core/machine/machine.h"

int KeyPressed(Machine& m, const char* bytes, long count) {
    if (count < 1) return 1;
    auto c = static_cast<uint8_t>(bytes[0]);
    if (c >= 128) return 1; // start of a multi-byte character: not ours
    // The ][+ keyboard has no lower case: its letter keys always send capitals.
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    uint8_t code;
    switch (c) {
    case 10: code = 0x8D; break; // Enter is Return
    case 28: code = 0x88; break; // left arrow
    case 29: code = 0x95; break; // right arrow
    default: code = static_cast<uint8_t>(c + 0x80); break;
    }
    m.keyboard.KeyCode.store(code, std::memory_order_relaxed);
    return 0;
}

void InitKeyboard(Machine&) {}

void ClearKeyStrobe(Machine& m) {
    m.keyboard.KeyCode.fetch_and(0x7F, std::memory_order_relaxed);
}

/*
 * Turns host bytes into latch codes and feeds them to the latch one at a time. Typed keys wait in
 * a queue and pasted ones in a string with a read index; LatchNextKey moves one in when the strobe
 * is clear, and ClearKeyStrobe keeps the flow going. KeyPressed bypasses the waiting keys and
 * overwrites the latch.
 */
#include "core/machine/keyboard.h"

#include "core/machine/machine.h"

int AppleKeyCode(const char* bytes, long count) {
    if (count < 1) return -1;
    auto c = static_cast<uint8_t>(bytes[0]);
    if (c >= 128) return -1; // start of a multi-byte character: not ours
    // The ][+ keyboard has no lower case: its letter keys always send capitals.
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    switch (c) {
    case 10: return 0x8D; // Enter is Return
    case 28: return 0x88; // left arrow
    case 29: return 0x95; // right arrow
    // Other codes just gain bit 7: 'a' (97) was folded to 65 and gives 0xC1, Escape (27) gives
    // 0x9B.
    default: return c + 0x80;
    }
}

int KeyPressed(Machine& m, const char* bytes, long count) {
    int code = AppleKeyCode(bytes, count);
    if (code < 0) return 1;
    m.keyboard.KeyCode.store(static_cast<uint8_t>(code), std::memory_order_relaxed);
    return 0;
}

namespace {

bool StrobeSet(const Machine& m) {
    return m.keyboard.KeyCode.load(std::memory_order_relaxed) & 0x80;
}

void LatchNextKey(Machine& m) {
    Keyboard& k = m.keyboard;
    if (StrobeSet(m)) return;
    // Typed keys go before the rest of a paste, even one already under way.
    if (!k.typedAhead.empty()) {
        k.KeyCode.store(k.typedAhead.front(), std::memory_order_relaxed);
        k.typedAhead.pop_front();
    } else if (k.pastedNext < k.pasted.size()) {
        KeyPressed(m, &k.pasted[k.pastedNext++], 1);
        k.pasteLeft.store(k.pasted.size() - k.pastedNext, std::memory_order_relaxed);
    }
}

} // namespace

void TypeAhead(Machine& m, uint8_t code, bool repeat) {
    Keyboard& k = m.keyboard;
    bool waiting = StrobeSet(m) || !k.typedAhead.empty();
    if (repeat && waiting) return;
    // Even with the latch free the key goes through the queue, so it cannot overtake older ones.
    if (k.typedAhead.size() < TypeAheadLimit) k.typedAhead.push_back(code);
    LatchNextKey(m);
}

void PasteAhead(Machine& m, const std::string& keys) {
    Keyboard& k = m.keyboard;
    // Drops the part already latched, so the index can restart at 0: "ABCD" with two keys taken
    // becomes "CD", and the new text follows.
    k.pasted.erase(0, k.pastedNext);
    k.pastedNext = 0;
    for (char key : keys)
        if (AppleKeyCode(&key, 1) >= 0) k.pasted += key;
    k.pasteLeft.store(k.pasted.size(), std::memory_order_relaxed);
    LatchNextKey(m);
}

// The key already in the latch stays, with its strobe.
void ForgetTypedAhead(Machine& m) {
    Keyboard& k = m.keyboard;
    k.typedAhead.clear();
    k.pasted.clear();
    k.pastedNext = 0;
    k.pasteLeft.store(0, std::memory_order_relaxed);
}

void InitKeyboard(Machine&) {}

void ClearKeyStrobe(Machine& m) {
    m.keyboard.KeyCode.fetch_and(0x7F, std::memory_order_relaxed);
    LatchNextKey(m);
}

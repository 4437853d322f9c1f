/*
 * Filters host text into emulated keys and queues, counts or drops them in the machine.
 */
#include "window/paste.h"

#include "core/machine/emulation.h"
#include "core/machine/keyboard.h"
#include "core/machine/machine.h"

std::string PasteKeys(const QString& text) {
    std::string keys;
    for (qsizetype i = 0; i < text.size(); i++) {
        char16_t c = text[i].unicode();
        if (c == '\r' || c == '\n') {
            keys += '\n';
            // Skips the LF of a CR LF pair, so "a\r\nb" gives A, one Return, B.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
        } else if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
            keys += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    return keys;
}

void TypeText(Machine& m, const QString& text) {
    std::string keys = PasteKeys(text);
    // Text with no usable key leaves the machine alone; otherwise keys is borrowed only for the
    // call.
    if (!keys.empty()) ChangeMachine(m, [&keys](Machine& m) { PasteAhead(m, keys); });
}

size_t PendingPasteKeys(const Machine& m) {
    return m.keyboard.pasteLeft.load(std::memory_order_relaxed);
}

void CancelPaste(Machine& m) {
    ChangeMachine(m, ForgetTypedAhead);
}

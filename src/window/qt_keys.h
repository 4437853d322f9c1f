// Host keys as the byte codes the emulated keyboard takes.
#pragma once

#include <QString>
#include <Qt>
#include <string>

namespace platform {

constexpr char FunctionKeyByte = 0x10;

struct HostKey {
    std::string bytes;    // empty: nothing to send
    int function_key = 0; // F1 = 2 ... F12 = 13 when bytes is the function-key byte
};

// Enter 10, Backspace 8, Tab 9, Escape 27, Delete 127, arrows 28 (left) 29 (right) 30 (up)
// 31 (down), Ctrl with a letter 1-26, function keys; with Alt or Meta nothing; otherwise the
// key's text in UTF-8.
HostKey TranslateKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

} // namespace platform

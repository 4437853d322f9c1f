/*
 * Turns a Qt key press into bytes for the emulated keyboard, trying the special keys first, then
 * the function keys and Ctrl with a letter, and falling back to the typed text.
 */
#include "window/qt_keys.h"

namespace platform {

HostKey TranslateKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    auto byte = [](int value) { return HostKey{std::string(1, static_cast<char>(value))}; };
    // Alt and Meta are the program's: a combination that is no shortcut types nothing.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return HostKey{};
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return byte(10);
    case Qt::Key_Backspace: return byte(8);
    case Qt::Key_Tab: return byte(9);
    case Qt::Key_Escape: return byte(27);
    case Qt::Key_Delete: return byte(127);
    case Qt::Key_Left: return byte(28);
    case Qt::Key_Right: return byte(29);
    case Qt::Key_Up: return byte(30);
    case Qt::Key_Down: return byte(31);
    default: break;
    }
    // F5 lies 4 past F1, so its function_key is 6.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return HostKey{std::string(1, FunctionKeyByte), key - Qt::Key_F1 + 2};
    // Ctrl with C gives 67 - 65 + 1 = 3; the keys matched above keep their byte with Ctrl held.
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return byte(key - Qt::Key_A + 1);
    return HostKey{text.toStdString()};
}

} // namespace platform

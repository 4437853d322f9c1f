#include "window/paste.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "core/machine/keyboard.h"
#include "core/machine/machine.h"

namespace {

constexpr int PollMs = 1;

std::string pending;
size_t next = 0;
QPointer<QTimer> typist; // owned by the application

void TypeNextKey(Machine& m) {
    if (m.keyboard.KeyCode.load(std::memory_order_relaxed) & 0x80) return; // not read yet
    if (next < pending.size()) KeyPressed(m, &pending[next++], 1);
    if (next >= pending.size()) CancelPaste();
}

} // namespace

std::string PasteKeys(const QString& text) {
    std::string keys;
    for (qsizetype i = 0; i < text.size(); i++) {
        char16_t c = text[i].unicode();
        if (c == '\r' || c == '\n') {
            keys += '\n';
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
        } else if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
            keys += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    return keys;
}

void TypeText(Machine& m, const QString& text) {
    pending.erase(0, next);
    next = 0;
    pending += PasteKeys(text);
    if (pending.empty()) return;
    if (!typist) typist = new QTimer(QCoreApplication::instance());
    // The keys go to the machine of the latest paste.
    QObject::disconnect(typist, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(typist, &QTimer::timeout, typist, [&m] { TypeNextKey(m); });
    typist->start(PollMs);
}

size_t PendingPasteKeys() {
    return pending.size() - next;
}

void CancelPaste() {
    pending.clear();
    next = 0;
    if (typist) typist->stop();
}

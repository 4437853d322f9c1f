// libFuzzer target: pasted text, as UTF-8 (the input) and as UTF-16 (the input's byte pairs), made
// into keys and typed on the emulated keyboard. The keys are Return, Tab and printable ASCII
// with no lower case.
#include <QString>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "core/machine/keyboard.h"
#include "core/machine/machine.h"
#include "window/paste.h"

namespace {

void Type(Machine& m, const std::string& keys) {
    for (char key : keys) {
        bool allowed = key == '\n' || key == '\t' || (key >= 0x20 && key < 0x7F);
        if (!allowed || (key >= 'a' && key <= 'z')) std::abort();
        KeyPressed(m, &key, 1);
        m.keyboard.KeyCode.store(0); // read by the program
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Quiet();
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    Type(m, PasteKeys(QString::fromUtf8(reinterpret_cast<const char*>(data),
                                        static_cast<qsizetype>(size))));
    std::u16string wide(size / 2, u'\0');
    for (size_t i = 0; i < wide.size(); i++)
        wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    Type(m, PasteKeys(QString::fromStdU16String(wide)));
    return 0;
}

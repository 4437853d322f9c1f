// libFuzzer target: Degel on arbitrary bytes must neither crash nor touch memory out of bounds,
// and must leave drives the controller can run on.
#include <memory>

#include "core/machine/machine.h"
#include "core/session/session.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Machine& m = *machine;
    Degel(m, fuzz_support::WriteInput(m, data, size));
    fuzz_support::ExerciseAndDropDrives(m);
    return 0;
}

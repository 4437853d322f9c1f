// libFuzzer target: Degel on arbitrary bytes must neither crash nor touch memory out of bounds,
// and must leave drives the controller can run on.
#include "fuzz_support.h"
#include "session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Degel(fuzz_support::WriteInput(data, size));
    fuzz_support::ExerciseAndDropDrives();
    return 0;
}

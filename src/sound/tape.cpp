#include "sound/tape.h"

// No tape yet: the input stays low.
int32_t ReadTape() {
    return 0;
}

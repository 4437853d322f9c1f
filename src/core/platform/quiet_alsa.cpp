#include "core/platform/quiet_alsa.h"

#include <dlfcn.h>

namespace platform {

namespace {

// snd_lib_error_handler_t of <alsa/error.h>, whose header the build does not need.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void Silent(const char*, int, const char*, int, const char*, ...) {}

bool Install() {
    // The same library SDL loads by this name: the handler stays while the program runs.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    return set && set(Silent) == 0;
}

} // namespace

bool QuietAlsaErrors() {
    static const bool installed = Install();
    return installed;
}

} // namespace platform

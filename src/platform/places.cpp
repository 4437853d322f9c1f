/*
 * Picks directories from a chain of sources, where an empty setting counts as unset and the next
 * source is tried. The ROM override is shared between threads under its own lock.
 */
#include "platform/places.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {
std::mutex rom_directory_lock;
std::string rom_directory_override;
} // namespace

void SetRomDirectory(const std::string& directory) {
    std::lock_guard guard(rom_directory_lock);
    rom_directory_override = directory;
}

std::string RomDirectory() {
    {
        std::lock_guard guard(rom_directory_lock);
        if (!rom_directory_override.empty()) return rom_directory_override;
    }
    if (const char* env = std::getenv("TARVELIN_ROM_DIR"); env && *env) return env;
    return ExecutableDirectory();
}

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<size_t>(n));
    auto slash = path.find_last_of('/');
    // The slash is kept for the root alone: /opt/tool gives /opt, and /tool gives /.
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string UserSettingsDirectory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // The password entry stands in when HOME is unset or empty.
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/";
    }
    return std::string(home) + "/.config";
}

} // namespace platform

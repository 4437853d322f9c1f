/*
 * Works out the directories for firmware, settings and user data from the environment, the home
 * directory and the executable's own path. A directory given to SetRomDirectory comes before the
 * others in the firmware search; it is shared state, read and written under a mutex.
 */
#include "core/platform/places.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "core/platform/files.h"

namespace platform {

namespace {
std::mutex rom_directory_lock;
std::string rom_directory_override;
} // namespace

void SetRomDirectory(const std::string& directory) {
    std::lock_guard guard(rom_directory_lock);
    rom_directory_override = directory;
}

std::vector<std::string> RomSearchDirectories() {
    {
        std::lock_guard guard(rom_directory_lock);
        // The caller gets a copy made under the lock. Setting an empty directory brings back the
        // normal search.
        if (!rom_directory_override.empty()) return {rom_directory_override};
    }
    if (const char* env = std::getenv("TARVELIN_ROM_DIR"); env && *env) return {env};
    return {ExecutableDirectory(), UserDataDirectory()};
}

RomFile OpenRomFile(File& file, const std::string& path, std::string* reason) {
    // The size is each reader's to check, before it reads.
    *reason = file.OpenToRead(path, INT64_MAX);
    if (reason->empty()) return RomFile::Used;
    // This depends on the errno OpenToRead left, so nothing that may change it can come in
    // between. A directory gives EISDIR, not EINVAL, and so counts as Missing.
    return errno == EINVAL ? RomFile::Refused : RomFile::Missing;
}

std::string RomDirectory() {
    std::vector<std::string> directories = RomSearchDirectories();
    for (const std::string& directory : directories)
        for (const char* name : {"Apple2.rom", "character.rom"})
            if (FileSize(JoinPath(directory, name)) >= 0) return directory;
    // The list has at least one entry on every path of RomSearchDirectories, so front() is valid.
    return directories.front();
}

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<size_t>(n));
    auto slash = path.find_last_of('/');
    // "/opt/bin/prog" gives "/opt/bin", while "/prog" keeps its slash and gives "/".
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

namespace {
std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // Without HOME the user's entry in the password database decides, and the root directory
        // when there is none.
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/";
    }
    return home;
}
} // namespace

std::string UserSettingsDirectory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
    return HomeDirectory() + "/.config";
}

std::string UserDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tarvelin";
    return HomeDirectory() + "/.local/share/tarvelin";
}

} // namespace platform

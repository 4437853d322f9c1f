// What the fuzz targets share: silence, the scratch file the input goes through, a run of the
// disk controller over the restored drives, the kind of an image file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/support/disk_controller.h"
#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_kinds.h"
#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/platform/safe_file.h"
#include "core/platform/trace.h"

namespace fuzz_support {

// Silences the trace lines and the alerts and sends standard output nowhere, once: a target
// prints nothing for an input (with -jobs, every line would go to the job's log, for each of
// millions of inputs).
inline void Quiet() {
    static const bool done = [] {
        platform::SetTraceSink([](const char*) {});
        platform::SetAlertHandler(
            [](const std::string&, const std::string&, const std::string&) {});
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        return true;
    }();
    (void)done;
}

// A directory of the target's own under $TMPDIR (or /tmp), made at the first call.
inline std::string ScratchDirectory(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    if (!::mkdtemp(dir.data())) std::abort();
    return dir;
}

// A scratch directory (ScratchDirectory) holding a.dsk, a 35-track DSK image, b.nib, a NIB
// image, and c.txt, a file that is neither.
inline std::string ImagesDirectory(const char* name) {
    std::string dir = ScratchDirectory(name);
    std::vector<uint8_t> dsk(35 * DskTrackBytes, 0), nib(NibImageBytes, 0xFF), text(100, 'x');
    for (auto [leaf, bytes] : {std::pair{"a.dsk", &dsk}, {"b.nib", &nib}, {"c.txt", &text}})
        if (!platform::ReplaceFileContent(dir + "/" + leaf, bytes->data(), bytes->size(), nullptr))
            std::abort();
    return dir;
}

// A temporary file, removed at exit; the first call also makes the target quiet and puts the
// drives of m in their start state.
inline const std::string& WriteInput(Machine& m, const uint8_t* data, size_t size) {
    static std::string path;
    static int fd = -1;
    if (fd < 0) {
        Quiet();
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/session-fuzz-XXXXXX";
        fd = ::mkstemp(path.data());
        if (fd < 0) std::abort();
        std::atexit([] { ::unlink(path.c_str()); });
        InitDisk(Disk6(m));
    }
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();
    return path;
}

// Runs the controller over what was restored: a whole track read under the head, the head
// stepped in to the last track and out again, nibbles written; all inside the track image.
// Then both drives are dropped without their write-back: the paths in the input name no file
// of the user's.
inline void ExerciseAndDropDrives(Machine& m) {
    // A session may put its Disk IIs in any slots, or have none.
    for (int slot = 1; slot <= 7; slot++) {
        DiskII* disk = DiskIIInSlot(m, slot);
        if (!disk) continue;
        for (uint8_t select : {0xEA, 0xEB}) {
            IORdDisk(m, *disk, select);
            IORdDisk(m, *disk, 0xE9); // motor on
            for (int i = 0; i < NibTrackLength + 1; i++)
                IORdDisk(m, *disk, 0xEC);
            for (int step = 0; step < 2 * 256; step++)
                IORdDisk(m, *disk, 0xE1 + 2 * (step % 4));
            IORdDisk(m, *disk, 0xEC);
            IORdDisk(m, *disk, 0xEF); // write mode
            for (int i = 0; i < 16; i++) {
                IOWrDisk(m, *disk, 0xED, 0x96);
                IOWrDisk(m, *disk, 0xEC, 0);
            }
            IORdDisk(m, *disk, 0xEE);
            for (int step = 0; step < 2 * 256; step++)
                IORdDisk(m, *disk, 0xE7 - 2 * (step % 4));
            IORdDisk(m, *disk, 0xEC);
            IORdDisk(m, *disk, 0xE8); // motor off
        }
        disk->Drive1.Init(1);
        disk->Drive2.Init(2);
    }
}

// The kind the loader takes the file at path for (NoImage: none).
inline int32_t KindOfFile(const std::string& path) {
    platform::File file(path, platform::OpenMode::ReadOnly);
    const ImageKindRow* row = RowOfFile(file);
    return row ? row->kind : NoImage;
}

// The input as command-line arguments: split at its NUL bytes.
inline std::vector<std::string> SplitArguments(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    return args;
}

} // namespace fuzz_support

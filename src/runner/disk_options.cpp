// Options and actions of the two drives.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/image_file.h"
#include "cards/hard_disk/hard_disk.h"
#include "core/machine/machine.h"
#include "core/machine/machine_life.h"
#include "core/platform/files.h"
#include "runner/arguments.h"
#include "runner/file_reason.h"
#include "runner/options.h"

namespace {

// What the repeated option of one drive has gathered. The drive is a reference into the machine,
// so the list must not be used after the machine is gone.
struct DriveList {
    SDrive& drive;
    std::vector<std::string> files;
    bool loaded = false;
};

// Loads the drive's whole list once, as the file panel's reply does, with every file named
// by the repeated option.
void SayIfReadOnly(const SDrive& drive, const char* option) {
    // HasDisk is tested first because the playlist entry is looked up only for a drive that holds
    // an image.
    if (drive.HasDisk() && drive.ReadOnly)
        std::fprintf(stderr,
                     "tarvelin-run: %s%d: the image is read-only, loaded write-protected: '%s'\n",
                     option, drive.Number, drive.Playlist[drive.PlaylistIndex].c_str());
}

// Each use of the option makes a step that calls this, but the first call loads all the files and
// the later ones return at once: "--disk1 A --disk1 B" gives two steps, and the first loads A and
// B. This needs every option to be read before the first step runs. Problems are recorded with
// FailLater and the status stays 0, so that they do not end the run here.
int LoadList(Machine& m, DriveList& list) {
    if (list.loaded) return 0;
    list.loaded = true;
    for (const auto& file : list.files) {
        // A ProDOS volume too large for the drive goes to the hard disk, with a notice.
        if (std::string problem = ImageFileProblem(file);
            !problem.empty() && !IsHardDiskVolume(file)) {
            // The run goes on with the rest of the list, and fails at its end.
            FailLater();
            // The reasons are tried in order, and the first that fits is the only one printed: the
            // file cannot be opened, is larger than an image may be, is of a known kind but
            // faulty, or is of no known kind. Size and kind are asked only about a file that could
            // be opened.
            if (std::string reason = CannotRead(file); !reason.empty())
                std::fprintf(stderr, "tarvelin-run: --disk%d: cannot open '%s': %s\n",
                             list.drive.Number, file.c_str(), reason.c_str());
            else if (platform::FileSize(file) > MaxImageFileBytes)
                std::fprintf(stderr,
                             "tarvelin-run: --disk%d: not a disk image, left out: '%s' (%s)\n",
                             list.drive.Number, file.c_str(), problem.c_str());
            else if (ImageKindOfPath(file) != NoImage)
                // A file of a known kind, damaged or too large: the reason is given.
                std::fprintf(stderr, "tarvelin-run: --disk%d: left out: '%s': %s\n",
                             list.drive.Number, file.c_str(), problem.c_str());
            else
                std::fprintf(stderr, "tarvelin-run: --disk%d: not a disk image, left out: '%s'\n",
                             list.drive.Number, file.c_str());
        }
    }
    // The old list is freed before the new one is loaded. The new one is handed over whole, with
    // the files reported above still in it.
    list.drive.FreePlaylist(m);
    list.drive.LoadPlaylist(m, list.files);
    // An empty playlist is not reported here, as there is no entry to name.
    if (!list.drive.Playlist.empty() && !list.drive.HasDisk()) {
        // An image that passed its checks and still could not be read (memory, a read error).
        FailLater();
        std::fprintf(stderr, "tarvelin-run: --disk%d: the image could not be loaded: '%s'\n",
                     list.drive.Number, list.drive.Playlist[0].c_str());
    }
    SayIfReadOnly(list.drive, "--disk");
    return 0;
}

// Changes the drive to another entry of its list. The index is at least 0 from the option's
// parser, but the length of the list is known only now: with 2 entries, 0 and 1 are accepted and 2
// is refused before the drive is touched.
int Swap(Machine& m, SDrive& drive, int index) {
    if (index >= drive.PlaylistSize) {
        std::fprintf(stderr, "tarvelin-run: --swap%d: drive %d has no list entry %d\n",
                     drive.Number, drive.Number, index);
        return 1;
    }
    int result = drive.SwitchImage(m, index);
    // Asked after the switch, since it speaks of the image that is now in the drive.
    SayIfReadOnly(drive, "--swap");
    // The result is a set of flags, so both can be present and each has its own test and message.
    // If either is set, the action fails with status 1.
    if (result & SwitchWriteFailed)
        std::fprintf(stderr,
                     "tarvelin-run: --swap%d: the image leaving drive %d was not "
                     "written back\n",
                     drive.Number, drive.Number);
    if (result & SwitchNotLoaded)
        std::fprintf(stderr, "tarvelin-run: --swap%d: list entry %d could not be loaded\n",
                     drive.Number, index);
    return result ? 1 : 0;
}

// Adds the list option and the swap option of one drive. The number must be 1 or 2, because it
// indexes the name tables as number - 1.
void AddDrive(Machine& m, std::vector<OptionSpec>& options, int number) {
    // Static, so that the names outlive this call, and the swap option's lambda can use its table
    // without capturing it.
    static const char* diskNames[] = {"--disk1", "--disk2"};
    static const char* swapNames[] = {"--swap1", "--swap2"};
    // Shared by the drive's two options; it lives as long as they do.
    auto list =
        std::make_shared<DriveList>(DriveList{number == 1 ? m.disk.Drive1 : m.disk.Drive2, {}});
    options.push_back({diskNames[number - 1], "FILE", Stage::AfterBoot,
                       [&m, list](const std::string& file) {
                           // The file is noted when the option is read and loading is left to the
                           // step, which lets the first step see the complete list.
                           list->files.push_back(file);
                           return OptionStep([&m, list] { return LoadList(m, *list); });
                       },
                       number == 1 ? "add FILE to drive 1's image list (repeatable)"
                                   : "add FILE to drive 2's image list (repeatable)"});
    options.push_back({swapNames[number - 1], "N", Stage::Action,
                       [&m, list, number](const std::string& value) {
                           // The upper bound is the longest list possible, which keeps the cast to
                           // int exact; whether this list has such an entry is tested in Swap.
                           int index = static_cast<int>(
                               ParseInteger(swapNames[number - 1], value, 0, MaxPlaylistSize - 1));
                           return OptionStep(
                               [&m, list, index] { return Swap(m, list->drive, index); });
                       },
                       number == 1 ? "put entry N (from 0) of drive 1's list into the drive"
                                   : "put entry N (from 0) of drive 2's list into the drive"});
}

} // namespace

void AddDiskOptions(Machine& m, std::vector<OptionSpec>& options) {
    AddDrive(m, options, 1);
    AddDrive(m, options, 2);
    options.push_back({"--no-turbo", nullptr, Stage::BeforeBoot,
                       [&m](const std::string&) { return Effect([&m] { m.disk.TurboDisk = 0; }); },
                       "disk accesses do not speed up the pacing"});
    // Set before the boot, while the --disk options load their images after it, so the order is
    // already chosen when an image is read.
    options.push_back({"--prodos-order", nullptr, Stage::BeforeBoot,
                       [&m](const std::string&) { return Effect([&m] { m.disk.SectorSkew = 1; }); },
                       "DSK images whose name and layout leave the sector order open hold "
                       "it in ProDOS order"});
}

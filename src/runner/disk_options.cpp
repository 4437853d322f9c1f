// Options and actions of the drives: the two of the usual Disk II (slot 6's), and the two of
// the Disk II in slot 5.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cards/disk_ii/disk.h"
#include "cards/disk_ii/disk_card.h"
#include "cards/disk_ii/image_file.h"
#include "cards/hard_disk/hard_disk.h"
#include "core/machine/machine.h"
#include "core/machine/machine_life.h"
#include "core/platform/files.h"
#include "runner/arguments.h"
#include "runner/file_reason.h"
#include "runner/options.h"

namespace {

// The drive of an option: the drive `number` of the usual controller (slot 0) or of the Disk
// II in `slot`, looked up when the option acts (the cards may have changed since the command
// line was read).
struct DriveList {
    int slot;
    int number;
    const char* option; // "--disk", "--s5d": the option's name without the drive's number
    std::vector<std::string> files;
    bool loaded = false;
};

constexpr int SecondSlot = 5;

// The drive, or null with a line on standard error. Slot 5 left empty gets a Disk II for the
// run; without any Disk II the usual drives' images go nowhere (the run goes on, as a machine
// without the card has no use for them).
SDrive* DriveOf(Machine& m, const DriveList& list) {
    DiskII* disk = list.slot ? DiskIIInSlot(m, list.slot) : MainDiskII(m);
    if (!disk && list.slot && !m.cards.card[list.slot]) {
        InstallCard(m, list.slot, MakeDiskIICard());
        disk = DiskIIInSlot(m, list.slot);
    }
    if (disk) return list.number == 1 ? &disk->Drive1 : &disk->Drive2;
    if (list.slot)
        std::fprintf(stderr, "tarvelin-run: %s%d: slot %d holds another card, not a Disk II\n",
                     list.option, list.number, list.slot);
    else
        std::fprintf(stderr,
                     "tarvelin-run: %s%d: no Disk II in the slots: the images are left out\n",
                     list.option, list.number);
    return nullptr;
}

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

int LoadList(Machine& m, DriveList& list) {
    if (list.loaded) return 0;
    list.loaded = true;
    SDrive* drive = DriveOf(m, list);
    if (!drive) return list.slot ? 1 : 0;
    const char* option = list.option;
    for (const auto& file : list.files) {
        // A ProDOS volume too large for the drive goes to the hard disk, with a notice.
        if (std::string problem = ImageFileProblem(file);
            !problem.empty() && !IsHardDiskVolume(file)) {
            // The run goes on with the rest of the list, and fails at its end.
            FailLater();
            if (std::string reason = CannotRead(file); !reason.empty())
                std::fprintf(stderr, "tarvelin-run: %s%d: cannot open '%s': %s\n", option,
                             list.number, file.c_str(), reason.c_str());
            else if (platform::FileSize(file) > MaxImageFileBytes)
                std::fprintf(stderr, "tarvelin-run: %s%d: not a disk image, left out: '%s' (%s)\n",
                             option, list.number, file.c_str(), problem.c_str());
            else if (ImageKindOfPath(file) != NoImage)
                // A file of a known kind, damaged or too large: the reason is given.
                std::fprintf(stderr, "tarvelin-run: %s%d: left out: '%s': %s\n", option,
                             list.number, file.c_str(), problem.c_str());
            else
                std::fprintf(stderr, "tarvelin-run: %s%d: not a disk image, left out: '%s'\n",
                             option, list.number, file.c_str());
        }
    }
    drive->FreePlaylist(m);
    drive->LoadPlaylist(m, list.files);
    if (!drive->Playlist.empty() && !drive->HasDisk()) {
        // An image that passed its checks and still could not be read (memory, a read error).
        FailLater();
        std::fprintf(stderr, "tarvelin-run: %s%d: the image could not be loaded: '%s'\n", option,
                     list.number, drive->Playlist[0].c_str());
    }
    SayIfReadOnly(*drive, option);
    return 0;
}

int Swap(Machine& m, const DriveList& list, int index) {
    SDrive* found = DriveOf(m, list);
    if (!found) return 1;
    SDrive& drive = *found;
    if (index >= drive.PlaylistSize) {
        std::fprintf(stderr, "tarvelin-run: --swap%d: drive %d has no list entry %d\n",
                     drive.Number, drive.Number, index);
        return 1;
    }
    int result = drive.SwitchImage(m, index);
    SayIfReadOnly(drive, "--swap");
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

// A drive's list shared by its options; it lives as long as they do.
std::shared_ptr<DriveList> ListOf(int slot, int number, const char* option) {
    return std::make_shared<DriveList>(DriveList{slot, number, option, {}});
}

OptionSpec LoadOption(Machine& m, const char* name, std::shared_ptr<DriveList> list,
                      const char* help) {
    return {name, "FILE", Stage::AfterBoot,
            [&m, list](const std::string& file) {
                list->files.push_back(file);
                return OptionStep([&m, list] { return LoadList(m, *list); });
            },
            help};
}

void AddDrive(Machine& m, std::vector<OptionSpec>& options, int number) {
    static const char* diskNames[] = {"--disk1", "--disk2"};
    static const char* swapNames[] = {"--swap1", "--swap2"};
    auto list = ListOf(0, number, "--disk");
    options.push_back(LoadOption(m, diskNames[number - 1], list,
                                 number == 1 ? "add FILE to drive 1's image list (repeatable)"
                                             : "add FILE to drive 2's image list (repeatable)"));
    options.push_back({swapNames[number - 1], "N", Stage::Action,
                       [&m, list, number](const std::string& value) {
                           int index = static_cast<int>(
                               ParseInteger(swapNames[number - 1], value, 0, MaxPlaylistSize - 1));
                           return OptionStep([&m, list, index] { return Swap(m, *list, index); });
                       },
                       number == 1 ? "put entry N (from 0) of drive 1's list into the drive"
                                   : "put entry N (from 0) of drive 2's list into the drive"});
}

} // namespace

void AddDiskOptions(Machine& m, std::vector<OptionSpec>& options) {
    AddDrive(m, options, 1);
    AddDrive(m, options, 2);
    options.push_back(
        LoadOption(m, "--s5d1", ListOf(SecondSlot, 1, "--s5d"),
                   "add FILE to the list of drive 1 of the Disk II in slot 5 (repeatable; one is "
                   "put there when the slot is empty)"));
    options.push_back(
        LoadOption(m, "--s5d2", ListOf(SecondSlot, 2, "--s5d"),
                   "add FILE to the list of drive 2 of the Disk II in slot 5 (repeatable)"));
    options.push_back(
        {"--no-turbo", nullptr, Stage::BeforeBoot,
         [&m](const std::string&) { return Effect([&m] { m.diskSettings.turbo = 0; }); },
         "disk accesses do not speed up the pacing"});
    options.push_back(
        {"--prodos-order", nullptr, Stage::BeforeBoot,
         [&m](const std::string&) { return Effect([&m] { m.diskSettings.sectorOrder = 1; }); },
         "DSK images whose name and layout leave the sector order open hold "
         "it in ProDOS order"});
}

// A drive's list of image files: building it, deleting it, and switching between its entries.
#include <algorithm>

#include "cards/disk_ii/disk.h"
#include "cards/hard_disk/hard_disk.h"
#include "core/machine/machine.h"
#include "core/platform/files.h"

// Fills a drive's list from the given paths and loads the first image; a hard disk volume is
// handed over to the hard disk and gets no entry. Switching closes the current entry before it
// reads the next, and freeing closes it before the list is cleared, as CloseImage is passed a
// pointer to that entry. The three methods share Playlist and PlaylistIndex.
void SDrive::LoadPlaylist(Machine& m, const std::vector<std::string>& paths) {
    Playlist.clear();
    size_t considered = std::min(paths.size(), static_cast<size_t>(MaxPlaylistSize));
    for (size_t j = 0; j < considered; j++) {
        if (DetectImage(paths[j]) != NoImage)
            Playlist.push_back(platform::FullPath(paths[j]));
        else if (IsHardDiskVolume(paths[j]))
            MoveToHardDisk(m, paths[j]);
    }
    PlaylistSize = static_cast<int32_t>(Playlist.size());
    if (!Playlist.empty()) ReadImage(m, Playlist[0]);
    PlaylistIndex = 0;
    Modified = 0;
}

int SDrive::FreePlaylist(Machine& m) {
    int result = 0;
    if (PlaylistIndex >= 0 && PlaylistIndex < static_cast<int32_t>(Playlist.size()) &&
        CloseImage(m, &Playlist[PlaylistIndex]) == 2)
        result = 2;
    Playlist.clear();
    // Kept equal to the list's length, so that nothing indexes the deleted entries.
    PlaylistSize = 0;
    return result;
}

int SDrive::SwitchImage(Machine& m, int index) {
    // Choosing the current entry again reloads nothing and only reports whether a disk is in.
    if (index == PlaylistIndex && !Playlist.empty()) return HasDisk() ? 0 : SwitchNotLoaded;
    if (index < 0 || index >= static_cast<int>(Playlist.size())) return SwitchNotLoaded;
    int result = 0;
    if (PlaylistIndex >= 0 && PlaylistIndex < static_cast<int32_t>(Playlist.size()) &&
        CloseImage(m, &Playlist[PlaylistIndex]) == 2)
        result |= SwitchWriteFailed;
    if (ReadImage(m, Playlist[index]) != 0) result |= SwitchNotLoaded;
    // The index moves even when the read failed.
    PlaylistIndex = index;
    return result;
}

// A drive's list of image files: building it, deleting it, and switching between its entries.
#include "disk/disk.h"
#include "machine/machine.h"
#include "machine/processor_thread.h"
#include "platform/message.h"
#include "platform/threads.h"

namespace {

// Holds the processor thread, when there is one, away from the drives for a scope.
class ProcessorStop {
  public:
    explicit ProcessorStop(Machine& m) : thread_(m.clock.ThreadCPU.load()) {
        if (thread_) platform::suspend_thread(thread_);
    }
    ~ProcessorStop() {
        if (thread_) platform::resume_thread(thread_);
    }
    ProcessorStop(const ProcessorStop&) = delete;
    ProcessorStop& operator=(const ProcessorStop&) = delete;

  private:
    platform::thread_id thread_;
};

} // namespace

void SDrive::LoadPlaylist(Machine& m, const platform::Message& msg) {
    Playlist.clear();
    platform::EntryRef ref;
    for (int j = 0; j < MaxPlaylistSize && msg.FindRef("refs", &ref, j); j++)
        if (DetectImage(ref) != NoImage) Playlist.push_back(ref.FullPath());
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
    if (index == PlaylistIndex && !Playlist.empty()) return Nibbles ? 0 : SwitchNotLoaded;
    if (index < 0 || index >= static_cast<int>(Playlist.size())) return SwitchNotLoaded;
    ProcessorStop stop(m);
    int result = 0;
    if (PlaylistIndex >= 0 && PlaylistIndex < static_cast<int32_t>(Playlist.size()) &&
        CloseImage(m, &Playlist[PlaylistIndex]) == 2)
        result |= SwitchWriteFailed;
    if (ReadImage(m, Playlist[index]) != 0) result |= SwitchNotLoaded;
    PlaylistIndex = index;
    return result;
}

/*
 * Chooses between a player on the host's device and a virtual one driven by its producer. The
 * virtual player counts emitted buffers and runs the callback in the emitting thread once more
 * than VirtualPlayerQueued are waiting. One mutex guards its two flags and the count; it stays
 * held during the callback, which therefore must not call the same player's Start, Stop,
 * SetHasData or BufferEmitted.
 */
#include "core/platform/sound_player.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::atomic<bool> virtualPlayers{false};

// Plays a buffer each time one is emitted, keeping VirtualPlayerQueued buffers queued.
class VirtualPlayer : public SoundPlayer {
  public:
    VirtualPlayer(const RawAudioFormat& format, BufferCallback callback, void* cookie)
        : format_(format), callback_(callback), cookie_(cookie), buffer_(format.buffer_size) {}

    int InitCheck() const override { return 0; }
    std::string InitError() const override { return ""; }

    void Start() override {
        std::lock_guard guard(lock_);
        running_ = true;
    }

    void Stop(bool, bool flush) override {
        std::lock_guard guard(lock_);
        if (!running_) return;
        // Without flush the count survives, so a later Start goes on with the buffers already
        // queued.
        if (flush)
            for (; queued_ > 0; queued_--)
                Play();
        running_ = false;
    }

    void SetHasData(bool has_data) override {
        std::lock_guard guard(lock_);
        hasData_ = has_data;
    }

    void BufferEmitted() override {
        std::lock_guard guard(lock_);
        if (!running_ || !hasData_) return;
        // With VirtualPlayerQueued at 3, the first three buffers only raise the count; the fourth
        // makes it 4, plays one and leaves 3.
        for (queued_++; queued_ > VirtualPlayerQueued; queued_--)
            Play();
    }

  private:
    void Play() { callback_(cookie_, buffer_.data(), buffer_.size(), format_); }

    RawAudioFormat format_;
    BufferCallback callback_;
    void* cookie_;
    std::vector<uint8_t> buffer_;
    std::mutex lock_;
    bool running_ = false;
    bool hasData_ = false;
    int queued_ = 0;
};

} // namespace

std::unique_ptr<SoundPlayer> CreateVirtualSoundPlayer(const RawAudioFormat& format,
                                                      BufferCallback callback, void* cookie) {
    return std::make_unique<VirtualPlayer>(format, callback, cookie);
}

std::unique_ptr<SoundPlayer> CreateSoundPlayer(const RawAudioFormat& format, const char* name,
                                               BufferCallback callback, void* cookie) {
    // Read at each creation: a later change of the switch leaves existing players as they are.
    if (virtualPlayers.load()) return CreateVirtualSoundPlayer(format, callback, cookie);
    return CreateDeviceSoundPlayer(format, name, callback, cookie);
}

void SetVirtualSoundPlayer(bool on) {
    virtualPlayers.store(on);
}

} // namespace platform

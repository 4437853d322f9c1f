// The host's audio output through SDL. Apart from the rest of the platform layer, so that a
// program without sound device (the headless runner) does not load SDL and its libraries.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/platform/quiet_alsa.h"
#include "core/platform/sound_player.h"

namespace platform {

namespace {

// SDL calls back on its own audio thread.
class DevicePlayer : public SoundPlayer {
  public:
    DevicePlayer(const RawAudioFormat& format, const char* name, BufferCallback callback,
                 void* cookie)
        : format_(format), callback_(callback), cookie_(cookie), buffer_(format.buffer_size) {
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, name);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the program handles its signals
        QuietAlsaErrors();                             // before SDL probes the devices
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error_ = SDL_GetError();
            return;
        }
        audioInitialised_ = true;
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(format.frame_rate);
        wanted.format = AUDIO_F32SYS; // the only format the program plays
        wanted.channels = static_cast<Uint8>(format.channel_count);
        wanted.samples = static_cast<Uint16>(format.buffer_size /
                                             (SampleSize(format.format) * format.channel_count));
        wanted.callback = Fill;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to the device's own format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device_ == 0) error_ = SDL_GetError();
    }

    ~DevicePlayer() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int InitCheck() const override { return device_ != 0 ? 0 : -1; }
    std::string InitError() const override { return device_ != 0 ? "" : error_; }

    void Start() override {
        if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
    }

    void Stop(bool wait, bool) override {
        if (device_ == 0) return;
        SDL_PauseAudioDevice(device_, 1);
        // Once paused, SDL runs no callback after the lock is taken and given back.
        if (wait) {
            SDL_LockAudioDevice(device_);
            SDL_UnlockAudioDevice(device_);
        }
    }

    void SetHasData(bool has_data) override { hasData_.store(has_data); }

  private:
    static void Fill(void* self, Uint8* stream, int length) {
        static_cast<DevicePlayer*>(self)->Fill(stream, static_cast<size_t>(length));
    }

    void Fill(Uint8* stream, size_t length) {
        if (!hasData_.load(std::memory_order_relaxed)) {
            std::memset(stream, 0, length);
            return;
        }
        // SDL asks for the buffer size it was opened with; a shorter request is served from a
        // whole buffer so that the callback never writes beyond the stream.
        if (length == buffer_.size()) {
            callback_(cookie_, stream, length, format_);
            return;
        }
        callback_(cookie_, buffer_.data(), buffer_.size(), format_);
        std::memcpy(stream, buffer_.data(), std::min(length, buffer_.size()));
        if (length > buffer_.size())
            std::memset(stream + buffer_.size(), 0, length - buffer_.size());
    }

    RawAudioFormat format_;
    BufferCallback callback_;
    void* cookie_;
    std::vector<Uint8> buffer_;
    bool audioInitialised_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::string error_;
    std::atomic<bool> hasData_{false};
};

} // namespace

std::unique_ptr<SoundPlayer> CreateDeviceSoundPlayer(const RawAudioFormat& format, const char* name,
                                                     BufferCallback callback, void* cookie) {
    return std::make_unique<DevicePlayer>(format, name, callback, cookie);
}

} // namespace platform

// Pull-style sound output: a callback fills each buffer on the player's own thread.
#pragma once

#include <memory>
#include <string>

#include "core/platform/audio_format.h"

namespace platform {

using BufferCallback = void (*)(void* cookie, void* buffer, size_t size,
                                const RawAudioFormat& format);

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // 0 when the player can play, else an error code (see InitError).
    virtual int InitCheck() const = 0;
    // Why the player cannot play; empty when it can.
    virtual std::string InitError() const = 0;
    virtual void Start() = 0;
    // Stops the callbacks; with wait, returns once no callback runs any more; with flush, the
    // buffers still queued are played first.
    virtual void Stop(bool wait, bool flush) = 0;
    // Without data the player plays silence and does not call back.
    virtual void SetHasData(bool has_data) = 0;
    // The producer tells that it has emitted one buffer; the virtual player plays upon it.
    virtual void BufferEmitted() {}
};

// A player of the chosen kind for `format` (the device or the virtual one).
std::unique_ptr<SoundPlayer> CreateSoundPlayer(const RawAudioFormat& format, const char* name,
                                               BufferCallback callback, void* cookie);

// The player of the host's audio device (sound_device.cpp, library tarvelin_sound_device); a
// program without a device defines its own.
std::unique_ptr<SoundPlayer> CreateDeviceSoundPlayer(const RawAudioFormat& format, const char* name,
                                                     BufferCallback callback, void* cookie);

// A virtual player: no device; the callback runs once for every emitted buffer, on the
// producer's thread, after the ring has been primed.
std::unique_ptr<SoundPlayer> CreateVirtualSoundPlayer(const RawAudioFormat& format,
                                                      BufferCallback callback, void* cookie);

// While on, CreateSoundPlayer makes virtual players: no device; the callback runs once for
// every emitted buffer, on the producer's thread, after the ring has been primed. The headless
// runner uses it so that what is played follows emulated time exactly.
void SetVirtualSoundPlayer(bool on);

// Buffers a virtual player keeps queued before it plays, as a device's ring would be filled.
constexpr int VirtualPlayerQueued = 3;

} // namespace platform

// The tape's traces and its redraw requests.
#include <atomic>
#include <cstdio>

#include "sound/tape.h"

namespace {
// Atomic because the handler may be installed on one thread and called from another.
std::atomic<void (*)()> tapeLookHandler{nullptr};
}

void SetTapeLookHandler(void (*handler)()) {
    tapeLookHandler.store(handler);
}

void TapeLook() {
    // Loaded once into a local, so a handler removed between the test and the call cannot leave a
    // null pointer to be called.
    if (auto handler = tapeLookHandler.load()) handler();
}

void pr(const char* name, const platform::MediaFormat* format) {
    std::printf("%s : Type =%i\n", name, format->type);
    // Other types stop after the type line, because the audio fields are printed only for raw and
    // encoded audio.
    if (format->type != platform::MediaRawAudio && format->type != platform::MediaEncodedAudio)
        return;
    bool encoded = format->type == platform::MediaEncodedAudio;
    std::printf("%s : %s\n", name, encoded ? "Encoded Audio" : "Raw Audio");
    const platform::RawAudioFormat& audio = format->audio;
    std::printf("%s : Frame_rate    =%f\n", name, audio.frame_rate);
    std::printf("%s : Channel count =%i\n", name, static_cast<int>(audio.channel_count));
    std::printf("%s : Format        =0x%X\n", name, audio.format);
    std::printf("%s : Byte_order    =%i\n", name, static_cast<int>(audio.byte_order));
    std::printf("%s : Buffer_size   =%i\n", name, static_cast<int>(audio.buffer_size));
    if (encoded) std::printf("%s : Bit rate =%f\n", name, format->bit_rate);
}

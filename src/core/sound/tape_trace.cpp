// The tape's traces and its redraw requests.
#include <atomic>

#include "core/machine/machine.h"
#include "core/platform/trace.h"
#include "core/sound/tape.h"

// A null handler turns the notifications off.
void SetTapeLookHandler(Machine& m, void (*handler)()) {
    m.tape.tapeLookHandler.store(handler);
}

void TapeLook(Machine& m) {
    // The handler is loaded once into a local, so that replacing it with null between the test and
    // the call cannot lead to a call through null.
    if (auto handler = m.tape.tapeLookHandler.load()) handler();
}

void pr(const char* name, const platform::MediaFormat* format) {
    platform::Trace("%s : Type =%i\n", name, format->type);
    // Only the type is printed for other formats. OpenTape calls this before it checks whether a
    // track was found, so the format may not describe audio at all.
    if (format->type != platform::MediaRawAudio && format->type != platform::MediaEncodedAudio)
        return;
    bool encoded = format->type == platform::MediaEncodedAudio;
    platform::Trace("%s : %s\n", name, encoded ? "Encoded Audio" : "Raw Audio");
    const platform::RawAudioFormat& audio = format->audio;
    platform::Trace("%s : Frame_rate    =%f\n", name, audio.frame_rate);
    platform::Trace("%s : Channel count =%i\n", name, static_cast<int>(audio.channel_count));
    platform::Trace("%s : Format        =0x%X\n", name, audio.format);
    platform::Trace("%s : Byte_order    =%i\n", name, static_cast<int>(audio.byte_order));
    platform::Trace("%s : Buffer_size   =%i\n", name, static_cast<int>(audio.buffer_size));
    if (encoded) platform::Trace("%s : Bit rate =%f\n", name, format->bit_rate);
}

// Starting and stopping the sound player.
#include <string>

#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/sound/speaker.h"

void InitSound(Machine& m) {
    m.speaker.playing.store(false);
    m.speaker.format.frame_rate = 44100.0f;
    m.speaker.format.channel_count = 2; // the speaker on both sides, a card's sound in stereo
    m.speaker.format.format = platform::AudioFloat;
    m.speaker.format.byte_order = platform::LittleEndian;
    m.speaker.format.buffer_size = 2 * SpkSamples * sizeof(float);
    m.speaker.player = platform::CreateSoundPlayer(m.speaker.format, "Tarvelin", BufferProc, &m);
    if (m.speaker.player->InitCheck() != 0) {
        // The machine runs silent; what it plays is still there for a tape recording.
        std::string reason = m.speaker.player->InitError();
        platform::ShowNotice("Sound is off: no sound device could be opened" +
                             (reason.empty() ? std::string() : " (" + reason + ")") + ".");
        m.speaker.player = platform::CreateVirtualSoundPlayer(m.speaker.format, BufferProc, &m);
    }
    m.speaker.player->Start();
    m.speaker.player->SetHasData(true);
    m.speaker.playing.store(true);
}

void ClearSound(Machine& m) {
    if (!m.speaker.playing.load()) return;
    m.speaker.playing.store(false);
    m.speaker.player->Stop(true, true);
    m.speaker.player.reset();
}

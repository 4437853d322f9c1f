// Starting and stopping the sound player.
#include <string>

#include "core/machine/machine.h"
#include "core/platform/alert.h"
#include "core/sound/speaker.h"

void InitSon(Machine& m) {
    m.speaker.Musica.store(false);
    m.speaker.MRAF.frame_rate = 44100.0f;
    m.speaker.MRAF.channel_count = 2; // the speaker on both sides, a card's sound in stereo
    m.speaker.MRAF.format = platform::AudioFloat;
    m.speaker.MRAF.byte_order = platform::LittleEndian;
    m.speaker.MRAF.buffer_size = 2 * SpkSamples * sizeof(float);
    m.speaker.Ophi = platform::CreateSoundPlayer(m.speaker.MRAF, "Tarvelin", BufferProc, &m);
    if (m.speaker.Ophi->InitCheck() != 0) {
        // The machine runs silent; what it plays is still there for a tape recording.
        std::string reason = m.speaker.Ophi->InitError();
        platform::ShowNotice("Sound is off: no sound device could be opened" +
                             (reason.empty() ? std::string() : " (" + reason + ")") + ".");
        m.speaker.Ophi = platform::CreateVirtualSoundPlayer(m.speaker.MRAF, BufferProc, &m);
    }
    m.speaker.Ophi->Start();
    m.speaker.Ophi->SetHasData(true);
    m.speaker.Musica.store(true);
}

void ClearSon(Machine& m) {
    if (!m.speaker.Musica.load()) return;
    m.speaker.Musica.store(false);
    m.speaker.Ophi->Stop(true, true);
    m.speaker.Ophi.reset();
}

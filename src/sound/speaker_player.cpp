// Starting and stopping the sound player.
#include "platform/alert.h"
#include "sound/speaker.h"

std::atomic<bool> Musica{false};
platform::RawAudioFormat MRAF;
std::unique_ptr<platform::SoundPlayer> Ophi;

void InitSon() {
    // Stays false until the player has started, so Speak and SpeakLoop return at once. If the
    // player cannot be made, it remains false and the machine runs silently.
    Musica.store(false);
    MRAF.frame_rate = 44100.0f;
    MRAF.channel_count = 1;
    MRAF.format = platform::AudioFloat;
    MRAF.byte_order = platform::LittleEndian;
    MRAF.buffer_size = SpkSamples * sizeof(float);
    Ophi = platform::CreateSoundPlayer(MRAF, "Tarvelin", BufferProc, nullptr);
    if (Ophi->InitCheck() != 0) {
        Ophi.reset();
        platform::ShowAlert("Speaker", "I can't play sound !", "Too bad");
        return;
    }
    Ophi->Start();
    Ophi->SetHasData(true);
    Musica.store(true);
}

void ClearSon() {
    // Without a running player there may be no Ophi to stop, hence the early return.
    if (!Musica.load()) return;
    Musica.store(false);
    Ophi->Stop(true, true);
    Ophi.reset();
}

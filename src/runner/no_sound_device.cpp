// The runner has no sound device: its players are virtual (SetVirtualSoundPlayer), and SDL with
// its libraries is not loaded.
#include "core/platform/sound_player.h"

namespace {

class NoDevice : public platform::SoundPlayer {
  public:
    int InitCheck() const override { return 1; }
    std::string InitError() const override { return "the runner has no sound device"; }
    void Start() override {}
    void Stop(bool, bool) override {}
    void SetHasData(bool) override {}
};

} // namespace

std::unique_ptr<platform::SoundPlayer>
platform::CreateDeviceSoundPlayer(const RawAudioFormat&, const char*, BufferCallback, void*) {
    return std::make_unique<NoDevice>();
}

// Stereo samples at a chip's own rate to the speaker's periods: a FIFO of frames, band-limited
// by a windowed-sinc filter (cut at 16 kHz for the 127.6 kHz of an AY at the native clock) and
// rid of the chips' DC level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Resampler {
  public:
    void Push(float left, float right);
    // `frames` frames of silence.
    void PushSilence(int64_t frames);
    // Adds the next `samples` output frames, taking `frames` input frames for them, to stereo
    // (left, right, scaled by gain); false, adding nothing, when they are all silent.
    bool Emit(double frames, int samples, float gain, float* stereo);
    void Clear();

    static constexpr int Reach = 32; // input frames the filter reads on each side

  private:
    std::vector<float> fifo_; // left, right
    size_t heard_ = 0;        // the frames up to the last one with sound
    double position_ = Reach; // of the next output frame, in input frames
    float lastIn_[2] = {}, lastOut_[2] = {};
};

// Stereo samples at a chip's own rate to the speaker's periods: a FIFO of frames, band-limited
// by a windowed-sinc filter cut at 16 kHz of the output (for an AY at the native clock, 127.6
// kHz in; the filter is retuned, and lengthened, for other speeds) and rid of the chips' DC
// level.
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

  private:
    // The filter for `step` input frames an output frame.
    void Tune(double step);

    std::vector<float> fifo_; // left, right
    size_t heard_ = 0;        // the frames up to the last one with sound
    double position_ = 0;     // of the next output frame, in input frames
    float lastIn_[2] = {}, lastOut_[2] = {};
    // The filter: `reach` input frames each side, taps for each fraction of a frame.
    int reach_ = 0;
    double cutoff_ = 0; // of the input rate
    std::vector<float> kernel_;
};

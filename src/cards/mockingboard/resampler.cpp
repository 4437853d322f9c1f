#include "cards/mockingboard/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int Phases = 256;
constexpr int ShortestReach = 32;               // input frames each side, at the native clock
constexpr double NativeStep = 127560.0 / 44100; // input frames an output frame there
constexpr double PassedOfOutput = 16000.0 / 44100;
constexpr float DcPole = 0.999f;

} // namespace

// Taps for each fraction of an input frame: out = sum h[phase][t] * in[floor(p) - reach + 1 + t].
// The cut follows the output rate; the reach grows with the frames an output frame takes, so
// that the transition band stays as narrow.
void Resampler::Tune(double step) {
    int reach = ShortestReach * std::clamp(static_cast<int>(std::ceil(step / NativeStep)), 1, 8);
    double cutoff = std::min(0.45, PassedOfOutput / step);
    if (reach == reach_ && std::fabs(cutoff - cutoff_) < cutoff_ * 0.01) return;
    reach_ = reach;
    cutoff_ = cutoff;
    int taps = 2 * reach;
    kernel_.assign(static_cast<size_t>(Phases * taps), 0.0f);
    for (int phase = 0; phase < Phases; phase++) {
        float* h = kernel_.data() + phase * taps;
        double sum = 0;
        for (int t = 0; t < taps; t++) {
            double x = (t - reach + 1) - static_cast<double>(phase) / Phases;
            double arg = 2 * std::numbers::pi * cutoff * x;
            double sinc = x == 0 ? 1 : std::sin(arg) / arg;
            double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / reach) +
                       0.08 * std::cos(2 * std::numbers::pi * x / reach); // Blackman
            h[t] = static_cast<float>(sinc * std::max(w, 0.0));
            sum += h[t];
        }
        for (int t = 0; t < taps; t++)
            h[t] = static_cast<float>(h[t] / sum);
    }
}

void Resampler::Push(float left, float right) {
    fifo_.push_back(left);
    fifo_.push_back(right);
    if (left != 0 || right != 0) heard_ = fifo_.size() / 2;
}

void Resampler::PushSilence(int64_t frames) {
    fifo_.resize(fifo_.size() + 2 * static_cast<size_t>(frames), 0.0f);
}

void Resampler::Clear() {
    *this = Resampler{};
}

bool Resampler::Emit(double frames, int samples, float gain, float* stereo) {
    double step = frames / samples;
    Tune(step);
    const int half = reach_, taps = 2 * reach_;
    position_ = std::max<double>(position_, half); // the filter's reach behind
    // Enough input for the filter's reach; missing frames (the start) are silence before.
    auto needed = static_cast<size_t>(position_ + step * (samples - 1)) + half + 1;
    size_t have = fifo_.size() / 2;
    if (have < needed) {
        fifo_.insert(fifo_.begin(), 2 * (needed - have), 0.0f);
        if (heard_) heard_ += needed - have;
    }
    bool quiet = heard_ == 0 && std::fabs(lastOut_[0]) + std::fabs(lastOut_[1]) < 1e-5f;
    if (!quiet) {
        for (int i = 0; i < samples; i++) {
            double p = position_ + i * step;
            auto base = static_cast<int64_t>(p);
            const float* h =
                kernel_.data() + static_cast<int>((p - static_cast<double>(base)) * Phases) * taps;
            const float* in = fifo_.data() + 2 * (base - half + 1);
            float sum[2] = {};
            for (int t = 0; t < taps; t++) {
                sum[0] += h[t] * in[2 * t];
                sum[1] += h[t] * in[2 * t + 1];
            }
            for (int c = 0; c < 2; c++) {
                lastOut_[c] = sum[c] - lastIn_[c] + DcPole * lastOut_[c];
                lastIn_[c] = sum[c];
                stereo[2 * i + c] += gain * lastOut_[c];
            }
        }
    } else {
        lastIn_[0] = lastIn_[1] = lastOut_[0] = lastOut_[1] = 0;
    }
    // Keep the filter's reach behind the next frame; too much kept (drift) is dropped.
    position_ += frames;
    auto consumed = static_cast<size_t>(std::max(0.0, position_ - half));
    size_t kept = consumed + 4 * static_cast<size_t>(frames) + taps;
    if (fifo_.size() / 2 > kept) consumed += fifo_.size() / 2 - kept;
    consumed = std::min(consumed, fifo_.size() / 2);
    fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(2 * consumed));
    position_ = std::max<double>(half, position_ - static_cast<double>(consumed));
    heard_ = heard_ > consumed ? heard_ - consumed : 0;
    return !quiet;
}

#include "cards/mockingboard/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int Half = Resampler::Reach, Taps = 2 * Half, Phases = 256;
constexpr double Cutoff = 16000.0 / 127560.0; // of the input rate
constexpr float DcPole = 0.999f;

// Taps for each fraction of an input frame: out = sum h[phase][t] * in[floor(p) - Half + 1 + t].
struct Kernel {
    float h[Phases][Taps];
    Kernel() : h() {
        for (int phase = 0; phase < Phases; phase++) {
            double sum = 0;
            for (int t = 0; t < Taps; t++) {
                double x = (t - Half + 1) - static_cast<double>(phase) / Phases;
                double sinc = x == 0 ? 1
                                     : std::sin(2 * std::numbers::pi * Cutoff * x) /
                                           (2 * std::numbers::pi * Cutoff * x);
                double w = 0.42 + 0.5 * std::cos(std::numbers::pi * x / Half) +
                           0.08 * std::cos(2 * std::numbers::pi * x / Half); // Blackman
                h[phase][t] = static_cast<float>(sinc * std::max(w, 0.0));
                sum += h[phase][t];
            }
            for (float& tap : h[phase])
                tap = static_cast<float>(tap / sum);
        }
    }
};
const Kernel& TheKernel() {
    static const Kernel kernel;
    return kernel;
}

} // namespace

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
    // Enough input for the filter's reach; missing frames (the start) are silence before.
    auto needed = static_cast<size_t>(position_ + step * (samples - 1)) + Half + 1;
    size_t have = fifo_.size() / 2;
    if (have < needed) {
        fifo_.insert(fifo_.begin(), 2 * (needed - have), 0.0f);
        if (heard_) heard_ += needed - have;
    }
    bool quiet = heard_ == 0 && std::fabs(lastOut_[0]) + std::fabs(lastOut_[1]) < 1e-5f;
    if (!quiet) {
        const Kernel& kernel = TheKernel();
        for (int i = 0; i < samples; i++) {
            double p = position_ + i * step;
            auto base = static_cast<int64_t>(p);
            const float* h = kernel.h[static_cast<int>((p - static_cast<double>(base)) * Phases)];
            const float* in = fifo_.data() + 2 * (base - Half + 1);
            float sum[2] = {};
            for (int t = 0; t < Taps; t++) {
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
    auto consumed = static_cast<size_t>(std::max(0.0, position_ - Half));
    size_t excess = fifo_.size() / 2 > consumed + 4 * static_cast<size_t>(frames) + Taps
                        ? fifo_.size() / 2 - consumed - 4 * static_cast<size_t>(frames) - Taps
                        : 0;
    consumed += excess;
    consumed = std::min(consumed, fifo_.size() / 2);
    fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(2 * consumed));
    position_ = std::max<double>(Half, position_ - static_cast<double>(consumed));
    heard_ = heard_ > consumed ? heard_ - consumed : 0;
    return !quiet;
}

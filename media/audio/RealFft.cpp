#include "media/audio/RealFft.h"

#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include "engine/log/Log.h"

namespace Quorvel::Native {

RealFft::RealFft(int size) : size_(size) {
    if (size < 16 || (size & (size - 1)) != 0) {
        Engine::Log::Error("fft: size must be a power of two: " + std::to_string(size));
        return;
    }
    float scale = 1.0f;
    av_tx_fn fn = nullptr;
    if (av_tx_init(&ctx_, &fn, AV_TX_FLOAT_RDFT, 0, size, &scale, 0) < 0) {
        Engine::Log::Error("fft: can't create transform of size " + std::to_string(size));
        ctx_ = nullptr;
        return;
    }
    fn_ = reinterpret_cast<void (*)(AVTXContext*, void*, void*, long)>(fn);
    inBuf_ = static_cast<float*>(av_mallocz(sizeof(float) * static_cast<size_t>(size + 2)));
    outBuf_ = static_cast<float*>(av_mallocz(sizeof(float) * static_cast<size_t>(size + 2)));
    if (!inBuf_ || !outBuf_) {
        av_tx_uninit(&ctx_);
        ctx_ = nullptr;
    }
}

RealFft::~RealFft() {
    if (ctx_) av_tx_uninit(&ctx_);
    av_free(inBuf_);
    av_free(outBuf_);
}

std::vector<float> RealFft::Hann(int size) {
    std::vector<float> w(static_cast<size_t>(size > 0 ? size : 0));
    for (int i = 0; i < size; ++i)
        w[static_cast<size_t>(i)] = 0.5f - 0.5f * static_cast<float>(std::cos(2.0 * std::numbers::pi * i / size));
    return w;
}

void RealFft::Magnitudes(const float* in, const std::vector<float>& window, std::vector<float>& out) {
    out.assign(static_cast<size_t>(Bins()), 0.0f);
    if (!ctx_ || !in) return;
    float gain = 0.0f;
    bool windowed = window.size() == static_cast<size_t>(size_);
    for (int i = 0; i < size_; ++i) {
        float w = windowed ? window[static_cast<size_t>(i)] : 1.0f;
        inBuf_[i] = in[i] * w;
        gain += w;
    }
    fn_(ctx_, outBuf_, inBuf_, static_cast<long>(sizeof(float)));
    // A sine of amplitude A gives |X| = A * sum(w) / 2 at its bin.
    float norm = gain > 0.0f ? 2.0f / gain : 0.0f;
    for (int k = 0; k < Bins(); ++k) {
        float re = outBuf_[2 * k], im = outBuf_[2 * k + 1];
        out[static_cast<size_t>(k)] = std::sqrt(re * re + im * im) * norm;
    }
}

} // namespace Quorvel::Native

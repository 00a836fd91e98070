// qv_spectrum_*: windowed, zero-padded real FFT (libavutil av_tx) resampled onto a frequency band.
#include <cmath>
#include <numbers>
#include <vector>

#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace {

// The transform is padded to this many times the window length, so the band (often only a few
// dozen plain bins wide) is read from finely spaced bins instead of coarse interpolation.
constexpr int kPadding = 8;

double Window(int kind, int i, int n) {
    const double x = 2.0 * std::numbers::pi * i / (n - 1);
    switch (kind) {
    case 1: return 0.5 - 0.5 * std::cos(x);
    case 2: return 0.54 - 0.46 * std::cos(x);
    case 3: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
    default: return 1.0;
    }
}

} // namespace

struct qv_spectrum {
    int size = 0;
    int channels = 1;
    int rate = 0;
    float fmin = 0.0f;
    float fmax = 0.0f;
    int padded = 0;
    float gain = 1.0f; // 2 / sum(window): a full-scale sine peaks at about 1
    std::vector<float> window;
    AVTXContext* tx = nullptr;
    av_tx_fn run = nullptr;
    float* input = nullptr;           // padded length, av_malloc'd for the transform's alignment
    AVComplexFloat* output = nullptr; // padded / 2 + 1 bins
    std::vector<float> magnitude;

    ~qv_spectrum() {
        av_tx_uninit(&tx);
        av_free(input);
        av_free(output);
    }
};

extern "C" qv_spectrum* qv_spectrum_init(int bits, int channels, int window, int rate, float fmin, float fmax) {
    using Quorvel::Native::LogLine;
    if (bits < 4 || bits > 16 || channels < 1 || channels > 8 || window < 0 || window > 3 || rate <= 0 ||
        !(fmin >= 0.0f) || !(fmax > fmin)) {
        LogLine(AV_LOG_ERROR, "spectrum: unusable settings (bits %d, channels %d, window %d, %d Hz, band %g..%g Hz)",
                bits, channels, window, rate, double(fmin), double(fmax));
        return nullptr;
    }
    auto* s = new qv_spectrum;
    s->size = 1 << bits;
    s->channels = channels;
    s->rate = rate;
    s->fmin = fmin;
    s->fmax = fmax;
    s->padded = s->size * kPadding;
    s->window.resize(size_t(s->size));
    double sum = 0.0;
    for (int i = 0; i < s->size; ++i) {
        s->window[size_t(i)] = float(Window(window, i, s->size));
        sum += s->window[size_t(i)];
    }
    s->gain = float(2.0 / sum);
    const float scale = 1.0f;
    s->input = static_cast<float*>(av_mallocz(sizeof(float) * size_t(s->padded + 2)));
    s->output = static_cast<AVComplexFloat*>(av_mallocz(sizeof(AVComplexFloat) * size_t(s->padded / 2 + 1)));
    s->magnitude.resize(size_t(s->padded / 2 + 1));
    const int rc = s->input && s->output ? av_tx_init(&s->tx, &s->run, AV_TX_FLOAT_RDFT, 0, s->padded, &scale, 0)
                                         : AVERROR(ENOMEM);
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "spectrum: cannot set up a %d-point transform: %s", s->padded,
                Quorvel::Native::AvError(rc).c_str());
        delete s;
        return nullptr;
    }
    return s;
}

extern "C" int qv_spectrum_size(qv_spectrum* s) { return s ? s->size : 0; }

extern "C" int qv_spectrum_run(qv_spectrum* s, const float* in, float* out) {
    if (!s || !in || !out) return 0;
    const int n = s->size;
    const int ch = s->channels;
    for (int i = 0; i < n; ++i) {
        float mono = 0.0f;
        for (int c = 0; c < ch; ++c) mono += in[size_t(i) * ch + c];
        mono /= float(ch);
        s->input[i] = std::isfinite(mono) ? mono * s->window[size_t(i)] : 0.0f;
    }
    for (int i = n; i < s->padded; ++i) s->input[i] = 0.0f;
    s->run(s->tx, s->output, s->input, sizeof(float));
    const int bins = s->padded / 2 + 1;
    for (int k = 0; k < bins; ++k) s->magnitude[size_t(k)] = std::hypot(s->output[k].re, s->output[k].im) * s->gain;

    const double binsPerHz = double(s->padded) / s->rate;
    const double step = n > 1 ? double(s->fmax - s->fmin) / (n - 1) : 0.0;
    for (int i = 0; i < n; ++i) {
        const double position = (s->fmin + step * i) * binsPerHz;
        const int k = int(std::floor(position));
        if (k + 1 >= bins) {
            out[i] = k < bins ? s->magnitude[size_t(k)] : 0.0f;
            continue;
        }
        const float t = float(position - k);
        out[i] = s->magnitude[size_t(k)] * (1.0f - t) + s->magnitude[size_t(k + 1)] * t;
    }
    return 1;
}

extern "C" void qv_spectrum_free(qv_spectrum* s) { delete s; }

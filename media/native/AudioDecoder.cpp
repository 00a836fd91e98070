#include "media/native/AudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace Quorvel::Native {
namespace {
// Silence put before a stream that starts late is capped: a damaged start stamp must not
// produce minutes of nothing.
constexpr double kMaxLeadingSilence = 10.0;
} // namespace

AudioDecoder::~AudioDecoder() {
    av_frame_free(&frame_);
    swr_free(&swr_);
    av_channel_layout_uninit(&swrInLayout_);
}

bool AudioDecoder::Open(const char* path, int rate, int channels) {
    if (rate < 8000 || rate > 384000 || channels < 1 || channels > 2) {
        LogLine(AV_LOG_ERROR, "audio decoder: unsupported output %d Hz, %d channels", rate, channels);
        return false;
    }
    if (!input_.Open(path, "audio decoder")) return false;
    if (!decoder_.Open(input_, AVMEDIA_TYPE_AUDIO, path, "audio decoder", false)) return false;
    frame_ = av_frame_alloc();
    if (!frame_) {
        LogLine(AV_LOG_ERROR, "audio decoder: out of memory");
        return false;
    }
    AVFormatContext* fmt = input_.Get();
    const AVCodecContext* codec = decoder_.Codec();
    const double duration = StreamDuration(fmt, decoder_.Stream());
    startTime_ = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time / double(AV_TIME_BASE) : 0.0;

    info_.duration = duration;
    info_.source_rate = codec->sample_rate;
    info_.source_channels = codec->ch_layout.nb_channels;
    info_.rate = rate;
    info_.channels = channels;
    info_.frame_count = std::llround(duration * rate);
    return true;
}

bool AudioDecoder::SetupResampler(const AVFrame* frame) {
    AVChannelLayout in{};
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0)
        av_channel_layout_copy(&in, &frame->ch_layout);
    else
        av_channel_layout_default(&in, frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels
                                                                        : decoder_.Codec()->ch_layout.nb_channels);
    if (swr_ && swrInRate_ == frame->sample_rate && swrInFormat_ == frame->format &&
        av_channel_layout_compare(&in, &swrInLayout_) == 0) {
        av_channel_layout_uninit(&in);
        return true;
    }
    // The input format changed mid-stream (or this is the first frame): drain the old converter first.
    if (swr_) Flush();
    swr_free(&swr_);
    AVChannelLayout out{};
    av_channel_layout_default(&out, info_.channels);
    int rc = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, info_.rate, &in,
                                 static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    // A mono source plays at its own level on both sides, not 3 dB down.
    if (rc >= 0 && in.nb_channels == 1 && info_.channels == 2) {
        const double copy[2] = {1.0, 1.0};
        rc = swr_set_matrix(swr_, copy, 1);
    }
    // Surround folded down gives each side its front with the centre and its surround at -3 dB;
    // the resampler keeps float output below full scale only when told, so the mix is scaled so
    // that no side can pass 1.
    if (rc >= 0 && in.nb_channels > 2 && in.nb_channels > info_.channels)
        rc = av_opt_set_double(swr_, "rematrix_maxval", 1.0, 0);
    if (rc >= 0) rc = swr_init(swr_);
    av_channel_layout_uninit(&out);
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "audio decoder: cannot convert %d Hz %d channels: %s", frame->sample_rate, in.nb_channels,
                AvError(rc).c_str());
        av_channel_layout_uninit(&in);
        swr_free(&swr_);
        return false;
    }
    av_channel_layout_uninit(&swrInLayout_);
    swrInLayout_ = in;
    swrInRate_ = frame->sample_rate;
    swrInFormat_ = frame->format;
    return true;
}

bool AudioDecoder::Resample(const AVFrame* frame) {
    if (!SetupResampler(frame)) return false;
    if (!started_) {
        started_ = true;
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            const double first = frame->best_effort_timestamp * av_q2d(decoder_.Stream()->time_base);
            const double lead = std::min(first - startTime_, kMaxLeadingSilence);
            if (lead > 0.0)
                pending_.resize(pending_.size() + size_t(std::llround(lead * info_.rate)) * info_.channels, 0.0f);
        }
    }
    const int capacity = swr_get_out_samples(swr_, frame->nb_samples);
    if (capacity < 0) return false;
    const size_t old = pending_.size();
    pending_.resize(old + size_t(capacity) * info_.channels);
    uint8_t* out = reinterpret_cast<uint8_t*>(pending_.data() + old);
    const int got = swr_convert(swr_, &out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    if (got < 0) {
        pending_.resize(old);
        LogLine(AV_LOG_ERROR, "audio decoder: conversion failed: %s", AvError(got).c_str());
        return false;
    }
    pending_.resize(old + size_t(got) * info_.channels);
    decodedTime_ += double(frame->nb_samples) / std::max(frame->sample_rate, 1);
    return true;
}

bool AudioDecoder::Flush() {
    if (!swr_) return true;
    for (;;) {
        const int capacity = std::max(swr_get_out_samples(swr_, 0), 0) + 64;
        const size_t old = pending_.size();
        pending_.resize(old + size_t(capacity) * info_.channels);
        uint8_t* out = reinterpret_cast<uint8_t*>(pending_.data() + old);
        const int got = swr_convert(swr_, &out, capacity, nullptr, 0);
        pending_.resize(old + size_t(std::max(got, 0)) * info_.channels);
        if (got <= 0) return got == 0;
    }
}

int64_t AudioDecoder::Read(float* out, int64_t maxFrames) {
    if (!out || maxFrames <= 0) return 0;
    const size_t ch = size_t(info_.channels);
    while ((pending_.size() - pendingRead_) / ch < size_t(maxFrames) && !flushed_) {
        if (pendingRead_ > 0) {
            pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(pendingRead_));
            pendingRead_ = 0;
        }
        if (!decodeDone_) {
            const int rc = decoder_.Decode(frame_);
            if (rc < 0) return rc;
            if (rc == 0) {
                decodeDone_ = true;
                continue;
            }
            const bool ok = Resample(frame_);
            av_frame_unref(frame_);
            if (!ok) return -1;
        } else {
            Flush();
            flushed_ = true;
        }
    }
    const size_t available = (pending_.size() - pendingRead_) / ch;
    const size_t frames = std::min(available, size_t(maxFrames));
    std::memcpy(out, pending_.data() + pendingRead_, frames * ch * sizeof(float));
    pendingRead_ += frames * ch;
    return int64_t(frames);
}

float AudioDecoder::Progress() const {
    if (flushed_ && pendingRead_ >= pending_.size()) return 1.0f;
    if (info_.duration <= 0.0) return 0.0f;
    return static_cast<float>(std::clamp(decodedTime_ / info_.duration, 0.0, 1.0));
}

} // namespace Quorvel::Native

struct qv_adec {
    Quorvel::Native::AudioDecoder decoder;
};

extern "C" qv_adec* qv_adec_open(const char* path, int rate, int channels) {
    auto* d = new qv_adec;
    if (!d->decoder.Open(path, rate, channels)) {
        delete d;
        return nullptr;
    }
    return d;
}

extern "C" int qv_adec_info(qv_adec* d, qv_audio_info* info) {
    if (!d || !info) return 0;
    *info = d->decoder.Info();
    return 1;
}

extern "C" int64_t qv_adec_read(qv_adec* d, float* out, int64_t max_frames) {
    return d ? d->decoder.Read(out, max_frames) : -1;
}

extern "C" float qv_adec_progress(qv_adec* d) { return d ? d->decoder.Progress() : 0.0f; }

extern "C" void qv_adec_close(qv_adec* d) { delete d; }

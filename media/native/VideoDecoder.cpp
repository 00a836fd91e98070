#include "media/native/VideoDecoder.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

namespace Quorvel::Native {
namespace {

int ClockwiseRotation(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t)) return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(counterClockwise)) return 0;
    long quarter = std::lround(-counterClockwise / 90.0);
    return static_cast<int>(((quarter % 4) + 4) % 4) * 90;
}

double StreamStart(const AVStream* stream) {
    return stream->start_time != AV_NOPTS_VALUE ? stream->start_time * av_q2d(stream->time_base) : 0.0;
}

// The clip's length from its first picture: the longer of the video and its sound (stream
// `audio`, or none below 0). A phone's variable-rate video often says it ends before its last
// picture, and its sound runs on past it.
double ClipDuration(const AVFormatContext* fmt, const AVStream* video, int audio) {
    const double duration = StreamDuration(fmt, video);
    if (audio < 0) return duration;
    const AVStream* sound = fmt->streams[audio];
    return std::max(duration, StreamStart(sound) + StreamDuration(fmt, sound) - StreamStart(video));
}

int EvenSize(int source, float res) {
    int size = static_cast<int>(std::lround(static_cast<double>(source) * res));
    size &= ~1;
    return std::max(size, 2);
}

} // namespace

VideoDecoder::~VideoDecoder() {
    av_frame_free(&scratch_);
    av_frame_free(&lookahead_);
}

bool VideoDecoder::Open(const char* path, float res) {
    if (!(res > 0.0f && res <= 1.0f)) {
        LogLine(AV_LOG_ERROR, "video decoder: resolution factor %g is outside (0, 1]", static_cast<double>(res));
        return false;
    }
    if (!input_.Open(path, "video decoder")) return false;
    if (!decoder_.Open(input_, AVMEDIA_TYPE_VIDEO, path, "video decoder", true)) return false;
    scratch_ = av_frame_alloc();
    lookahead_ = av_frame_alloc();
    if (!scratch_ || !lookahead_) {
        LogLine(AV_LOG_ERROR, "video decoder: out of memory");
        return false;
    }
    AVFormatContext* fmt = input_.Get();
    AVStream* st = decoder_.Stream();
    if (st->codecpar->width <= 0 || st->codecpar->height <= 0) {
        LogLine(AV_LOG_ERROR, "video decoder: \"%s\" has no picture size", path);
        return false;
    }
    timeBase_ = st->time_base;
    startPts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;

    AVRational rate = av_guess_frame_rate(fmt, st, nullptr);
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{30, 1};
    rate = FrameRateFraction(av_q2d(rate));
    frameDuration_ = av_q2d(av_inv_q(rate));

    const int audio = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const double duration = ClipDuration(fmt, st, audio);

    info_.source_width = st->codecpar->width;
    info_.source_height = st->codecpar->height;
    info_.width = EvenSize(info_.source_width, res);
    info_.height = EvenSize(info_.source_height, res);
    info_.duration = duration;
    info_.fps_num = rate.num;
    info_.fps_den = rate.den;
    info_.fps = av_q2d(rate);
    info_.rotation = ClockwiseRotation(st);
    info_.frame_count = st->nb_frames > 0 ? st->nb_frames : std::llround(StreamDuration(fmt, st) * info_.fps);
    info_.has_audio = audio >= 0;
    rgb_.assign(static_cast<size_t>(info_.width) * info_.height * 3 + FrameConverter::TailPadding, 0);
    return true;
}

double VideoDecoder::FrameTime(const AVFrame* frame) {
    double time;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        time = (frame->best_effort_timestamp - startPts_) * av_q2d(timeBase_);
    else time = lastTime_ < 0.0 ? 0.0 : lastTime_ + frameDuration_;
    lastTime_ = time;
    return time;
}

bool VideoDecoder::SeekDemuxer(double time) {
    const int64_t target = startPts_ + static_cast<int64_t>(std::floor(std::max(time, 0.0) / av_q2d(timeBase_)));
    int rc = av_seek_frame(input_.Get(), decoder_.Index(), target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) rc = av_seek_frame(input_.Get(), decoder_.Index(), target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "video decoder: seek to %.3f s failed: %s", time, AvError(rc).c_str());
        return false;
    }
    decoder_.Restart();
    hasLookahead_ = false;
    hasCurrent_ = false;
    lastTime_ = -1.0;
    return true;
}

const uint8_t* VideoDecoder::Publish(AVFrame* frame, double time, double* frameTime) {
    if (!converter_.Convert(frame, AV_PIX_FMT_RGB24, info_.width, info_.height, rgb_.data())) return nullptr;
    hasCurrent_ = true;
    currentTime_ = time;
    if (frameTime) *frameTime = time;
    return rgb_.data();
}

bool VideoDecoder::TakeFrame(double& time) {
    av_frame_unref(scratch_);
    if (hasLookahead_) {
        av_frame_move_ref(scratch_, lookahead_);
        hasLookahead_ = false;
        time = lookaheadTime_;
        return true;
    }
    if (decoder_.Decode(scratch_) <= 0) return false;
    time = FrameTime(scratch_);
    return true;
}

void VideoDecoder::KeepAsLookahead(AVFrame* frame, double time) {
    av_frame_unref(lookahead_);
    av_frame_move_ref(lookahead_, frame);
    lookaheadTime_ = time;
    hasLookahead_ = true;
}

const uint8_t* VideoDecoder::Next(double* frameTime) {
    double time = 0.0;
    if (!TakeFrame(time)) return nullptr;
    return Publish(scratch_, time, frameTime);
}

const uint8_t* VideoDecoder::Seek(double time, bool backward, double* frameTime) {
    if (!std::isfinite(time)) time = 0.0;
    // A time a little before a frame's start still means that frame (callers compute k / fps in float).
    const double tolerance = frameDuration_ / 16.0;
    const double target = time + tolerance;

    // Close ahead of the current frame: decoding on is cheaper than seeking back to a key frame.
    const bool forward = !backward && hasCurrent_ && currentTime_ <= target && time - currentTime_ < 2.0;
    if (!forward) {
        // Seek to a key frame at or before the target; step further back when the demuxer lands late.
        double seekTime = time;
        for (int attempt = 1; attempt <= 4; ++attempt) {
            if (!SeekDemuxer(seekTime)) return nullptr;
            if (decoder_.Decode(scratch_) <= 0) break;
            const double first = FrameTime(scratch_);
            KeepAsLookahead(scratch_, first);
            if (first <= target || seekTime <= 0.0) break;
            seekTime = std::max(0.0, seekTime - attempt);
        }
    }

    // Walk forward to the last frame starting at or before the target.
    AVFrame* candidate = av_frame_alloc();
    if (!candidate) return nullptr;
    bool haveCandidate = false;
    double candidateTime = 0.0;
    double t = 0.0;
    while (TakeFrame(t)) {
        if (t > target) {
            if (!haveCandidate && !forward) {
                // The target lies before the first frame: that first frame is shown.
                av_frame_move_ref(candidate, scratch_);
                haveCandidate = true;
                candidateTime = t;
            } else {
                KeepAsLookahead(scratch_, t);
            }
            break;
        }
        av_frame_unref(candidate);
        av_frame_move_ref(candidate, scratch_);
        haveCandidate = true;
        candidateTime = t;
    }

    const uint8_t* result = nullptr;
    if (haveCandidate) {
        result = Publish(candidate, candidateTime, frameTime);
    } else if (forward) {
        if (frameTime) *frameTime = currentTime_;
        result = rgb_.data();
    }
    av_frame_free(&candidate);
    return result;
}

} // namespace Quorvel::Native

struct qv_vdec {
    Quorvel::Native::VideoDecoder decoder;
};

extern "C" qv_vdec* qv_vdec_open(const char* path, float res, int hw) {
    auto* d = new qv_vdec;
    if (!d->decoder.Open(path, res)) {
        delete d;
        return nullptr;
    }
    if (hw) Quorvel::Native::LogLine(AV_LOG_VERBOSE, "video decoder: decoding in software");
    return d;
}

extern "C" int qv_vdec_info(qv_vdec* d, qv_video_info* info) {
    if (!d || !info) return 0;
    *info = d->decoder.Info();
    return 1;
}

extern "C" const uint8_t* qv_vdec_seek(qv_vdec* d, double time, int backward, double* frame_time) {
    return d ? d->decoder.Seek(time, backward != 0, frame_time) : nullptr;
}

extern "C" const uint8_t* qv_vdec_next(qv_vdec* d, double* frame_time) {
    return d ? d->decoder.Next(frame_time) : nullptr;
}

extern "C" void qv_vdec_close(qv_vdec* d) { delete d; }

/*
 * Encodes pictures and interleaved float audio into an MP4 file, as H.264 or HEVC with optional
 * AAC. Open sets up the codecs and the muxer, Frame converts a picture to 4:2:0 and queues sound,
 * EncodeAudio cuts that sound into codec-sized pieces, and Send passes either kind through its
 * codec into the shared muxer. Close flushes the codecs and renames the finished file into place,
 * while Abort deletes the partial one. Both end in Release and set finished_, after which Frame
 * refuses work. The qv_enc functions wrap one Encoder in a heap handle for C callers.
 */
#include "media/native/Encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "media/native/NativeCommon.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace Quorvel::Native {
namespace {

// Null and empty count alike as "not given", so optional strings in the C parameters may be
// either.
bool Text(const char* s) { return s && *s; }

} // namespace

// An encoder dropped without Close counts as abandoned, and its partial file is removed.
Encoder::~Encoder() {
    if (!finished_) Abort();
}

bool Encoder::Open(const qv_enc_params& p) {
    if (!Text(p.path)) {
        LogLine(AV_LOG_ERROR, "encoder: no output file name given");
        return false;
    }
    // Both sides must be even because the 4:2:0 chroma planes have half the width and half the
    // height.
    if (p.width < 2 || p.height < 2 || p.width % 2 || p.height % 2 || p.width > 16384 || p.height > 16384) {
        LogLine(AV_LOG_ERROR, "encoder: frame size %dx%d must be even and between 2 and 16384", p.width, p.height);
        return false;
    }
    if (!std::isfinite(p.fps) || p.fps <= 0.0 || p.fps > 1000.0) {
        LogLine(AV_LOG_ERROR, "encoder: frame rate %g is not usable", p.fps);
        return false;
    }
    bottomUp_ = p.bottom_up != 0;
    switch (p.pixel_format) {
    case QV_PIXEL_RGBA:
        inputFormat_ = AV_PIX_FMT_RGBA;
        inputBytes_ = 4;
        break;
    case QV_PIXEL_BGRA:
        inputFormat_ = AV_PIX_FMT_BGRA;
        inputBytes_ = 4;
        break;
    case QV_PIXEL_RGB24:
        inputFormat_ = AV_PIX_FMT_RGB24;
        inputBytes_ = 3;
        break;
    default: LogLine(AV_LOG_ERROR, "encoder: unknown pixel format %d", p.pixel_format); return false;
    }
    if (p.audio_rate != 0 &&
        (p.audio_rate < 8000 || p.audio_rate > 96000 || p.audio_channels < 1 || p.audio_channels > 2)) {
        LogLine(AV_LOG_ERROR, "encoder: unsupported audio %d Hz, %d channels", p.audio_rate, p.audio_channels);
        return false;
    }
    // The output grows as "out.mp4.part" for "out.mp4", so a file already at the final path stays
    // untouched until Close succeeds.
    finalPath_ = p.path;
    tempPath_ = finalPath_ + ".part";
    std::error_code ec;
    std::filesystem::remove(tempPath_, ec);

    // The format is named outright because the ".part" ending would not tell FFmpeg which muxer to
    // use.
    int rc = avformat_alloc_output_context2(&out_, nullptr, "mp4", tempPath_.c_str());
    if (rc < 0 || !out_) {
        LogLine(AV_LOG_ERROR, "encoder: no MP4 muxer: %s", AvError(rc).c_str());
        return false;
    }
    packet_ = av_packet_alloc();
    // The codecs are opened before the file is created, so refused settings leave nothing on disk
    // and Release is enough. The streams they add must also exist before the header is written.
    if (!packet_ || !OpenVideo(p) || (p.audio_rate != 0 && !OpenAudio(p))) {
        Release();
        return false;
    }
    rc = avio_open(&out_->pb, tempPath_.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "encoder: cannot create \"%s\": %s", tempPath_.c_str(), AvError(rc).c_str());
        Release();
        return false;
    }
    AVDictionary* muxOptions = nullptr;
    // Moves the index to the front of the file when the trailer is written, so playback can start
    // before the whole file has arrived.
    av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    rc = avformat_write_header(out_, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "encoder: cannot start \"%s\": %s", tempPath_.c_str(), AvError(rc).c_str());
        // The file exists from here on, so failure needs Abort, which closes and deletes it,
        // rather than Release alone.
        Abort();
        return false;
    }
    headerWritten_ = true;
    return true;
}

bool Encoder::OpenVideo(const qv_enc_params& p) {
    const bool hevc = p.codec == QV_CODEC_HEVC;
    if (p.codec != QV_CODEC_H264 && !hevc) {
        LogLine(AV_LOG_ERROR, "encoder: unknown video codec %d", p.codec);
        return false;
    }
    const char* name = hevc ? "libx265" : "libx264";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        LogLine(AV_LOG_ERROR, "encoder: the %s encoder is not available", name);
        return false;
    }
    video_ = avcodec_alloc_context3(codec);
    picture_ = av_frame_alloc();
    if (!video_ || !picture_) return false;
    const AVRational rate = FrameRateFraction(p.fps);
    video_->width = p.width;
    video_->height = p.height;
    video_->framerate = rate;
    // One tick is one frame, which lets Frame use the frame number directly as the timestamp.
    video_->time_base = av_inv_q(rate);
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    // A keyframe at least every two seconds: 30 fps gives 60, and 30000/1001 gives 59.94, rounded
    // to 60. At 0.1 fps the result would round to 0, so it is raised to 1.
    video_->gop_size = std::max(1, static_cast<int>(std::lround(2.0 * av_q2d(rate))));
    video_->thread_count = 0;
    video_->colorspace = AVCOL_SPC_BT709;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_BT709;
    video_->color_range = AVCOL_RANGE_MPEG;
    // MP4 stores the codec headers once in the container, so the codec must hand them over as
    // extradata instead of repeating them in the stream.
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    if (Text(p.preset)) av_dict_set(&options, "preset", p.preset, 0);
    if (p.crf > 0) av_dict_set_int(&options, "crf", p.crf, 0);
    if (p.bitrate_mbps > 0.0) {
        // With a quality factor the rate is a ceiling (VBV); without one it is the average target.
        const int64_t bits = static_cast<int64_t>(p.bitrate_mbps * 1e6);
        video_->rc_max_rate = bits;
        // The buffer holds two seconds at the ceiling: 8 Mb/s gives 16,000,000 bits. The product
        // is formed in 64 bits and capped, since the field is an int.
        video_->rc_buffer_size = static_cast<int>(std::min<int64_t>(bits * 2, INT32_MAX));
        if (p.crf <= 0) video_->bit_rate = bits;
    }
    if (hevc) {
        if (Text(p.profile) && std::string(p.profile) != "main")
            LogLine(AV_LOG_WARNING, "encoder: HEVC profile \"%s\" replaced by \"main\"", p.profile);
        av_dict_set(&options, "profile", "main", 0);
        av_dict_set(&options, "x265-params", "log-level=error", 0);
    } else if (Text(p.profile)) {
        av_dict_set(&options, "profile", p.profile, 0);
    }
    int rc = avcodec_open2(video_, codec, &options);
    av_dict_free(&options);
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "encoder: cannot open %s (%dx%d, preset \"%s\", profile \"%s\"): %s", name, p.width,
                p.height, Text(p.preset) ? p.preset : "", Text(p.profile) ? p.profile : "", AvError(rc).c_str());
        return false;
    }
    videoStream_ = avformat_new_stream(out_, nullptr);
    if (!videoStream_) return false;
    // Copied after avcodec_open2 because the extradata the muxer needs is only filled in by then.
    avcodec_parameters_from_context(videoStream_->codecpar, video_);
    videoStream_->time_base = video_->time_base;
    videoStream_->avg_frame_rate = rate;
    // The MP4 muxer would otherwise tag HEVC as hev1, which some players do not open.
    if (hevc) videoStream_->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');

    picture_->format = video_->pix_fmt;
    picture_->width = p.width;
    picture_->height = p.height;
    if (av_frame_get_buffer(picture_, 0) < 0) return false;
    sws_ = sws_getContext(p.width, p.height, inputFormat_, p.width, p.height, AV_PIX_FMT_YUV420P,
                          SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    if (!sws_) {
        LogLine(AV_LOG_ERROR, "encoder: no colour converter for %dx%d", p.width, p.height);
        return false;
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The source is full range and the output limited range, so black 0 becomes luma 16 and white
    // 255 becomes 235. The BT.709 tables must agree with the colour tags set on the codec above,
    // or players would decode with the wrong matrix.
    sws_setColorspaceDetails(sws_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool Encoder::OpenAudio(const qv_enc_params& p) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        LogLine(AV_LOG_ERROR, "encoder: no AAC encoder available");
        return false;
    }
    audio_ = avcodec_alloc_context3(codec);
    samples_ = av_frame_alloc();
    if (!audio_ || !samples_) return false;
    channels_ = p.audio_channels;
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = p.audio_rate;
    av_channel_layout_default(&audio_->ch_layout, channels_);
    audio_->bit_rate = p.audio_bitrate > 0 ? p.audio_bitrate : 128000;
    // One tick is one sample frame, the unit audioPts_ counts in.
    audio_->time_base = AVRational{1, p.audio_rate};
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(audio_, codec, nullptr);
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "encoder: cannot open AAC (%d Hz, %d channels, %d b/s): %s", p.audio_rate, channels_,
                static_cast<int>(audio_->bit_rate), AvError(rc).c_str());
        return false;
    }
    audioStream_ = avformat_new_stream(out_, nullptr);
    if (!audioStream_) return false;
    avcodec_parameters_from_context(audioStream_->codecpar, audio_);
    audioStream_->time_base = audio_->time_base;
    return true;
}

// Sends one frame and then drains the codec until it asks for more input, so the next send is not
// turned away for waiting output. A null frame starts the flush, and draining then runs to end of
// stream. Having no packet yet is normal, as codecs hold frames back.
bool Encoder::Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "encoder: %s refused a frame: %s", codec->codec->name, AvError(rc).c_str());
        return false;
    }
    for (;;) {
        rc = avcodec_receive_packet(codec, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            LogLine(AV_LOG_ERROR, "encoder: %s failed: %s", codec->codec->name, AvError(rc).c_str());
            return false;
        }
        // The muxer may pick a finer stream time base when it writes the header. With a codec base
        // of 1/30 and a stream base of 1/15360, timestamp 1 becomes 512.
        av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        // Takes over the packet's reference and leaves packet_ blank for the next receive. It also
        // orders audio and video packets by time, so the two streams may be sent unevenly.
        rc = av_interleaved_write_frame(out_, packet_);
        if (rc < 0) {
            LogLine(AV_LOG_ERROR, "encoder: writing \"%s\" failed: %s", tempPath_.c_str(), AvError(rc).c_str());
            return false;
        }
    }
}

// Encodes the whole codec frames in audioPending_ and keeps the rest for the next call, or sends
// the rest too when `final` is set. In stereo with a frame size of 1024, 3000 pending values are
// 1500 sample frames: 1024 are sent, and the other 476 wait.
bool Encoder::EncodeAudio(bool final) {
    if (!audio_) return true;
    const size_t ch = size_t(channels_);
    const int frameSize = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    const bool smallLast = audio_->codec->capabilities &
                           (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    size_t used = 0;
    for (;;) {
        // `used` counts single values, not sample frames. The division drops an incomplete sample
        // frame at the end, so channels never shift.
        const size_t frames = (audioPending_.size() - used) / ch;
        if (frames == 0 || (frames < size_t(frameSize) && !final)) break;
        const int n = int(std::min(frames, size_t(frameSize)));
        // The codec may still hold the last buffer, so each piece gets a fresh one.
        av_frame_unref(samples_);
        samples_->format = audio_->sample_fmt;
        samples_->sample_rate = audio_->sample_rate;
        // A codec that cannot take a short last frame gets a full one: 476 remaining sample frames
        // are followed by 548 of silence.
        samples_->nb_samples = smallLast ? n : frameSize;
        av_channel_layout_copy(&samples_->ch_layout, &audio_->ch_layout);
        if (av_frame_get_buffer(samples_, 0) < 0) return false;
        for (size_t c = 0; c < ch; ++c) {
            auto* plane = reinterpret_cast<float*>(samples_->extended_data[c]);
            const float* src = audioPending_.data() + used + c;
            // Splits the interleaved input into one plane per channel, starting at value c and
            // stepping by the channel count.
            for (int i = 0; i < n; ++i) plane[i] = src[size_t(i) * ch];
            std::fill(plane + n, plane + samples_->nb_samples, 0.0f);
        }
        samples_->pts = audioPts_;
        audioPts_ += n;
        used += size_t(n) * ch;
        if (!Send(audio_, audioStream_, samples_)) return false;
    }
    audioPending_.erase(audioPending_.begin(), audioPending_.begin() + std::ptrdiff_t(used));
    return true;
}

// Picture and sound are independent: null pixels without `repeat` add sound only. A frame number
// out of order or a repeat before any picture is refused without harm to the encoder, whereas a
// codec or write error sets failed_ and ends all further work.
bool Encoder::Frame(int64_t frame, const uint8_t* pixels, const float* audio, int count, bool repeat, bool planes) {
    if (failed_ || finished_) return false;
    if (repeat && !pixels && lastFrame_ < 0) {
        LogLine(AV_LOG_ERROR, "encoder: frame %lld repeats a picture before the first one",
                static_cast<long long>(frame));
        return false;
    }
    if (pixels || repeat) {
        // Numbers must rise but may skip: after frame 3, frame 5 is accepted and frame 3 simply
        // shows longer.
        if (frame <= lastFrame_) {
            LogLine(AV_LOG_ERROR, "encoder: frame %lld does not follow frame %lld", static_cast<long long>(frame),
                    static_cast<long long>(lastFrame_));
            return false;
        }
        // The codec may still be reading the last picture. This gives picture_ a buffer of its own
        // in that case, so that the new pixels do not overwrite queued ones.
        if (pixels && av_frame_make_writable(picture_) < 0) {
            failed_ = true;
            return false;
        }
        if (pixels && planes) {
            const int w = video_->width, h = video_->height;
            // The planes lie back to back without padding. At 1920x1080, U starts at byte
            // 2,073,600 and V at 2,592,000. bottomUp_ plays no part here: rows are copied in the
            // order given.
            const uint8_t* src[4] = {pixels, pixels + static_cast<ptrdiff_t>(w) * h,
                                     pixels + static_cast<ptrdiff_t>(w) * h + static_cast<ptrdiff_t>(w / 2) * (h / 2),
                                     nullptr};
            const int strides[4] = {w, w / 2, w / 2, 0};
            av_image_copy(picture_->data, picture_->linesize, src, strides, AV_PIX_FMT_YUV420P, w, h);
        } else if (pixels) {
            // Bottom-up rows are read from the last row up (the scaler takes a negative stride).
            const int stride = video_->width * inputBytes_;
            // For 1920x1080 RGBA the stride is 7680, so reading bottom-up starts 1079 * 7680 =
            // 8,286,720 bytes in.
            const uint8_t* first = bottomUp_ ? pixels + static_cast<ptrdiff_t>(video_->height - 1) * stride : pixels;
            const uint8_t* rows[4] = {first, nullptr, nullptr, nullptr};
            const int strides[4] = {bottomUp_ ? -stride : stride, 0, 0, 0};
            sws_scale(sws_, rows, strides, 0, video_->height, picture_->data, picture_->linesize);
        }
        // A repeat sends the converted picture again: the codec holds its own reference to it.
        picture_->pts = frame;
        lastFrame_ = frame;
        if (!Send(video_, videoStream_, picture_)) {
            failed_ = true;
            return false;
        }
    }
    if (audio && count > 0 && audio_) {
        // `count` is in single values over all channels, not in sample frames.
        audioPending_.insert(audioPending_.end(), audio, audio + count);
        if (!EncodeAudio(false)) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

// Works once: a second call returns false. The codecs must be flushed before the trailer, and the
// file closed before the rename. After an earlier failure the encoding steps are skipped and only
// the clean-up runs.
bool Encoder::Close() {
    if (finished_) return false;
    bool ok = !failed_ && headerWritten_;
    if (ok && audio_) ok = EncodeAudio(true) && Send(audio_, audioStream_, nullptr);
    if (ok) ok = Send(video_, videoStream_, nullptr);
    if (ok) {
        const int rc = av_write_trailer(out_);
        if (rc < 0) {
            LogLine(AV_LOG_ERROR, "encoder: finishing \"%s\" failed: %s", tempPath_.c_str(), AvError(rc).c_str());
            ok = false;
        }
    }
    // Closing writes out the last buffered bytes, so a full disk can still show up here and must
    // keep the file from being renamed.
    if (out_ && out_->pb && avio_closep(&out_->pb) < 0) ok = false;
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(tempPath_, finalPath_, ec);
        if (ec) {
            LogLine(AV_LOG_ERROR, "encoder: cannot move \"%s\" to \"%s\": %s", tempPath_.c_str(), finalPath_.c_str(),
                    ec.message().c_str());
            ok = false;
        }
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(tempPath_, ec);
    }
    Release();
    finished_ = true;
    return ok;
}

void Encoder::Abort() {
    if (finished_) return;
    if (out_ && out_->pb) avio_closep(&out_->pb);
    if (!tempPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(tempPath_, ec);
    }
    Release();
    finished_ = true;
}

// Frees the FFmpeg objects but leaves the file on disk to the caller. The freed pointers are reset
// to null, so a second run, such as from the destructor after a failed Open, finds nothing to
// free.
void Encoder::Release() {
    if (out_) {
        if (out_->pb) avio_closep(&out_->pb);
        avformat_free_context(out_);
        out_ = nullptr;
    }
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    sws_freeContext(sws_);
    sws_ = nullptr;
    av_frame_free(&picture_);
    av_frame_free(&samples_);
    av_packet_free(&packet_);
    audioPending_.clear();
}

} // namespace Quorvel::Native

struct qv_enc {
    Quorvel::Native::Encoder encoder;
};

extern "C" qv_enc* qv_enc_open(const qv_enc_params* params) {
    if (!params) return nullptr;
    auto* e = new qv_enc;
    if (!e->encoder.Open(*params)) {
        delete e;
        return nullptr;
    }
    return e;
}

extern "C" int qv_enc_frame(qv_enc* e, int64_t frame, const uint8_t* pixels, const float* audio, int count) {
    return e && e->encoder.Frame(frame, pixels, audio, count) ? 1 : 0;
}

extern "C" int qv_enc_frame_planes(qv_enc* e, int64_t frame, const uint8_t* planes, const float* audio, int count) {
    // Null planes are refused here because Frame would take them as a sound-only call and report
    // success.
    return e && planes && e->encoder.Frame(frame, planes, audio, count, false, true) ? 1 : 0;
}

extern "C" int qv_enc_repeat(qv_enc* e, int64_t frame, const float* audio, int count) {
    return e && e->encoder.Frame(frame, nullptr, audio, count, true) ? 1 : 0;
}

// The handle is freed whether or not finishing worked, so it must not be used or aborted
// afterwards; 0 means no finished file was put in place.
extern "C" int qv_enc_close(qv_enc* e) {
    if (!e) return 0;
    const bool ok = e->encoder.Close();
    delete e;
    return ok ? 1 : 0;
}

extern "C" void qv_enc_abort(qv_enc* e) {
    if (!e) return;
    e->encoder.Abort();
    delete e;
}

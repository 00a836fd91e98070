#include "media/native/StreamDecoder.h"

namespace Quorvel::Native {

StreamDecoder::~StreamDecoder() {
    avcodec_free_context(&codec_);
    av_packet_free(&packet_);
}

bool StreamDecoder::Open(const InputFile& input, AVMediaType type, const char* path, const char* what, bool threaded) {
    fmt_ = input.Get();
    what_ = what;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(fmt_, type, -1, -1, &codec, 0);
    if (type == AVMEDIA_TYPE_VIDEO && stream_ >= 0 &&
        (fmt_->streams[stream_]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        stream_ = -1;
    if (stream_ < 0 || !codec) {
        LogLine(AV_LOG_ERROR, "%s: \"%s\" has no decodable %s stream", what, path, av_get_media_type_string(type));
        return false;
    }
    const AVStream* st = fmt_->streams[stream_];
    codec_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    if (!codec_ || !packet_) {
        LogLine(AV_LOG_ERROR, "%s: out of memory", what);
        return false;
    }
    int rc = avcodec_parameters_to_context(codec_, st->codecpar);
    if (rc >= 0) {
        if (threaded) {
            codec_->thread_count = 0;
            codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        }
        codec_->pkt_timebase = st->time_base;
        rc = avcodec_open2(codec_, codec, nullptr);
    }
    if (rc < 0) {
        LogLine(AV_LOG_ERROR, "%s: cannot open the %s decoder for \"%s\": %s", what, codec->name, path,
                AvError(rc).c_str());
        return false;
    }
    return true;
}

int StreamDecoder::Decode(AVFrame* out) {
    for (;;) {
        int rc = avcodec_receive_frame(codec_, out);
        if (rc == 0) return 1;
        if (rc == AVERROR_EOF) return 0;
        if (rc != AVERROR(EAGAIN)) {
            LogLine(AV_LOG_ERROR, "%s: decoding failed: %s", what_, AvError(rc).c_str());
            return rc;
        }
        if (demuxDone_) return 0;
        rc = av_read_frame(fmt_, packet_);
        if (rc < 0) {
            if (rc != AVERROR_EOF) LogLine(AV_LOG_WARNING, "%s: reading stopped early: %s", what_, AvError(rc).c_str());
            demuxDone_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            rc = avcodec_send_packet(codec_, packet_);
            if (rc < 0 && rc != AVERROR(EAGAIN))
                LogLine(AV_LOG_WARNING, "%s: skipped a damaged packet: %s", what_, AvError(rc).c_str());
        }
        av_packet_unref(packet_);
    }
}

void StreamDecoder::Restart() {
    avcodec_flush_buffers(codec_);
    demuxDone_ = false;
}

double StreamDuration(const AVFormatContext* fmt, const AVStream* stream) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) return stream->duration * av_q2d(stream->time_base);
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) return fmt->duration / double(AV_TIME_BASE);
    return 0.0;
}

} // namespace Quorvel::Native

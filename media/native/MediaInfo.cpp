// qv_media_info: a one-line description of a media file for the asset's info text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "media/native/NativeCommon.h"
#include "media/native/QVNative.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

extern "C" int qv_media_info(const char* path, char* buffer, int size) {
    using namespace Quorvel::Native;
    if (buffer && size > 0) buffer[0] = '\0';
    InputFile input;
    if (!input.Open(path, "media info")) return 0;
    AVFormatContext* fmt = input.Get();
    std::string text = "Format: ";
    text += fmt->iformat && fmt->iformat->name ? fmt->iformat->name : "unknown";
    char part[256];
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
        std::snprintf(part, sizeof part, "|Duration: %.3f", fmt->duration / double(AV_TIME_BASE));
        text += part;
    }
    if (fmt->bit_rate > 0) {
        std::snprintf(part, sizeof part, "|Bitrate: %lld kb/s", static_cast<long long>(fmt->bit_rate / 1000));
        text += part;
    }
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        const AVCodecParameters* par = st->codecpar;
        const char* codec = avcodec_get_name(par->codec_id);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            const AVRational rate = av_guess_frame_rate(fmt, const_cast<AVStream*>(st), nullptr);
            std::snprintf(part, sizeof part, "|Video: %s %d*%d %.3f fps", codec, par->width, par->height,
                          rate.den > 0 ? av_q2d(rate) : 0.0);
            text += part;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            std::snprintf(part, sizeof part, "|Audio: %s %d Hz %d ch", codec, par->sample_rate,
                          par->ch_layout.nb_channels);
            text += part;
        }
    }
    if (buffer && size > 0) {
        const size_t n = std::min(text.size(), size_t(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(text.size());
}

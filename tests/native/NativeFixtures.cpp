/*
 * Supplies what the native tests share: scratch folders, shell commands, sample media and a
 * capture of the native log. DrawFrameIndex paints a frame's number as a row of black and white
 * cells and FrameIndex reads it back after compression and scaling, so the two must agree on cell
 * size and bit count. CodedClip pipes such frames into ffmpeg and keeps the result for later test
 * processes. PNG files and rotated copies are made with FFmpeg's libraries directly, WAV files by
 * hand.
 */
#include "NativeFixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "media/native/QVNative.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

namespace QvTest {
namespace {

constexpr int kBits = 9;      // indices up to 511
constexpr int kCellSize = 96; // cells large enough to survive any compression

} // namespace

// The folder is emptied on each call, so leftovers of an earlier run cannot make a test pass. Two
// tests running at once must not share a name, or one deletes the other's files.
fs::path TempDir(const std::string& name) {
    const char* base = std::getenv("QUORVEL_DATA_DIR");
    fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / "native" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

int Run(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer{};
    std::string text;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
    // The output is read to its end before pclose, which waits for the command; closing earlier
    // could break off one that is still writing. Only standard output is collected.
    const int status = pclose(pipe);
    if (output) *output = text;
    // -1 stands for a command that did not exit by itself, such as one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void DrawFrameIndex(uint8_t* rgb, int width, int height, int index) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rgb + (size_t(y) * width + x) * 3;
            const int cell = x / kCellSize;
            if (y < kCellSize && cell < kBits) {
                // The lowest bit is leftmost: index 5 gives white, black, white and then six black
                // cells. All nine need 864 pixels; a narrower picture loses the high bits.
                const uint8_t v = (index >> cell) & 1 ? 255 : 0;
                p[0] = p[1] = p[2] = v;
            } else {
                p[0] = kClipColour[0];
                p[1] = kClipColour[1];
                p[2] = kClipColour[2];
            }
        }
    }
}

int FrameIndex(const uint8_t* rgb, int width, int height) {
    // Kept in thousandths to stay in integers: a width of 640 gives 500, and so cells of 48
    // pixels.
    const int scale = width * 1000 / kClipWidth; // decoders may give a reduced size
    const int cell = kCellSize * scale / 1000;
    int index = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const int cx = bit * cell + cell / 2, cy = cell / 2;
        long sum = 0;
        int count = 0;
        // Only the middle half of the cell is averaged, because its edges blur into the
        // neighbours: for a 48-pixel cell, 24 x 24 pixels. The cell must be at least 4 pixels
        // wide, or nothing is counted. The cells are grey, so the green byte alone is enough.
        for (int y = cy - cell / 4; y < cy + cell / 4; ++y)
            for (int x = cx - cell / 4; x < cx + cell / 4; ++x, ++count) sum += rgb[(size_t(y) * width + x) * 3 + 1];
        if (sum / count > 128) index |= 1 << bit;
    }
    (void)height;
    return index;
}

namespace {

// The frames go in raw through ffmpeg's standard input, while it makes the tone itself. The output
// format is named outright, since the caller's file ends in .part and ffmpeg could not tell it
// from that.
bool MakeCodedClip(const fs::path& path) {
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s 1280x720 -r 30 -i - "
                                "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 "
                                "-filter_complex '[1:a]aformat=channel_layouts=stereo[a]' -map 0:v -map '[a]' "
                                "-vf scale=out_color_matrix=bt709:out_range=tv -c:v libx264 -preset veryfast -g 30 "
                                "-pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709 -c:a aac "
                                "-t 10 -f mp4 '" +
                                path.string() + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return false;
    std::vector<uint8_t> frame(size_t(kClipWidth) * kClipHeight * 3);
    for (int k = 0; k < kClipFrames; ++k) {
        DrawFrameIndex(frame.data(), kClipWidth, kClipHeight, k);
        fwrite(frame.data(), 1, frame.size(), pipe);
    }
    // Closing the pipe tells ffmpeg that the input has ended; it then finishes the file, and its
    // exit status decides the result.
    return pclose(pipe) == 0;
}

} // namespace

const fs::path& CodedClip() {
    // ctest runs every test in its own process: the clip is made once per machine and kept in a
    // shared cache (named by its recipe's version), written under a lock and moved into place whole.
    static const fs::path clip = [] {
        const fs::path cache = fs::temp_directory_path() / ("quorvel-native-fixtures-" + std::to_string(getuid()));
        const fs::path path = cache / "coded-v1.mp4";
        std::error_code ec;
        fs::create_directories(cache, ec);
        const int lock = ::open((cache / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        // Looked up only once the lock is held: a process that waited finds the finished clip and
        // does not make it again. If the lock could not be opened, the process id in the partial
        // name still keeps two writers apart.
        if (!fs::exists(path)) {
            const fs::path partial = cache / ("coded-" + std::to_string(getpid()) + ".part");
            if (MakeCodedClip(partial)) fs::rename(partial, path, ec);
            // After a successful rename there is nothing left to remove; this clears away what a
            // failed encode wrote.
            fs::remove(partial, ec);
        }
        if (lock >= 0) ::close(lock);
        // The path is returned even if making the clip failed, so a caller may find no file there.
        return path;
    }();
    return clip;
}

bool RemuxWithRotation(const fs::path& source, const fs::path& target, int clockwiseDegrees) {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, source.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(in, nullptr);
    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, "mp4", target.c_str());
    bool ok = out != nullptr;
    for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
        AVStream* st = avformat_new_stream(out, nullptr);
        avcodec_parameters_copy(st->codecpar, in->streams[i]->codecpar);
        // The source's tag may not be valid in MP4; zero lets the muxer choose its own.
        st->codecpar->codec_tag = 0;
        st->time_base = in->streams[i]->time_base;
        if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            av_display_rotation_set(matrix, clockwiseDegrees); // FFmpeg: clockwise in, counter-clockwise out of _get
        }
    }
    ok = ok && avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && av_read_frame(in, packet) >= 0) {
        // Writing the header may change the time base asked for above, so times are converted to
        // the one the output stream has now.
        av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                             out->streams[packet->stream_index]->time_base);
        packet->pos = -1;
        ok = av_interleaved_write_frame(out, packet) >= 0;
        av_packet_unref(packet);
    }
    // The trailer holds the index without which an MP4 cannot be played, so a failure here counts
    // as a failed copy.
    if (ok) ok = av_write_trailer(out) >= 0;
    av_packet_free(&packet);
    if (out) {
        // Freeing the context does not close the file, so that comes first.
        avio_closep(&out->pb);
        avformat_free_context(out);
    }
    avformat_close_input(&in);
    return ok;
}

// Samples are interleaved 16-bit values. The header fields are written in the machine's own byte
// order, which must be little-endian as WAV requires.
void WriteWav(const fs::path& path, int rate, int channels, const std::vector<int16_t>& samples) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    // 36 is what follows this field before the samples: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data chunk's head.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

bool WritePng(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgba) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_RGBA;
    // A still has no timing, but FFmpeg refuses to open a video encoder without a time base.
    ctx->time_base = AVRational{1, 1};
    bool ok = avcodec_open2(ctx, codec, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    // Copied row by row, because FFmpeg may pad each row of the frame beyond width * 4 bytes.
    for (int y = 0; ok && y < height; ++y)
        std::copy_n(&rgba[size_t(y) * width * 4], width * 4, frame->data[0] + y * frame->linesize[0]);
    AVPacket* packet = av_packet_alloc();
    ok = ok && avcodec_send_frame(ctx, frame) >= 0 && avcodec_receive_packet(ctx, packet) >= 0;
    if (ok) {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(packet->data), packet->size);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return ok;
}

// Each [STREAM] line starts a new map, and the key=value lines after it fill that map. A line is
// split at its first equals sign, so a value may contain more. If ffprobe fails, its message is
// dropped and the list is usually empty.
std::vector<std::map<std::string, std::string>> ProbeStreams(const fs::path& path) {
    std::string text;
    Run("ffprobe -v error -show_streams '" + path.string() + "' 2>/dev/null", &text);
    std::vector<std::map<std::string, std::string>> streams;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "[STREAM]") streams.emplace_back();
        else if (!streams.empty() && line.find('=') != std::string::npos)
            streams.back()[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return streams;
}

LogCapture::LogCapture() { qv_log_init(QV_LOG_WARNING, &LogCapture::Callback, this); }

// Removal does not say whose callback goes, so captures should not overlap. It runs before the
// members are destroyed, so no later line is sent to a dead object.
LogCapture::~LogCapture() { qv_log_init(QV_LOG_ERROR, nullptr, nullptr); }

void LogCapture::Callback(int, const char* line, void* user) {
    auto* self = static_cast<LogCapture*>(user);
    // FFmpeg may log from its worker threads while the test reads the lines.
    std::lock_guard lock(self->mutex_);
    self->lines_.emplace_back(line);
}

bool LogCapture::Contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    // Lines are searched one at a time, so text that spans two of them is not found.
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::string LogCapture::All() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
}

} // namespace QvTest

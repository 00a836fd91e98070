#pragma once
// Media fixtures made on the fly for the native library tests, and a log capture.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace QvTest {

namespace fs = std::filesystem;

// A fresh folder under the test process's temporary data folder.
fs::path TempDir(const std::string& name);

// Runs a shell command; returns its exit status and fills `output` with its stdout.
int Run(const std::string& command, std::string* output = nullptr);

// The 10 s, 1280x720, 30 fps H.264 clip (with a 440 Hz stereo AAC track at 48 kHz) whose frame k
// carries k as a row of black and white cells (see FrameIndex). Made once per process.
const fs::path& CodedClip();
constexpr int kClipWidth = 1280;
constexpr int kClipHeight = 720;
constexpr int kClipFrames = 300;

// Draws the cells of `index` into an RGB24 picture; the rest is kClipColour.
void DrawFrameIndex(uint8_t* rgb, int width, int height, int index);
// Reads the index drawn by DrawFrameIndex back from a decoded picture.
int FrameIndex(const uint8_t* rgb, int width, int height);
// The colour below the cells.
constexpr uint8_t kClipColour[3] = {200, 60, 30};

// Copies `source` to `target` with a display matrix rotating it clockwise by `degrees`.
bool RemuxWithRotation(const fs::path& source, const fs::path& target, int clockwiseDegrees);

// A 16-bit PCM WAV file; `samples` interleaved, `channels` per frame.
void WriteWav(const fs::path& path, int rate, int channels, const std::vector<int16_t>& samples);
// An RGBA PNG file written with libavcodec's PNG encoder.
bool WritePng(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgba);

// ffprobe's view of every stream of a file: one key/value map per stream.
std::vector<std::map<std::string, std::string>> ProbeStreams(const fs::path& path);

// Collects the library's log lines while it lives (the callback is process-wide).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool Contains(const std::string& text) const;
    std::string All() const;

private:
    static void Callback(int level, const char* line, void* user);
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace QvTest

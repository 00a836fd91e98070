#pragma once
// Reads a video's template code one video frame at a time, so a screen can step it once per
// engine frame and show how far it got: first the search at the video's end for any code frame
// (the last ten frames, then the last 2 s, the 2 s before those and the 2 s before those), then,
// from where code frame 0 can lie at the earliest, every frame to the end, collecting each code
// frame's reads. A frame is asked of the video decoder (which decodes on its own task) and read
// once it has arrived.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mini/TPCoder.h"
#include "mini/TPReader.h"

namespace Quorvel::Native {
class QVAssetVideo;
}

namespace Quorvel::MINI {

class TPScan {
public:
    enum class EPhase { Search, Collect, Done, NoCode };

    TPScan();
    ~TPScan();
    TPScan(const TPScan&) = delete;
    TPScan& operator=(const TPScan&) = delete;

    // Opens the video and starts the search; false (the reason in `error`) when it cannot be read.
    // `inOrder` decodes on the caller's thread, so every Fetch arrives at once.
    bool Open(const std::string& videoPath, std::string* error, bool inOrder = false);
    // Frees the decoder; the reads collected stay for Finish.
    void Close();
    // Asks for the next frame to read; true once it has arrived.
    bool Fetch();
    // Reads the arrived frame and moves on: the phase after it.
    EPhase Read();
    EPhase Phase() const { return phase_; }
    // How far the phase is: the share of the current search window examined, or of the code
    // frames collected; 0 to 1.
    float Progress() const;
    // The project the collected code frames hold (TPReader::Assemble).
    TPReader::Result Finish() const { return TPReader::Assemble(collected_); }

private:
    bool nextWindow();
    void moveOn(); // the search's next frame, or its next window

    std::unique_ptr<Native::QVAssetVideo> video_;
    TPCoder coder_;
    double fps_ = 0.0;
    std::vector<std::pair<std::int64_t, std::int64_t>> windows_;
    std::size_t window_ = 0;
    std::int64_t from_ = 0, to_ = 0, cur_ = 0;
    double lastTime_ = -1.0; // the last time asked of the decoder
    bool requested_ = false;
    EPhase phase_ = EPhase::NoCode;
    TPReader::Collected collected_;
    int frames_ = 0; // code frames of the payload, from the first read's header
};

} // namespace Quorvel::MINI

/*
 * Steps through a video in two passes, with Fetch asking for frame `cur_` and Read consuming it
 * once it has arrived. The search walks windows near the end until a frame decodes; the number
 * read there tells how far back collection must start. Collection then runs forward until the
 * video gives no later frame, and Finish assembles the reads. `phase_` gates both calls, so in
 * Done or NoCode they change nothing.
 */
#include "mini/TPScan.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "media/QVAssetVideo.h"
#include "mini/TPFormat.h"

namespace Quorvel::MINI {

TPScan::TPScan() = default;

TPScan::~TPScan() { Close(); }

bool TPScan::Open(const std::string& videoPath, std::string* error, bool inOrder) {
    Close();
    collected_.clear();
    frames_ = 0;
    phase_ = EPhase::NoCode;
    video_ = std::make_unique<Native::QVAssetVideo>(1.0f);
    video_->FetchAhead = inOrder;
    // The negated comparison refuses a NaN rate too.
    if (!video_->Init(videoPath) || !(video_->FPS > 0.0f) || video_->Width <= 0 || video_->Height <= 0) {
        if (error) *error = "can't open the video " + videoPath;
        Close();
        return false;
    }
    coder_.InitDecoder(video_->Width, video_->Height);
    fps_ = video_->FPS;
    const auto total = static_cast<std::int64_t>(std::floor(static_cast<double>(video_->Duration) * fps_));
    auto back = [&](double seconds) {
        return std::max<std::int64_t>(0, total - static_cast<std::int64_t>(seconds * fps_));
    };
    // At 30 fps and 300 frames these are 290-300, 240-300, 180-240 and 120-180, ends excluded. In
    // a short video the early ones shrink to 0-0, which nextWindow skips.
    windows_ = {{std::max<std::int64_t>(0, total - 10), total},
                {back(2.0), total},
                {back(4.0), back(2.0)},
                {back(6.0), back(4.0)}};
    window_ = 0;
    lastTime_ = -1.0;
    requested_ = false;
    phase_ = EPhase::Search;
    if (!nextWindow()) phase_ = EPhase::NoCode;
    return true;
}

void TPScan::Close() {
    if (!video_) return;
    video_->Dispose();
    video_.reset();
}

// The next window that holds a frame, from `window_` on.
bool TPScan::nextWindow() {
    for (; window_ < windows_.size(); ++window_) {
        std::tie(from_, to_) = windows_[window_];
        if (from_ < to_) {
            cur_ = from_;
            ++window_;
            return true;
        }
    }
    return false;
}

bool TPScan::Fetch() {
    if (!video_ || (phase_ != EPhase::Search && phase_ != EPhase::Collect)) return true;
    // Repeated calls only poll: one request stays open until Read clears it.
    if (!requested_) {
        const double t = static_cast<double>(cur_) / fps_;
        // Forward targets decode on from the current frame; only a jump back seeks.
        video_->SeekTo(t, t < lastTime_);
        lastTime_ = t;
        requested_ = true;
    }
    return !video_->IsLoading();
}

void TPScan::moveOn() {
    if (++cur_ < to_) return;
    if (!nextWindow()) phase_ = EPhase::NoCode;
}

TPScan::EPhase TPScan::Read() {
    if (!video_ || (phase_ != EPhase::Search && phase_ != EPhase::Collect) || !Fetch()) return phase_;
    requested_ = false;
    const std::uint8_t* px = video_->dataPtr();
    const double time = video_->CurFrameTime();
    // A seek past the last frame gives the last frame again: the video has no frame `cur_`.
    const std::int64_t index = px && time >= 0.0 ? std::llround(time * fps_) : -1;
    if (phase_ == EPhase::Collect) {
        // No frame at or after the one asked for means the video has ended.
        if (index < cur_) {
            phase_ = EPhase::Done;
            Close();
            return phase_;
        }
        // The frame that arrived may lie after the one asked for; counting on from it avoids
        // reading it twice.
        cur_ = index;
        for (auto& r : coder_.Decode(px, 3)) {
            // Only Progress uses this count; Assemble weighs the totals of all reads itself.
            if (frames_ == 0) frames_ = TPFormat::FrameCount(r.TotalSize);
            collected_[r.Index].push_back(std::move(r));
        }
        ++cur_;
        return phase_;
    }
    if (index < cur_) {
        moveOn();
        return phase_;
    }
    cur_ = index;
    auto reads = coder_.Decode(px, 3);
    if (reads.empty()) {
        moveOn();
        return phase_;
    }
    // Frame 0 of the code lies at most 2k frames before frame k (every frame doubled).
    const int k = reads.front().Index;
    coder_.InitDecoder(video_->Width, video_->Height);
    // Code frame 20 met at index 290 starts collection at 290 - 40 - 2 = 248. The read itself is
    // not kept, since collection passes this index again.
    cur_ = std::max<std::int64_t>(0, index - 2 * static_cast<std::int64_t>(k) - 2);
    phase_ = EPhase::Collect;
    return phase_;
}

float TPScan::Progress() const {
    if (phase_ == EPhase::Search)
        return to_ > from_ ? std::clamp(static_cast<float>(cur_ - from_) / static_cast<float>(to_ - from_), 0.0f, 1.0f)
                           : 0.0f;
    if (phase_ == EPhase::Done) return 1.0f;
    if (phase_ != EPhase::Collect || frames_ <= 0) return 0.0f;
    int have = 0;
    // Counts distinct frame numbers, not reads: with 3 frames, having 0 and 2 gives 0.67 however
    // often each was read.
    for (int k = 0; k < frames_; ++k) have += collected_.count(k) ? 1 : 0;
    return std::clamp(static_cast<float>(have) / static_cast<float>(frames_), 0.0f, 1.0f);
}

} // namespace Quorvel::MINI

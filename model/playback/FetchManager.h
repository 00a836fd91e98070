#pragma once
// The editor's preview (OpenProject FetchMgr). Requests to show one frame of the current layer, or to
// play from its current time, become frame requests that are advanced once per engine frame as
// far as loading allows. Every finished picture stays in the frame cache (and its slot of the
// frame-cache file) so that revisiting a frame costs nothing; playback runs against a real-time
// clock, shows cached pictures, skips ahead when rendering lags and starts the audio once the
// first frames are ready. One status character per frame feeds the time bar's marks.
//
// Main thread only, except IsPlaying, which the audio thread may read.
//
// States: "_None" (idle), "_SeekImmediately", "_SeekingCheck" (play head dragged),
// "_WaitAudio" and "_Play" (playback).
#include "core/StateProcess.h"
#include "model/params/Color.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Logic {

class Frame;
class Node;

class FetchManager {
public:
    static constexpr int MAX_PROCESS_COUNT = 2;

    enum class EFrameStatus : int { None = 0, Pending = 1, Fetched = 2 };

    FetchManager();
    ~FetchManager();
    FetchManager(const FetchManager&) = delete;
    FetchManager& operator=(const FetchManager&) = delete;

    // The engine frame's work: advance the queued requests, then step the state machine.
    void Update();

    // ---- layer ----
    std::shared_ptr<Node> CurNode() const { return curNode_; }
    // Remembers the selection; fetches the root instead in the "_all_nodes" preview mode.
    void SetCurNode(std::shared_ptr<Node> node);
    std::shared_ptr<Node> CurSelectedNode() const { return curSelectedNode_; }
    void SetNode(std::shared_ptr<Node> node);

    // ---- preview ----
    void Clear();
    void Play();
    void StopPlaying(bool reseek);
    bool IsPlaying() const { return isPlaying_.load(std::memory_order_acquire); }
    void DoSeek(const std::shared_ptr<Node>& node, bool dragging, bool stopPlaying);
    void DoSeekImmediately(const std::shared_ptr<Node>& node);
    // Fetches again the frame under the play head of the layer the preview shows (`fallback` when
    // that one is no longer in the project): the viewer follows a change that was no value edit's
    // redraw (an edit's end, a selection, a layer's view arriving). Not while playing.
    void ShowCurrentFrame(const std::shared_ptr<Node>& fallback);
    void BeginSeek(const std::shared_ptr<Node>& node);
    void EndSeek();

    int GetCurFrame(const std::shared_ptr<Node>& node);
    int GetTotalFrame(const std::shared_ptr<Node>& node) const;
    std::shared_ptr<Frame> GetFrame(int index) const;
    bool AddToProcessQueue(const std::shared_ptr<Frame>& frame, bool force);
    void ClearPendingProcessQueue();

    // ---- status strip ----
    std::vector<char> StatusData;
    void SetStatus(int index, EFrameStatus status);
    Data::Color GetStatus(int rindex, float scale) const;
    void RefreshStatusData(const std::shared_ptr<Node>& node);
    std::string StatusString() const { return std::string(StatusData.begin(), StatusData.end()); }

    // ---- state, for the time bar, the audio player and tests ----
    const std::string& State() const { return state_.CurrentState(); }
    const std::vector<std::shared_ptr<Frame>>& Cache() const { return stack_; }
    const std::vector<std::shared_ptr<Frame>>& ProcessQueue() const { return processQueue_; }
    // Frames queued and not finished that can go on now: without the output's target (a project
    // still opening, its notice not yet answered) none can start, and hurrying the frame loop for
    // them would only spin it and starve the window of its events.
    bool MakingFrames() const;
    const std::vector<std::shared_ptr<Frame>>& PendingQueue() const { return pendingQueue_; }
    const std::shared_ptr<Frame>& FrameNow() const { return frameNow_; }
    const std::shared_ptr<Frame>& FrameRefetch() const { return frameRefetch_; }
    int CurPlayFrame() const { return curPlayFrame_; }
    // The clock time at which the frame last shown was due.
    float LastPlayTime() const { return lastPlayTime_; }
    // While the play clock runs: the clock time after which the next frame is shown, once it is
    // ready; negative otherwise. A frame loop that waits between frames wakes for it.
    float NextPlayTime() const { return nextPlayTime_; }
    // One more each time playback steps to the next frame (shown, or an audio layer's step).
    std::uint64_t PlayedSteps() const { return playedSteps_; }
    float StartPlayTime() const { return startPlayTime_; }

    // The real-time clock playback runs against (seconds on any fixed origin); by default the
    // engine's real time since start-up. Null restores it.
    void SetClock(std::function<double()> clock);
    float Now() const;

    // When set, playback never skips frames.
    bool isiPadPro_ = false;

private:
    std::string StepNone(StateProcess& sp);
    std::string StepSeekImmediately(StateProcess& sp);
    std::string StepSeekingCheck(StateProcess& sp);
    std::string StepWaitAudio(StateProcess& sp);
    std::string StepPlay(StateProcess& sp);

    void ResetState(const std::string& state);
    void PublishState();
    void Advance(size_t i);
    void AddToCache(const std::shared_ptr<Frame>& frame);
    void MoveToCacheEnd(const std::shared_ptr<Frame>& frame);
    // Shows a finished request's picture in the viewport; false when it has none.
    bool Show(const std::shared_ptr<Frame>& frame);
    bool IsAudioLayer(const Node* node) const;
    static bool Contains(const std::vector<std::shared_ptr<Frame>>& list, const Frame* frame);

    StateProcess state_{false};
    std::vector<std::shared_ptr<Frame>> stack_;
    std::shared_ptr<Node> curNode_;
    std::shared_ptr<Node> curSelectedNode_;
    std::vector<std::shared_ptr<Frame>> processQueue_;
    std::vector<std::shared_ptr<Frame>> pendingQueue_;
    std::shared_ptr<Frame> frameNow_;
    std::shared_ptr<Frame> playShown_;  // the played frame on screen (frameNow_ is the next one)
    std::shared_ptr<Frame> fullRedraw_; // a draft left on screen by playback, being drawn in full
    std::shared_ptr<Frame> frameRefetch_;
    std::shared_ptr<Frame> loadingNext_; // the played frame after the one shown, started loading
    float lastPlayTime_ = 0.0f;
    float nextPlayTime_ = -1.0f;
    std::uint64_t playedSteps_ = 0;
    int curPlayFrame_ = 0;
    float startPlayTime_ = 0.0f;
    std::shared_ptr<Frame> lastFrame_;

    // The request shown at the first step of the running "_SeekImmediately" (a step whose
    // transition the state machine ignores runs that first step again).
    Frame* seekShown_ = nullptr;
    // Counts cache clears, so a walk over the queues notices that a request's work cleared them.
    std::uint64_t clears_ = 0;
    std::atomic<bool> isPlaying_{false};
    std::function<double()> clock_;
};

} // namespace Quorvel::Logic

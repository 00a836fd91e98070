#include "model/playback/FetchManager.h"

#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "engine/app/Time.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/NData.h"
#include "model/playback/Frame.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/PlaybackServices.h"
#include "model/tracking/TrackingServices.h"
#include "model/playback/TexProxy.h"

#include <algorithm>
#include <utility>

namespace Quorvel::Logic {

namespace {
constexpr const char* kNone = "_None";
constexpr const char* kSeekImmediately = "_SeekImmediately";
constexpr const char* kSeekingCheck = "_SeekingCheck";
constexpr const char* kWaitAudio = "_WaitAudio";
constexpr const char* kPlay = "_Play";

PlaybackServices& S() { return PlaybackServices::Get(); }

void ForEachProp(const std::shared_ptr<Node>& node, void (Data::NData::*fn)()) {
    if (!node || !node->Props) return;
    for (const auto& p : *node->Props)
        if (p) (p.get()->*fn)();
}

std::shared_ptr<Node> ContextNode() {
    return OpenProject::Current().Context ? OpenProject::Current().Context->Node : nullptr;
}
} // namespace

FetchManager::FetchManager() {
    state_.RegisterState(kNone, [this](StateProcess& sp) { return StepNone(sp); });
    state_.RegisterState(kSeekImmediately, [this](StateProcess& sp) { return StepSeekImmediately(sp); });
    state_.RegisterState(kSeekingCheck, [this](StateProcess& sp) { return StepSeekingCheck(sp); });
    state_.RegisterState(kWaitAudio, [this](StateProcess& sp) { return StepWaitAudio(sp); });
    state_.RegisterState(kPlay, [this](StateProcess& sp) { return StepPlay(sp); });
    ResetState(kNone);
}

FetchManager::~FetchManager() {
    for (const auto& f : stack_)
        if (f) f->Destroy();
}

void FetchManager::SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

float FetchManager::Now() const { return static_cast<float>(clock_ ? clock_() : Engine::Time::RealtimeSinceStartup()); }

void FetchManager::ResetState(const std::string& state) {
    fullRedraw_.reset();
    nextPlayTime_ = -1.0f;
    state_.Reset(state);
    PublishState();
}

void FetchManager::PublishState() {
    const std::string& s = state_.CurrentState();
    isPlaying_.store(s == kPlay || s == kWaitAudio, std::memory_order_release);
}

bool FetchManager::IsAudioLayer(const Node* node) const { return node && node->IsAudioLayer(); }

bool FetchManager::Contains(const std::vector<std::shared_ptr<Frame>>& list, const Frame* frame) {
    return std::any_of(list.begin(), list.end(), [frame](const auto& f) { return f.get() == frame; });
}

// ---------------------------------------------------------------- layer

void FetchManager::SetCurNode(std::shared_ptr<Node> node) {
    curSelectedNode_ = node;
    curNode_ = ProjectConfig::Instance().PreviewRenderMode() == 1 && OpenProject::Current().Root
                   ? std::shared_ptr<Node>(OpenProject::Current().Root)
                   : node;
}

void FetchManager::SetNode(std::shared_ptr<Node> node) {
    Clear();
    RefreshStatusData(node);
    S().ShowPlayIndicator(false, 0.0f);
    SetCurNode(std::move(node));
}

// ---------------------------------------------------------------- per frame

bool FetchManager::MakingFrames() const {
    const auto& output = OpenProject::Current().Output;
    if (!output || !output->RT) return false;
    auto unfinished = [](const std::vector<std::shared_ptr<Frame>>& queue) {
        return std::any_of(queue.begin(), queue.end(),
                           [](const auto& f) { return f && f->State != Frame::EState::Finished; });
    };
    return unfinished(processQueue_) || unfinished(pendingQueue_);
}

void FetchManager::Update() {
    if (!OpenProject::Current().Root) {
        if (!processQueue_.empty()) {
            Engine::Log::Error("something wrong, fetch force to stop");
            Clear();
        }
        return;
    }
    if (processQueue_.empty()) {
        if (!pendingQueue_.empty()) {
            processQueue_ = std::move(pendingQueue_);
            pendingQueue_.clear();
            std::shared_ptr<Frame> last = processQueue_.back();
            last->Fetch();
        }
    } else {
        const std::uint64_t clears = clears_;
        for (size_t n = processQueue_.size(), i = n; i-- > 0;) {
            if (i >= processQueue_.size()) continue;
            Advance(i);
            if (clears_ != clears) break; // a request's failure emptied the queues
        }
    }
    if (frameRefetch_) {
        std::shared_ptr<Frame> refetch = frameRefetch_;
        refetch->Fetch();
        if (refetch->State == Frame::EState::Finished && frameRefetch_ == refetch) frameRefetch_.reset();
    }
    state_.Update();
    PublishState();
}

void FetchManager::Advance(size_t i) {
    std::shared_ptr<Frame> frame = processQueue_[i];
    const std::uint64_t clears = clears_;
    frame->Fetch();
    if (clears_ != clears || frame->State != Frame::EState::Finished) return;
    AddToCache(frame);
    if (frame == fullRedraw_) {
        fullRedraw_.reset();
        if (S().HasEditorView()) Show(frame);
    }
    auto it = std::find(processQueue_.begin(), processQueue_.end(), frame);
    if (it != processQueue_.end()) processQueue_.erase(it);
    if (pendingQueue_.empty()) return;
    processQueue_.insert(processQueue_.end(), pendingQueue_.begin(), pendingQueue_.end());
    pendingQueue_.clear();
    // The frames after the one just finished come first: playback needs them next.
    const int done = frame->Index;
    std::stable_partition(processQueue_.begin(), processQueue_.end(),
                          [done](const std::shared_ptr<Frame>& f) { return f->Index > done; });
}

void FetchManager::AddToCache(const std::shared_ptr<Frame>& frame) {
    if (!Contains(stack_, frame.get())) stack_.push_back(frame);
}

void FetchManager::MoveToCacheEnd(const std::shared_ptr<Frame>& frame) {
    auto it = std::find(stack_.begin(), stack_.end(), frame);
    if (it != stack_.end()) stack_.erase(it);
    stack_.push_back(frame);
}

bool FetchManager::AddToProcessQueue(const std::shared_ptr<Frame>& frame, bool force) {
    if (!frame) return false;
    const bool pending = Contains(pendingQueue_, frame.get());
    if (force) {
        if (pending) return false;
    } else if (pending || Contains(processQueue_, frame.get()) ||
               static_cast<int>(pendingQueue_.size()) >= MAX_PROCESS_COUNT ||
               static_cast<int>(processQueue_.size()) >= MAX_PROCESS_COUNT) {
        return false;
    }
    pendingQueue_.push_back(frame);
    return true;
}

void FetchManager::ClearPendingProcessQueue() {
    // Only requests not started yet leave the queue; a started one finishes its work.
    std::erase_if(processQueue_, [](const std::shared_ptr<Frame>& f) { return f->State == Frame::EState::Pending; });
}

std::shared_ptr<Frame> FetchManager::GetFrame(int index) const {
    for (const auto& f : stack_)
        if (f->Index == index) return f;
    return nullptr;
}

// ---------------------------------------------------------------- frame indices

int FetchManager::GetCurFrame(const std::shared_ptr<Node>& node) {
    if (ProjectConfig::Instance().PreviewRenderMode() == 1 && OpenProject::Current().Root) {
        const std::shared_ptr<Node>& selected = curSelectedNode_ ? curSelectedNode_ : node;
        if (selected && selected.get() != OpenProject::Current().Root.get())
            OpenProject::Current().Root->LocalTime = OpenProject::Current().Root->ToLocalTime(
                selected->LocalTime + selected->GetTimeLinePos());
        return OpenProject::Current().Root->GetCurFrame();
    }
    return node ? node->GetCurFrame() : 0;
}

int FetchManager::GetTotalFrame(const std::shared_ptr<Node>& node) const {
    if (!OpenProject::Current().Root) return 100;
    if (ProjectConfig::Instance().PreviewRenderMode() == 1) return OpenProject::Current().Root->GetTotalFrame();
    return node ? node->GetTotalFrame() : 0;
}

// ---------------------------------------------------------------- cache

void FetchManager::Clear() {
    if (!curNode_ || stack_.empty()) return;
    ++clears_;
    for (const auto& f : stack_) f->Destroy();
    stack_.clear();
    loadingNext_.reset();
    std::fill(StatusData.begin(), StatusData.end(), 'n');
    processQueue_.clear();
    pendingQueue_.clear();
    S().ClearAudioBuffer();
    S().RefreshStatusStrip();
    S().StopAudio();
    StopPlaying(false);
    ResetState(kNone);
    TexProxy::Reset();
}

// ---------------------------------------------------------------- seeking

void FetchManager::DoSeek(const std::shared_ptr<Node>& node, bool, bool stopPlaying) {
    if (!node || IsAudioLayer(node.get()) || TrackingServices::Get().IsTracking()) return;
    if (stopPlaying) StopPlaying(false);
    const int i = GetCurFrame(node);
    std::shared_ptr<Frame> frame = GetFrame(i);
    if (frame && frame->Draft && frame->State == Frame::EState::Finished) frame->State = Frame::EState::Pending;
    if (frame && frame->State != Frame::EState::Pending) return;
    if (frame) {
        MoveToCacheEnd(frame);
    } else {
        frame = std::make_shared<Frame>(i, this, true);
        stack_.push_back(frame);
    }
    pendingQueue_.clear();
    AddToProcessQueue(frame, false);
}

void FetchManager::DoSeekImmediately(const std::shared_ptr<Node>& node) {
    if (!node || IsAudioLayer(node.get())) return;
    if (TrackingServices::Get().IsTracking() || !OpenProject::Current().Root) return;
    StopPlaying(false);
    S().ShowPlayIndicator(false, 0.0f);
    SetCurNode(node);
    seekShown_ = nullptr;
    ResetState(kSeekImmediately);
}

void FetchManager::ShowCurrentFrame(const std::shared_ptr<Node>& fallback) {
    const auto& root = OpenProject::Current().Root;
    if (!root || IsPlaying()) return;
    auto inProject = [&root](const std::shared_ptr<Node>& n) {
        return n && (n == root || root->ContainsChild(n.get()));
    };
    std::shared_ptr<Node> shown = curSelectedNode_;
    if (!inProject(shown)) shown = fallback;
    if (!inProject(shown)) shown = root;
    DoSeekImmediately(shown);
}

void FetchManager::BeginSeek(const std::shared_ptr<Node>& node) {
    if (!node || IsAudioLayer(node.get()) || TrackingServices::Get().IsTracking()) return;
    S().ShowPlayIndicator(false, 0.0f);
    SetCurNode(node);
    ResetState(kSeekingCheck);
    lastFrame_.reset();
}

void FetchManager::EndSeek() {
    seekShown_ = nullptr;
    ResetState(kSeekImmediately);
}

bool FetchManager::Show(const std::shared_ptr<Frame>& frame) {
    if (!frame || !frame->TexBridge) return false;
    // While playing, a frame the output target still holds is shown from there: its parked copy
    // is not uploaded for every played frame.
    if (IsPlaying()) {
        if (auto output = frame->PictureInOutput()) {
            S().SetView(output);
            return true;
        }
    }
    auto tex = frame->TexBridge->Load();
    if (!tex) return false;
    S().SetView(tex);
    return true;
}

std::string FetchManager::StepNone(StateProcess&) { return kNone; }

std::string FetchManager::StepSeekImmediately(StateProcess& sp) {
    if (sp.OnStep(0)) {
        const int i = GetCurFrame(curNode_);
        std::shared_ptr<Frame> cached = GetFrame(i);
        if (cached && cached->State == Frame::EState::Finished && !cached->Draft) {
            if (seekShown_ == cached.get()) return kNone;
            if (cached->TexBridge && i == GetCurFrame(curNode_)) Show(cached);
            frameNow_ = cached;
            frameRefetch_ = cached->CloneForRefetch();
            seekShown_ = cached.get();
            return kNone;
        }
        if (cached) {
            frameNow_ = cached;
        } else {
            frameNow_ = std::make_shared<Frame>(i, this, true);
            stack_.push_back(frameNow_);
        }
        if (IsAudioLayer(curNode_.get())) return kNone;
        frameNow_->State = Frame::EState::Pending;
        pendingQueue_.clear();
        AddToProcessQueue(frameNow_, true);
    }
    if (!frameNow_ || frameNow_->State != Frame::EState::Finished) return kSeekImmediately;
    if (S().HasEditorView()) Show(frameNow_);
    return kNone;
}

std::string FetchManager::StepSeekingCheck(StateProcess&) {
    std::shared_ptr<Frame> frame = GetFrame(GetCurFrame(curNode_));
    if (frame && frame->State == Frame::EState::Finished && frame->TexBridge && frame != lastFrame_) {
        if (Show(frame)) lastFrame_ = frame;
    }
    return kSeekingCheck;
}

// ---------------------------------------------------------------- playback

void FetchManager::Play() {
    std::shared_ptr<Node> selected = ContextNode();
    ForEachProp(selected, &Data::NData::ResetForPlaying);
    S().ResetKeyFrames();
    startPlayTime_ = selected ? selected->CCurTime : 0.0f;
    pendingQueue_.clear();
    ResetState(kWaitAudio);
    if (TrackingServices::Get().IsTracking()) TrackingServices::Get().Stop();
}

std::string FetchManager::StepWaitAudio(StateProcess&) {
    if (!processQueue_.empty()) return kWaitAudio;
    if (curNode_) S().PlayAudio(*curNode_);
    ResetState(kPlay);
    return kPlay;
}

std::string FetchManager::StepPlay(StateProcess& sp) {
    if (sp.OnStep(0)) {
        pendingQueue_.clear();
        if (frameRefetch_) {
            auto node = frameRefetch_->GetNode();
            if (auto* video = dynamic_cast<NodeMediaVideo*>(node.get())) video->ShutDownFetching();
            frameRefetch_.reset();
        }
    }
    if (!sp.InStep(1)) {
        if (!processQueue_.empty()) return kPlay;
        curPlayFrame_ = GetCurFrame(curNode_);
        if (curPlayFrame_ >= GetTotalFrame(curNode_) - 1) curPlayFrame_ = 0; // at the end: from the start
        lastPlayTime_ = Now();
        frameNow_ = GetFrame(curPlayFrame_);
        if (!frameNow_) {
            frameNow_ = std::make_shared<Frame>(curPlayFrame_, this, true);
            stack_.push_back(frameNow_);
        }
        AddToProcessQueue(frameNow_, false);
        sp.OnStep(1);
        nextPlayTime_ = lastPlayTime_ + 1.0f / ProjectConfig::Instance().FPS();
        return kPlay;
    }

    const float fps = ProjectConfig::Instance().FPS();
    const float dt = 1.0f / fps;
    AddToProcessQueue(frameNow_, false);
    const float now = Now();
    const float e = now - lastPlayTime_;
    if (!frameNow_ || frameNow_->State != Frame::EState::Finished || !(e > dt)) return kPlay;

    lastPlayTime_ += dt;
    ++playedSteps_;
    const int total = GetTotalFrame(curNode_);
    if (std::shared_ptr<Node> layer = frameNow_->GetNode()) {
        const float local = static_cast<float>(frameNow_->Index) / fps;
        layer->ResetTimeData(local + layer->GetTimeLinePos());
        S().RefreshTool(layer->ToWorldTime(local, true));
        if (!IsAudioLayer(layer.get()) && Show(frameNow_)) playShown_ = frameNow_;
        S().ShowPlayIndicator(true,
                              total > 0 ? static_cast<float>(frameNow_->Index) / static_cast<float>(total) : 0.0f);
    }

    curPlayFrame_ += 1;
    if (curPlayFrame_ >= total) {
        // Stopped on the last frame: the play head, the time field and the picture all stay on
        // it, as after a pause there; the next play starts over from the first frame.
        curPlayFrame_ = 0;
        StopPlaying(true);
        return kNone;
    }

    std::shared_ptr<Frame> next = GetFrame(curPlayFrame_);
    if (!next) {
        next = std::make_shared<Frame>(curPlayFrame_, this, true);
        if (AddToProcessQueue(next, false)) stack_.push_back(next);
    } else if (next->State == Frame::EState::Finished) {
        const int n = Engine::SaturateToInt<int>(std::trunc(e / dt));
        if (n >= 3 && !isiPadPro_) {
            Engine::Log::Info("has lag, skip:" + std::to_string(n));
            const int target = curPlayFrame_ + n - 1;
            bool ready = target < total;
            for (int k = curPlayFrame_; ready && k < target; ++k) {
                auto f = GetFrame(k);
                ready = f && f->State == Frame::EState::Finished;
            }
            std::shared_ptr<Frame> jump = ready ? GetFrame(target) : nullptr;
            if (jump && jump->State == Frame::EState::Finished) {
                curPlayFrame_ = target;
                lastPlayTime_ += dt * static_cast<float>(n - 1);
                next = jump;
            }
        }
    }
    frameNow_ = next;
    nextPlayTime_ = lastPlayTime_ + dt;
    // The next frame's media start loading now, while the window shows this one; it is drawn
    // from the next engine frame on, as before.
    if (processQueue_.empty() && next->State == Frame::EState::Pending && Contains(pendingQueue_, next.get())) {
        processQueue_ = std::move(pendingQueue_);
        pendingQueue_.clear();
        next->StartLoading();
        loadingNext_ = next;
    }
    return kPlay;
}

void FetchManager::StopPlaying(bool reseek) {
    std::shared_ptr<Node> selected = ContextNode();
    ForEachProp(selected, &Data::NData::OnStopPlaying);
    if (!IsPlaying()) return;
    // The next frame, only started loading, is not drawn after the stop: a later request starts
    // it again.
    if (auto next = std::exchange(loadingNext_, nullptr); next && next->State == Frame::EState::Decoding) {
        next->State = Frame::EState::Pending;
        std::erase(processQueue_, next);
    }
    S().ShowPlayIndicator(false, 0.0f);
    S().StopAudio();
    ResetState(kNone);
    S().RefreshTool(-1.0f);
    // The draft playback stopped on is drawn again in full and shown, unless a seek or playback
    // comes first.
    if (auto shown = std::exchange(playShown_, nullptr); shown && shown->Draft) {
        shown->State = Frame::EState::Pending;
        AddToProcessQueue(shown, true);
        fullRedraw_ = std::move(shown);
    }
    if (!reseek || !frameNow_ || !selected) return;
    const float fps = ProjectConfig::Instance().FPS();
    const float local = static_cast<float>(frameNow_->Index) / fps;
    std::shared_ptr<Node> layer = frameNow_->GetNode();
    float p;
    if (layer && layer == selected) p = local / layer->GetTimeLineDuration();
    else p = selected->ToLocalTime(local) / selected->GetTimeLineDuration();
    S().SetIndicatorPos(p, false);
}

// ---------------------------------------------------------------- status strip

void FetchManager::RefreshStatusData(const std::shared_ptr<Node>& node) {
    const int count = GetTotalFrame(node) + 1;
    StatusData.assign(count >= 1 ? static_cast<size_t>(count) : 0u, 'n');
}

void FetchManager::SetStatus(int index, EFrameStatus status) {
    const char c = status == EFrameStatus::Pending ? 'p' : status == EFrameStatus::Fetched ? 'f' : 'n';
    const int n = static_cast<int>(StatusData.size());
    if (curNode_ && curNode_->TimeLine && curNode_->TimeLine->Trimed && n > 1) {
        const float duration = curNode_->GetTimeLineDuration();
        const float start = curNode_->GetTimeLineStart();
        const float end = curNode_->GetTimeLineEnd();
        float r = (static_cast<float>(index) / static_cast<float>(n - 1) * duration - start) / (end - start);
        r = std::clamp(r, 0.0f, 1.0f); // NaN (an empty window) stays NaN and saturates below
        index = Engine::SaturateToInt<int>(std::trunc(r * static_cast<float>(n - 1)));
    }
    if (index < 0 || index >= n) {
        Engine::Log::Warning("status data not refreshed?" + std::to_string(index) + ":" + std::to_string(n));
        return;
    }
    StatusData[static_cast<size_t>(index)] = c;
    S().RefreshStatusStrip();
}

Data::Color FetchManager::GetStatus(int rindex, float scale) const {
    const int n = static_cast<int>(StatusData.size());
    if (n == 0) return {0, 0, 0, 0};
    const int span = Engine::SaturateToInt<int>(std::trunc(scale)) - 1;
    const int from = std::clamp(rindex - span, 0, n - 1);
    const int to = std::clamp(rindex, 0, n - 1);
    for (int i = from; i <= to; ++i) {
        if (StatusData[static_cast<size_t>(i)] == 'p') return S().Palette(4);
        if (StatusData[static_cast<size_t>(i)] == 'f') return S().Palette(5);
    }
    return {0, 0, 0, 0};
}

} // namespace Quorvel::Logic

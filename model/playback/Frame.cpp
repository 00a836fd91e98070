/*
 * Carries one frame request from pending to finished by driving a layer's load, texture refresh,
 * interpolation and draw. Fetch is meant to be called repeatedly: each call resumes from State and
 * falls through as many stages as are ready, returning false where it has to wait. StartLoading is
 * the first stage on its own, so loading can begin ahead of the first Fetch. A finished draw lands
 * in the project's shared output target; a caching request also copies it into a TexProxy, while
 * the others can only find it there until something else writes to the target.
 */
#include "model/playback/Frame.h"

#include "model/ProjectConfig.h"
#include "engine/app/Time.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "model/playback/TexProxy.h"
#include "render/GlobalCamera.h"

namespace Quorvel::Logic {

// Only a caching request for a picture layer touches the status strip here, so a refetch clone
// leaves the frame's existing mark alone until it has drawn.
Frame::Frame(int index, FetchManager* owner, bool saveCache) : Index(index), owner_(owner), saveCache_(saveCache) {
    if (!owner_ || !saveCache_) return;
    auto node = GetNode();
    if (node && !node->IsAudioLayer()) owner_->SetStatus(index, FetchManager::EFrameStatus::Pending);
}

Frame::Frame(int index, std::shared_ptr<Node> node) : Index(index), node_(std::move(node)) {}

Frame::~Frame() = default;

std::shared_ptr<Node> Frame::GetNode() const { return owner_ ? owner_->CurNode() : node_; }

std::shared_ptr<Frame> Frame::CloneForRefetch() const {
    if (owner_) return std::make_shared<Frame>(Index, owner_, false);
    return std::make_shared<Frame>(Index, node_);
}

float Frame::Now() const { return owner_ ? owner_->Now() : static_cast<float>(Engine::Time::RealtimeSinceStartup()); }

bool Frame::Fetch() {
    std::shared_ptr<Node> node = GetNode();
    if (!node) return false;
    if (node->IsAudioLayer()) {
        // There is no picture to make, so the request ends at once, yet the result is false and
        // FinishedTime keeps its maximum.
        State = EState::Finished;
        return false;
    }
    if (!OpenProject::Current().Output || !OpenProject::Current().Output->RT) return false;

    // Layer time in seconds: index 45 at 30 FPS gives 1.5, which ToWorldTime then converts for
    // interpolation and drawing.
    const float t = static_cast<float>(Index) / ProjectConfig::Instance().FPS();
    const float w = node->ToWorldTime(t, true);

    if (State == EState::Pending) {
        StartLoading();
        // StartLoading leaves the state pending while the layer is still busy loading, so a later
        // call tries again.
        if (State == EState::Pending) return false;
    }
    if (State == EState::Decoding) {
        if (node->IsLoading()) return false;
        if (node->RefreshNativeTex(t)) node->OnFetched(w);
        else Engine::Log::Info("can't get texture, maybe in draining mode?");
        // Reached even when no texture was refreshed, so a failed refresh does not hold the
        // request in Decoding.
        State = EState::Interpolation;
    }
    if (State == EState::Interpolation) {
        if (!node->TimeInterpolation(w)) return false;
        State = EState::Rendering;
    }
    if (State == EState::Rendering) {
        // Draw does not report drafts itself; a pass counter that moved across the call reveals
        // one.
        const long long drafts = Renderer::GlobalCamera::DraftPasses();
        node->Draw(w, false);
        Draft = Renderer::GlobalCamera::DraftPasses() != drafts;
        if (saveCache_) {
            if (TexBridge) TexBridge->Release();
            TexBridge.reset();
            // The draw may have replaced the output target; read whatever is there now.
            std::shared_ptr<Engine::RenderTexture> output = OpenProject::Current().Output
                                                                ? OpenProject::Current().Output->RT
                                                                : nullptr;
            if (output) {
                auto proxy = std::make_shared<TexProxy>(output->Width(), output->Height());
                auto previous = Engine::RenderTexture::Active();
                Engine::RenderTexture::SetActive(output);
                const bool read = proxy->ReadPixels(0, 0, output->Width(), output->Height(), 0, 0);
                if (read) proxy->Apply();
                Engine::RenderTexture::SetActive(previous);
                // A frame that could not be read back or parked keeps no picture: it is never
                // shown from a slot that does not hold it.
                if (read && proxy->Save()) TexBridge = std::move(proxy);
            }
        }
        // The write count is taken after drawing and read-back, so any later write makes
        // PictureInOutput reject the target.
        if (const auto& output = OpenProject::Current().Output; output && output->RT) {
            drawnOutput_ = output->RT;
            drawnWrites_ = output->RT->Writes();
        }
        // A picture that failed to park is not marked cached (its failure cleared the cache).
        if (owner_ && (!saveCache_ || TexBridge)) owner_->SetStatus(Index, FetchManager::EFrameStatus::Fetched);
        State = EState::Finished;
        FinishedTime = Now();
        return true;
    }
    return State == EState::Finished;
}

void Frame::StartLoading() {
    std::shared_ptr<Node> node = GetNode();
    if (State != EState::Pending || !node || node->IsAudioLayer() || node->IsLoading()) return;
    if (!OpenProject::Current().Output || !OpenProject::Current().Output->RT) return;
    State = EState::Decoding;
    StartTime = Now();
    // Loading uses the world time snapped to the frame grid, whereas Fetch draws at the unsnapped
    // time.
    node->Fetch(Node::SnapToFPS(node->ToWorldTime(static_cast<float>(Index) / ProjectConfig::Instance().FPS(), true)));
}

std::shared_ptr<Engine::RenderTexture> Frame::PictureInOutput() const {
    auto output = drawnOutput_.lock();
    if (!output || output->Writes() != drawnWrites_ || !OpenProject::Current().Output ||
        OpenProject::Current().Output->RT != output)
        return nullptr;
    return output;
}

// State stays as it was: a finished request whose picture is released still returns true from
// Fetch without drawing again.
void Frame::Destroy() {
    if (TexBridge) TexBridge->Release();
    TexBridge.reset();
}

} // namespace Quorvel::Logic

#pragma once
// A run composites its layers one draw each, reading the parent by framebuffer fetch where the
// GPU has it, else in one draw reading the parent after a texture barrier: tests that hold for
// both take each way in turn (on targets of any size).
#include "engine/gpu/Graphics.h"
#include "render/tasks/LayerRun/LayerRun.h"

namespace QvTest {

class CompositingWay {
public:
    explicit CompositingWay(bool fetch) : fetch_(fetch), from_(Quorvel::Renderer::LayerRun::FetchFromPixels) {
        Engine::Graphics::AllowTargetFetch(fetch);
        Quorvel::Renderer::LayerRun::FetchFromPixels = 0;
    }
    ~CompositingWay() {
        Engine::Graphics::AllowTargetFetch(true);
        Quorvel::Renderer::LayerRun::FetchFromPixels = from_;
    }
    CompositingWay(const CompositingWay&) = delete;
    CompositingWay& operator=(const CompositingWay&) = delete;
    // Whether the run's layers read the parent by fetch (the GPU has it and it is allowed).
    bool Fetches() const { return fetch_ && Engine::Graphics::HasTargetFetch(); }
    const char* Name() const { return fetch_ ? "layers reading the parent by fetch" : "one draw reading it once"; }

private:
    bool fetch_;
    int from_;
};

} // namespace QvTest

#include "engine/gpu/HeldClears.h"

#include "engine/gpu/RenderTexture.h"

#include <vector>

namespace Engine {

namespace {
struct State {
    int depth = 0;
    std::vector<std::weak_ptr<RenderTexture>> held;
};
State& S() {
    static State s;
    return s;
}
} // namespace

void HeldClears::Begin() { ++S().depth; }

void HeldClears::End() {
    auto& s = S();
    if (--s.depth > 0) return;
    s.depth = 0;
    auto held = std::move(s.held);
    s.held.clear();
    for (auto& w : held)
        if (auto rt = w.lock()) rt->RunHeldClear();
}

bool HeldClears::Allowed() { return S().depth > 0; }

void HeldClears::Add(const std::shared_ptr<RenderTexture>& target) { S().held.push_back(target); }

} // namespace Engine

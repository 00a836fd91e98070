/*
 * Shifts registered frames clear of the screen insets. Keep records a frame's offsets and places
 * it at once; Set stores new insets and places the live frames again. Each placement starts from
 * the recorded offsets, so repeated Set calls do not add up.
 */
#include "ui/kit/SafeInsets.h"

#include <algorithm>

namespace Quorvel::UI {
namespace {
SafeInsets s_current;
}

const SafeInsets& SafeInsets::Current() { return s_current; }

std::vector<SafeInsets::Kept>& SafeInsets::kept() {
    static std::vector<Kept> frames;
    return frames;
}

void SafeInsets::place(const Kept& k) {
    Engine::UI::RectTransform* r = k.frame.Get();
    if (!r) return;
    const float left = (k.edges & kLeft) ? s_current.Left : 0.0f;
    const float bottom = (k.edges & kBottom) ? s_current.Bottom : 0.0f;
    const float top = (k.edges & kTop) ? s_current.Top : 0.0f;
    r->SetOffsetMin(k.min + glm::vec2(left, bottom));
    // The upper offset shrinks the frame by going down: -10 with a top inset of 44 becomes -54.
    r->SetOffsetMax(k.max - glm::vec2(0.0f, top));
}

void SafeInsets::Keep(Engine::UI::RectTransform* frame, int edges) {
    if (!frame) return;
    auto& frames = kept();
    // Dropping the frame's earlier record leaves one set of edges in force for it.
    std::erase_if(frames, [frame](const Kept& k) { return !k.frame.Get() || k.frame.Get() == frame; });
    frames.push_back({Engine::Handle<Engine::UI::RectTransform>(frame), edges, frame->OffsetMin(), frame->OffsetMax()});
    place(frames.back());
}

void SafeInsets::Set(float top, float bottom, float left) {
    s_current.Top = top;
    s_current.Bottom = bottom;
    s_current.Left = left;
    auto& frames = kept();
    std::erase_if(frames, [](const Kept& k) { return !k.frame.Get(); });
    for (const Kept& k : frames) place(k);
}

} // namespace Quorvel::UI

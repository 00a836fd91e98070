#pragma once
// The safe-area insets the editor's layout works out (the notch and the home bar on a phone, all
// zero on a desktop) and the screen frames that keep clear of them. A frame is registered with the
// edges it keeps clear; its own offsets at that moment are its placement without insets, so zero
// insets leave every screen exactly where it placed itself.
#include "engine/scene/Handle.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Quorvel::UI {

class SafeInsets {
public:
    enum Edge : int { kTop = 1, kBottom = 2, kLeft = 4 };

    float Top = 0.0f, Bottom = 0.0f, Left = 0.0f;

    static const SafeInsets& Current();
    // Keeps `frame` clear of the `edges` (Edge flags) from now on, placed at once for the current insets.
    static void Keep(Engine::UI::RectTransform* frame, int edges);
    // New insets: every kept frame still alive is placed again.
    static void Set(float top, float bottom, float left);

private:
    struct Kept {
        Engine::Handle<Engine::UI::RectTransform> frame;
        int edges;
        glm::vec2 min, max;
    };
    static void place(const Kept& k);
    static std::vector<Kept>& kept();
};

} // namespace Quorvel::UI

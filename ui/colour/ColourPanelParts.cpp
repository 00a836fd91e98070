/*
 * Creates the widgets and pictures that the colour panels' templates have in common. The layout
 * functions place children by anchors given as fractions of the parent, so tabs and grid lines
 * follow its size without being rebuilt. Disc paints a round texture through a callback that
 * receives offsets from the centre in units of the radius, the same kind of offset HueAt turns
 * into a hue.
 */
#include "ui/colour/ColourPanelParts.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quorvel::UI::ColourPanelParts {

using namespace ShellWidgets;
using Engine::UI::RectOf;

// Anchored to the top edge across the full width, with the pivot on top, so the height extends
// downwards.
void PanelRoot(Engine::SceneObject& root, float height) {
    Place(&root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, height});
    RectOf(Img(&root, "PanelBkg", {0.09f, 0.095f, 0.11f, 1}, false)->Owner())->StretchToParent();
}

// actions is indexed along with texts and must have at least as many entries. With no texts the
// loop does not run and the result is empty.
std::vector<Tab> Tabs(Engine::SceneObject* parent, const std::vector<std::string>& texts,
                      const std::vector<std::function<void()>>& actions, float height, float inset) {
    std::vector<Tab> tabs;
    const float n = static_cast<float>(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        Engine::SceneObject* o = Child(parent, "Tab" + std::to_string(i));
        auto* r = RectOf(o);
        // Of three tabs, the second spans 1/3 to 2/3 of the width, less the inset on each side.
        // The inset also moves the tab down, so a height of 44 with an inset of 6 covers 6 to 50
        // from the top.
        r->SetAnchors({static_cast<float>(i) / n, 1}, {static_cast<float>(i + 1) / n, 1});
        r->SetPivot({0.5f, 1});
        r->SetSizeDelta({-2 * inset, height});
        r->SetAnchoredPosition({0, -inset});
        Tab t;
        t.Bkg = Img(o, "Bkg", glm::vec4(0.0f), true);
        RectOf(t.Bkg->Owner())->StretchToParent();
        o->AddComponent<Engine::UI::Button>()->onClick.AddListener(actions[i]);
        t.Label = Caption(o, "Text", kSmall, Engine::UI::HAlign::Center);
        t.Label->SetText(texts[i]);
        RectOf(t.Label->Owner())->StretchToParent();
        tabs.push_back(t);
    }
    return tabs;
}

void Grid(Engine::SceneObject* parent, int columns, int rows) {
    const glm::vec4 line(1, 1, 1, 0.12f);
    // Wider than one unit: the editor's canvas is scaled down to the window (to about 0.7 of a
    // pixel per unit at 1280 x 720), and a line thinner than a pixel misses every pixel centre at
    // some positions, so that grid lines went missing.
    constexpr float kWidth = 1.5f;
    // One line more than there are columns, as both outer edges get one: 4 columns take 5 lines,
    // at 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i <= columns; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(columns);
        Place(Img(parent, "GridX" + std::to_string(i), line, false)->Owner(), {x, 0}, {x, 1}, {0.5f, 0.5f}, {0, 0},
              {kWidth, 0});
    }
    for (int i = 0; i <= rows; ++i) {
        const float y = static_cast<float>(i) / static_cast<float>(rows);
        Place(Img(parent, "GridY" + std::to_string(i), line, false)->Owner(), {0, y}, {1, y}, {0.5f, 0.5f}, {0, 0},
              {0, kWidth});
    }
}

std::shared_ptr<Engine::Texture2D> Disc(int size, const std::function<glm::vec3(float dx, float dy)>& colour) {
    auto t = Engine::Texture2D::Create(size, size, Engine::TextureFormat::RGBA8);
    auto& px = t->RawData();
    const float half = static_cast<float>(size) * 0.5f;
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the texel's centre: for a size of 4, x 0 to 3 give -0.75, -0.25, 0.25
            // and 0.75.
            const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            // Called for the corner texels too, so the callback must accept offsets longer than 1;
            // the alpha below hides what it returns there.
            const glm::vec3 c = colour(dx, dy);
            std::uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b);
            // The distance to the rim in texels plus a half, clamped: 0.5 on the rim, 1 from half
            // a texel inside, 0 from half a texel outside. The soft edge is thus one texel wide at
            // any disc size.
            p[3] = byte((1.0f - std::sqrt(dx * dx + dy * dy)) * half + 0.5f);
        }
    if (Engine::GfxContext::Current()) t->Apply();
    return t;
}

// atan2 covers minus half a turn to half a turn, so negative angles are moved up by one: (0, -1)
// gives -0.25 and then 0.75. The centre itself, (0, 0), gives 0.
float HueAt(float dx, float dy) {
    float a = std::atan2(dy, dx) / (2.0f * std::numbers::pi_v<float>);
    return a < 0 ? a + 1.0f : a;
}

Engine::UI::Slider* Slider(Engine::SceneObject* parent, const std::string& name) {
    Engine::UI::Image* back = Img(parent, name, glm::vec4(0.2f, 0.21f, 0.24f, 1), true);
    RectOf(back->Owner())->StretchToParent();
    Engine::UI::Image* fill = Img(back->Owner(), "Fill", glm::vec4(0.45f, 0.55f, 0.9f, 1), false);
    RectOf(fill->Owner())->StretchToParent();
    auto* slider = back->Owner()->AddComponent<Engine::UI::Slider>();
    slider->fillRect = RectOf(fill->Owner());
    return slider;
}

} // namespace Quorvel::UI::ColourPanelParts

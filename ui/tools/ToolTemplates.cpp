#include "ui/tools/ToolTemplates.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/tools/UIHandler.h"
#include "ui/tools/ToolHandlerKinds.h"

namespace Quorvel::UI {

using Engine::SceneObject;
using Engine::UI::Image;

Image* ToolTemplates::Body(SceneObject& root, float size, float iconSize, const std::string& icon, glm::vec4 color,
                           bool hits) {
    Engine::UI::RectOf(&root)->SetSizeDelta(glm::vec2(size));
    auto* area = root.AddComponent<Image>();
    area->color = glm::vec4(0.0f);
    area->raycastTarget = hits;
    SceneObject* o = Engine::UI::CreateUiObject("Icon", &root);
    Engine::UI::RectOf(o)->SetSizeDelta(glm::vec2(iconSize));
    auto* img = o->AddComponent<Image>();
    img->SetIcon(icon);
    img->color = color;
    img->raycastTarget = false;
    return img;
}

namespace {

struct Plain {
    const char* name;
    float size, icon;
    const char* svg;
    glm::vec4 color;
    bool hits;
};

// The plain handles: one UIHandler on a body.
const Plain kPlain[] = {
    {"Center", 40, 30, "SVG/ring", {1.0f, 0.85f, 0.1f, 1.0f}, false},
    {"Pos", 40, 22, "SVG/disc", {0.2f, 0.8f, 1.0f, 1.0f}, true},
    {"Rot", 44, 24, "SVG/refresh", {1.0f, 1.0f, 1.0f, 1.0f}, true},
    {"Rot2", 40, 22, "SVG/disc", {1.0f, 0.25f, 0.25f, 1.0f}, true},
    {"Scale", 40, 18, "SVG/square_handle", {1.0f, 1.0f, 1.0f, 1.0f}, true},
    {"ScaleSync", 44, 22, "SVG/square_handle", {0.2f, 0.8f, 1.0f, 1.0f}, true},
    {"Scale_Small", 32, 14, "SVG/square_handle", {1.0f, 1.0f, 1.0f, 1.0f}, true},
    {"Pivot", 40, 26, "SVG/circle", {1.0f, 1.0f, 1.0f, 1.0f}, true},
};

} // namespace

void ToolTemplates::Register() {
    for (const Plain& p : kPlain)
        Engine::Templates::Register(Path(p.name), [p](SceneObject& root) {
            auto* h = root.AddComponent<UIHandler>();
            h->Icon = Body(root, p.size, p.icon, p.svg, p.color, p.hits);
        });
    ToolHandlerKinds::Register();
}

} // namespace Quorvel::UI

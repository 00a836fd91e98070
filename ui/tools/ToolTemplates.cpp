/*
 * Describes the plain handles in a table and registers one builder per row, each putting a
 * UIHandler on the root and a Body under it. Register then hands over to the handle classes, the
 * shape editor and UISAM2 for templates of their own.
 */
#include "ui/tools/ToolTemplates.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/tools/UIHandler.h"
#include "ui/tools/ToolHandlerKinds.h"
#include "ui/tools/Shape2Editor.h"
#include "ui/tools/UISAM2.h"

namespace Quorvel::UI {

using Engine::SceneObject;
using Engine::UI::Image;

// The root's image is fully transparent and only catches the pointer, so the area to grab can be
// larger than the drawn icon. The icon takes no raycasts, which leaves the root as the one target.
// The returned image is the icon's, for the caller to tint later.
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

// The table rows fill these fields by position, so a field added or moved here changes the meaning
// of each row.
struct Plain {
    const char* name;
    float size, icon;
    const char* svg;
    glm::vec4 color;
    bool hits;
};

// The plain handles: one UIHandler on a body.
const Plain kPlain[] = {
    {"Center", 52, 40, "SVG/ring", {1.0f, 0.85f, 0.1f, 1.0f}, false},
    {"Pos", 48, 30, "SVG/disc", {0.2f, 0.8f, 1.0f, 1.0f}, true},
    {"Rot", 52, 36, "SVG/refresh", {1.0f, 1.0f, 1.0f, 1.0f}, true},
    {"Rot2", 48, 30, "SVG/disc", {1.0f, 0.25f, 0.25f, 1.0f}, true},
    {"Scale", 44, 26, "SVG/square_handle", {1.0f, 1.0f, 1.0f, 1.0f}, true},
    {"ScaleSync", 48, 30, "SVG/square_handle", {0.2f, 0.8f, 1.0f, 1.0f}, true},
    {"Scale_Small", 40, 24, "SVG/square_handle", {1.0f, 1.0f, 1.0f, 1.0f}, true},
    {"Pivot", 48, 36, "SVG/circle", {1.0f, 1.0f, 1.0f, 1.0f}, true},
};

} // namespace

void ToolTemplates::Register() {
    // The builder captures its row by value and so does not depend on the loop variable when it
    // runs later.
    for (const Plain& p : kPlain)
        Engine::Templates::Register(Path(p.name), [p](SceneObject& root) {
            auto* h = root.AddComponent<UIHandler>();
            h->Icon = Body(root, p.size, p.icon, p.svg, p.color, p.hits);
        });
    ToolHandlerKinds::Register();
    Shape2Editor::RegisterTemplate();
    UISAM2::RegisterTemplates();
}

} // namespace Quorvel::UI

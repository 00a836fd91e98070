/*
 * Shows one group of face points: it wakes the handles, then draws a solid and a dashed line for
 * each pair named for the group's list. Handles keep their places in units of the face rectangle,
 * and every refresh turns those places into screen points for the lines. The line objects live in
 * LineContainer and not under the contour's own object, so hiding the group has to destroy them as
 * well, which Deactivate does.
 */
#include "ui/vision/FaceDIYContour.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiLineRenderer.h"
#include "ui/colour/MRWidget.h"
#include "ui/curves/CurveLines.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/UIStyleTextures.h"
#include "ui/vision/FaceDIYHandler.h"

#include <map>

namespace Quorvel::UI {

using Engine::UI::RectOf;

const std::vector<std::pair<int, int>>& FaceDIYContour::Pairs(const std::string& path) {
    static const std::map<std::string, std::vector<std::pair<int, int>>> pairs = {
        {"_face_contour", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}},
        {"_eye_contour", {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}}},
        {"_nose_contour", {{0, 1}, {0, 2}, {0, 3}}},
        {"_mouth_contour", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {"_brow_contour", {{0, 1}, {1, 2}, {3, 4}, {4, 5}}},
    };
    static const std::vector<std::pair<int, int>> none;
    const auto it = pairs.find(path);
    // Both tables are static, so the returned reference stays valid; an unknown list gives no
    // pairs and therefore no lines.
    return it != pairs.end() ? it->second : none;
}

glm::vec2 FaceDIYContour::ToScreen(glm::vec2 units) const {
    const Engine::UI::UiRect r = LandMarkRect->WorldRect();
    return {r.x + units.x * r.width, r.y + units.y * r.height};
}

glm::vec2 FaceDIYContour::ToUnits(glm::vec2 screen) const {
    const Engine::UI::UiRect r = LandMarkRect->WorldRect();
    // Inverse of ToScreen: with the rectangle at x 100 and 320 wide, screen x 260 gives 0.5. The
    // floor on the size avoids a division by zero while the rectangle has no extent.
    return {(screen.x - r.x) / std::max(r.width, 1e-6f), (screen.y - r.y) / std::max(r.height, 1e-6f)};
}

void FaceDIYContour::Activate(const std::shared_ptr<Data::NData>& data) {
    data_ = data;
    // Must come before Refresh, because drawLines returns while the object is inactive.
    Owner()->SetActive(true);
    if (RadiusSlider) RadiusSlider->Owner()->SetActive(false);
    for (FaceDIYHandler* h : Handlers) h->Activate(this, data);
    Refresh();
}

void FaceDIYContour::Deactivate() {
    Owner()->SetActive(false);
    DestroyLines();
}

void FaceDIYContour::DeselectAll() {
    for (FaceDIYHandler* h : Handlers) h->Select(false);
}

void FaceDIYContour::Refresh() {
    for (FaceDIYHandler* h : Handlers) h->Refresh();
    drawLines();
}

void FaceDIYContour::DestroyLines() {
    for (auto* lines : {&solid_, &dashed_}) {
        for (auto& h : *lines)
            if (Engine::SceneObject* o = h.Get()) Engine::SceneObject::Destroy(o);
        lines->clear();
    }
    for (FaceDIYHandler* h : Handlers) h->DestroyCircles();
}

void FaceDIYContour::drawLines() {
    if (!LineContainer || !Owner()->ActiveInHierarchy()) return;
    const auto& pairs = Pairs(Path);
    if (solid_.size() != pairs.size()) {
        // Reached only when the renderer count doesn't fit the pairs; other refreshes just move
        // the points. It also removes the circles the handles have just drawn, and on activation
        // each handle's delayed refresh draws them again.
        DestroyLines();
        for (size_t i = 0; i < pairs.size(); ++i)
            for (bool dashed : {false, true}) {
                Engine::SceneObject* o = Engine::UI::CreateUiObject("contour_line", LineContainer);
                RectOf(o)->StretchToParent();
                o->SetAsFirstSibling(); // under the circles
                auto* l = o->AddComponent<Engine::UI::UiLineRenderer>();
                l->width = Config::Instance().LINE_WIDTH() * 0.5f;
                l->color = dashed ? glm::vec4(0.5f, 0.5f, 0.5f, 1) : UIStyle::Instance().PaletteColor(9);
                if (dashed) {
                    l->textureMode = Engine::UI::UiLineRenderer::TextureMode::Dashed;
                    l->textureScale = 2.0f;
                }
                (dashed ? dashed_ : solid_).push_back(o);
            }
    }
    const auto at = [this](int i) -> FaceDIYHandler* {
        return i >= 0 && i < static_cast<int>(Handlers.size()) ? Handlers[static_cast<size_t>(i)] : nullptr;
    };
    for (size_t i = 0; i < pairs.size(); ++i) {
        FaceDIYHandler* a = at(pairs[i].first);
        FaceDIYHandler* b = at(pairs[i].second);
        // The pair is skipped but its renderers stay, so solid_ and dashed_ keep the same indices
        // as the pairs.
        if (!a || !b) continue;
        auto line = [](const Engine::Handle<Engine::SceneObject>& h) {
            Engine::SceneObject* o = h.Get();
            return o ? o->GetComponent<Engine::UI::UiLineRenderer>() : nullptr;
        };
        CurveLines::SetScreenPoints(line(solid_[i]), CurveLines::Straight(ToScreen(a->Place()), ToScreen(b->Place())));
        CurveLines::SetScreenPoints(line(dashed_[i]), CurveLines::Straight(ToScreen(a->OriPos), ToScreen(b->OriPos)));
    }
}

} // namespace Quorvel::UI

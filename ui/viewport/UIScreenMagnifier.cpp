#include "ui/viewport/UIScreenMagnifier.h"

#include "core/Config.h"
#include "engine/app/Application.h"
#include "engine/gpu/Graphics.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/kit/PanelFrame.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {
Engine::Handle<UIScreenMagnifier> s_loupe;
constexpr float Frame = 4.0f;

glm::vec2 ScreenSize() {
    return {static_cast<float>(Engine::Application::ScreenWidth()),
            static_cast<float>(Engine::Application::ScreenHeight())};
}
} // namespace

UIScreenMagnifier* UIScreenMagnifier::Existing() { return s_loupe.Get(); }

UIScreenMagnifier* UIScreenMagnifier::Instance() {
    if (UIScreenMagnifier* m = s_loupe.Get()) return m;
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay) return nullptr;
    SceneObject* root = CreateUiObject("ScreenMagnifier", overlay->Owner());
    RectTransform* r = RectOf(root);
    r->SetPivot(glm::vec2(0.5f));
    r->SetSizeDelta(glm::vec2(LoupeSize));
    Image* frame = root->AddComponent<Image>();
    frame->color = ShellColors::Front();
    frame->raycastTarget = false; // the finger under it keeps working
    auto* m = root->AddComponent<UIScreenMagnifier>();
    SceneObject* preview = CreateUiObject("Preview", root);
    RectOf(preview)->StretchToParent(glm::vec2(Frame), glm::vec2(-Frame));
    m->Preview = preview->AddComponent<RawImage>();
    m->Preview->raycastTarget = false;
    root->SetActive(false);
    s_loupe = Engine::Handle<UIScreenMagnifier>(m);
    return m;
}

float UIScreenMagnifier::Offset(glm::vec2 screen, bool landscape) {
    return std::min(screen.x, screen.y) / (landscape ? 3.0f : 1.7f);
}

glm::vec2 UIScreenMagnifier::Place(glm::vec2 p, glm::vec2 screen, glm::vec2 loupe, bool landscape, bool fullScreen,
                                   float paneCenterX, bool fromTex) {
    const float W = screen.x, H = screen.y, offset = Offset(screen, landscape);
    const float aboveOrBelow = p.y < H / 2.0f ? p.y + offset : p.y - offset;
    glm::vec2 at;
    if (!landscape) at = {W / 2.0f, aboveOrBelow};
    else if (fullScreen && !fromTex) at = {p.x >= W / 2.0f - W / 6.0f ? 0.0f : W, p.y};
    else at = {paneCenterX, p.y};
    if (fromTex) at.y = aboveOrBelow;
    // Right edge first, then the left one wins on a screen narrower than the loupe.
    if (at.x > W - loupe.x / 2.0f) at.x = W - loupe.x / 2.0f;
    if (at.x < loupe.x / 2.0f) at.x = loupe.x / 2.0f;
    if (!fromTex) {
        if (at.y > H - loupe.y / 2.0f) at.y = H - loupe.y / 2.0f;
        if (at.y < loupe.y / 2.0f) at.y = loupe.y / 2.0f;
    }
    return at;
}

void UIScreenMagnifier::CopyPatch(const Engine::Texture2D& src, glm::vec2 center, Engine::Texture2D& dst) {
    const int cx = static_cast<int>(center.x), cy = static_cast<int>(center.y);
    const int half = ZOOM_PIXELS / 2;
    const std::uint8_t black[4] = {0, 0, 0, 255};
    for (int i = cx - half; i < cx + half; ++i)
        for (int j = 0; j < ZOOM_PIXELS; ++j) {
            const int sy = cy + j - half;
            std::uint8_t px[4];
            const bool inside = i >= 0 && sy >= 0 && i < src.Width() && sy < src.Height();
            if (inside) src.GetPixel32(i, sy, px);
            dst.SetPixel32(i - cx + half, j, inside ? px : black);
        }
}

void UIScreenMagnifier::place(glm::vec2 screenPos, bool fromTex) {
    const glm::vec2 screen = ScreenSize();
    const bool landscape = Config::Instance().Orientation() == EOrientation::Landscape;
    float paneCenterX = screen.x / 2.0f;
    bool fullScreen = false;
    if (const RectTransform* pane = PanelFrame::Get().LandscapeRight.Get()) {
        paneCenterX = pane->WorldRect().Center().x;
        const UIViewContainer* view = UIViewContainer::Shown();
        fullScreen = view && view->IsFullScreen();
    }
    const glm::vec2 loupe = glm::vec2(LoupeSize) * CanvasScaleOf(Owner());
    PlaceAtScreen(RectOf(Owner()), Place(screenPos, screen, loupe, landscape, fullScreen, paneCenterX, fromTex));
    RectOf(Owner())->SetAsLastSibling();
    Canvas::MarkDirty();
}

void UIScreenMagnifier::ShowRT(const std::shared_ptr<Engine::Texture>& rt, glm::vec2 center, glm::vec2 screenPos) {
    if (!rt) return;
    Owner()->SetActive(true);
    if (!zoomRT_) zoomRT_ = Engine::RenderTexture::Create(ZoomRTSize, ZoomRTSize);
    if (!blitMat_) blitMat_ = Engine::Material::Create("Quorvel/UI/magnifier");
    blitMat_->SetVector("_magnifier_center", glm::vec4(center.x, center.y, 0.0f, 0.0f));
    blitMat_->SetVector("_magnifier_size",
                        glm::vec4(static_cast<float>(ZOOM_PIXELS) / std::max(rt->Width(), 1),
                                  static_cast<float>(ZOOM_PIXELS) / std::max(rt->Height(), 1), 0.0f, 0.0f));
    if (zoomRT_) Engine::Graphics::Blit(rt, zoomRT_, blitMat_.get());
    Preview->texture = zoomRT_;
    place(screenPos, false);
}

void UIScreenMagnifier::ShowTex(const Engine::Texture2D& tex, glm::vec2 center, glm::vec2 screenPos) {
    Owner()->SetActive(true);
    if (!zoomTex_) zoomTex_ = Engine::Texture2D::Create(ZOOM_PIXELS, ZOOM_PIXELS);
    CopyPatch(tex, center, *zoomTex_);
    zoomTex_->Apply();
    Preview->texture = zoomTex_;
    place(screenPos, true);
}

void UIScreenMagnifier::Hide() {
    if (Owner()->ActiveSelf()) Canvas::MarkDirty();
    Owner()->SetActive(false);
}

bool UIScreenMagnifier::Shown() const { return Owner()->ActiveInHierarchy(); }

void UIScreenMagnifier::LateUpdate() {
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    if (events && events->Touches().size() > 1) Hide();
}

void UIScreenMagnifier::OnDestroy() {
    if (s_loupe.Get() == this) s_loupe = nullptr;
}

} // namespace Quorvel::UI

#include "engine/ui/Canvas.h"

#include "engine/app/Application.h"
#include "engine/app/Redraw.h"
#include "engine/gpu/GfxContext.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutElement.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace Engine::UI {
namespace {

struct Registry {
    std::vector<Handle<Canvas>> canvases;
    unsigned nextSerial = 1;
    unsigned dirty = 1;
};
Registry& reg() {
    static Registry r;
    return r;
}

} // namespace

void Canvas::MarkDirty() {
    ++reg().dirty;
    Redraw::Request();
}
unsigned Canvas::DirtyVersion() { return reg().dirty; }

namespace {
glm::vec2 pointSize() {
    return {static_cast<float>(std::max(1, Application::ScreenWidth())),
            static_cast<float>(std::max(1, Application::ScreenHeight()))};
}
} // namespace

glm::vec2 Canvas::ScreenSize() { return pointSize() * PixelsPerPoint(); }

float Canvas::PixelsPerPoint() {
    const GfxContext* gfx = GfxContext::Current();
    if (!gfx || gfx->IsHeadless() || !Application::Window()) return 1.0f;
    int w = 0, h = 0;
    gfx->DrawableSize(w, h);
    const float ratio = static_cast<float>(w) / pointSize().x;
    return w > 0 && ratio > 0.0f ? ratio : 1.0f;
}

float Canvas::ScreenDpi() {
    SDL_Window* window = Application::Window();
    float dpi = 0;
    if (window && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &dpi, nullptr, nullptr) == 0 && dpi > 0)
        return dpi;
    return 96.0f;
}

bool Canvas::IsRootCanvas() const {
    const SceneObject* p = Owner()->Parent();
    return !p || !p->GetComponentInParent<Canvas>();
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    for (SceneObject* o = Owner()->Parent(); o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::SetScaleFactor(float s) {
    if (!(s > 0.0f)) return; // zero, negative or NaN would collapse the canvas
    scaleFactor_ = s;
}

int Canvas::SortingOrder() const {
    if (IsRootCanvas() || overrideSorting) return sortingOrder;
    const SceneObject* p = Owner()->Parent();
    return p->GetComponentInParent<Canvas>()->SortingOrder();
}

RectTransform* Canvas::Rect() const { return RectOf(Owner()); }

void Canvas::OnEnable() {
    EventSystem::Current(); // a canvas on screen takes input through the scene's event system
    if (serial_ == 0) serial_ = reg().nextSerial++;
    auto& list = reg().canvases;
    if (std::find(list.begin(), list.end(), Handle<Canvas>(this)) == list.end()) list.emplace_back(this);
    RectOf(Owner());
    MarkDirty();
}

void Canvas::OnDisable() {
    auto& list = reg().canvases;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const Handle<Canvas>& h) { return !h || h.Get() == this; }),
               list.end());
    MarkDirty();
}

void Canvas::OnDestroy() { OnDisable(); }

std::vector<Canvas*> Canvas::DrawOrder() {
    std::vector<Canvas*> out;
    for (auto& h : reg().canvases) {
        Canvas* c = h.Get();
        if (!c || !c->IsActiveAndEnabled() || !c->Owner()->ActiveInHierarchy()) continue;
        if (c->IsRootCanvas() || c->overrideSorting) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
        // A nested layer draws over the canvas it sits in when their orders tie.
        if (a->Owner()->IsChildOf(b->Owner()) != b->Owner()->IsChildOf(a->Owner()))
            return b->Owner()->IsChildOf(a->Owner());
        return a->serial_ < b->serial_;
    });
    return out;
}

void Canvas::ForceUpdateCanvases() {
    const glm::vec2 screen = ScreenSize();
    for (auto& h : reg().canvases) {
        Canvas* c = h.Get();
        if (!c || !c->IsRootCanvas()) continue;
        if (auto* scaler = c->Owner()->GetComponent<CanvasScaler>()) c->SetScaleFactor(scaler->ComputeScale(screen));
        const float s = c->ScaleFactor();
        c->Rect()->DriveAsRoot(screen / s, screen * 0.5f, s);
    }
    LayoutRebuilder::RebuildPending();
}

} // namespace Engine::UI

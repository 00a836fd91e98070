#include "ui/viewport/UIViewport.h"
#include "model/OpenProject.h"

#include "core/Config.h"
#include "core/Dispatcher.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/playback/FetchManager.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIScreenMagnifier.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;
using Engine::Texture;

namespace {
Data::DataTransform* outputTransform() {
    if (!Quorvel::OpenProject::Current().Output) return nullptr;
    auto t = Quorvel::OpenProject::Current().Output->Transform();
    return t.get();
}
} // namespace

void UIViewport::Build() {
    SceneObject* o = CreateUiObject("Image", Owner());
    Image = o->AddComponent<RawImage>();
    Image->raycastTarget = true;
    Image->color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    SceneObject* empty = CreateUiObject("EmptyPage", Owner());
    RectOf(empty)->StretchToParent();
    EmptyPage = empty->AddComponent<Engine::UI::Image>();
    EmptyPage->color = glm::vec4(0.0f);
    EmptyPage->raycastTarget = false;
    empty->SetActive(false);
    fit();
}

void UIViewport::Reset() {
    ProjectConfig& c = ProjectConfig::Instance();
    aspect_ = c.ResHeight() > 0 ? static_cast<float>(c.ResWidth()) / static_cast<float>(c.ResHeight()) : 16.0f / 9.0f;
    shown_.reset();
    if (Image) Image->color = glm::vec4(1.0f);
    fit();
    // A new aspect (an edit, or its undo or redo) lays the picture out again: the tools' handles
    // and guide lines follow once the new layout and picture are in place, not from the old ones.
    if (auto* d = Quorvel::Dispatcher::Main())
        d->Enqueue(
            [h = Engine::Handle<UIViewport>(this)] {
                UIViewport* self = h.Get();
                UIViewContainer* view = UIViewContainer::Shown();
                if (!self || !view || view->Viewport != self) return;
                self->RefreshCorners();
                view->RefreshTool(-1.0f);
            },
            2);
}

void UIViewport::SetView(std::shared_ptr<Texture> tex) {
    if (!tex && Quorvel::OpenProject::Current().Context && Quorvel::OpenProject::Current().Context->IsMINI()) return;
    shown_ = std::move(tex);
}

void UIViewport::EnableUpsideDown(bool flag) {
    upsideDown_ = flag;
    if (Image) Image->uvRect = flag ? UiRect{0, 1, 1, -1} : UiRect{0, 0, 1, 1};
}

void UIViewport::RefreshCorners() {
    if (!Image) return;
    const UiRect r = Image->Rect()->WorldRect();
    bl_ = glm::vec2(r.x, r.y);
    size_ = glm::max(glm::vec2(r.width, r.height), glm::vec2(1e-3f));
}

glm::vec2 UIViewport::NormalizePoint(glm::vec2 pos) const { return (pos - bl_) / size_; }
glm::vec2 UIViewport::DeNormalizePoint(glm::vec2 point) const { return point * size_ + bl_; }
glm::vec2 UIViewport::NormalizeScreen(glm::vec2 v) const { return v / size_; }
glm::vec2 UIViewport::DeNormalizeScreen(glm::vec2 v) const { return v * size_; }

float UIViewport::CurrentZoom() const {
    Data::DataTransform* t = outputTransform();
    return t ? t->Scale()->EvalVec2().x : 1.0f;
}

glm::vec2 UIViewport::CurrentPan() const {
    Data::DataTransform* t = outputTransform();
    return t ? t->Pos()->EvalVec2() : glm::vec2(0.5f);
}

void UIViewport::Zoom(glm::vec2 tar, glm::vec2 center, bool scroll) {
    Data::DataTransform* t = outputTransform();
    if (!t) return;
    RefreshCorners();
    const float s0 = t->Scale()->EvalVec2().x;
    const float target = scroll ? s0 + tar.y * WheelStep : tar.x;
    const float s = std::clamp(target, MinZoom, MaxZoom);
    // The output group shows canvas point q at pos + (q - 0.5) * s: keep the point under
    // `center` where it is.
    const glm::vec2 c = NormalizePoint(center);
    const glm::vec2 pos0 = t->Pos()->EvalVec2();
    const glm::vec2 pos = s0 > 0.0f ? c - (c - pos0) * (s / s0) : pos0;
    t->Scale()->Set(glm::vec2(s), true);
    t->Pos()->Set(pos, true);
    redraw();
}

void UIViewport::Move(glm::vec2 delta) {
    Data::DataTransform* t = outputTransform();
    if (!t) return;
    RefreshCorners();
    t->Pos()->Set(t->Pos()->EvalVec2() + NormalizeScreen(delta), true);
    redraw();
}

void UIViewport::ResetZoomOffset() {
    Data::DataTransform* t = outputTransform();
    if (!t) return;
    t->Scale()->Set(glm::vec2(1.0f), true);
    t->Pos()->Set(glm::vec2(0.5f), true);
    redraw();
}

void UIViewport::ShowMagnifier(glm::vec2 screen) {
    RefreshCorners();
    std::shared_ptr<Texture> tex = shown_;
    if (!tex && Quorvel::OpenProject::Current().Output) tex = Quorvel::OpenProject::Current().Output->RT;
    if (!tex) return;
    if (UIScreenMagnifier* loupe = UIScreenMagnifier::Instance()) loupe->ShowRT(tex, NormalizePoint(screen), screen);
}

void UIViewport::HideMagnifier() {
    if (UIScreenMagnifier* loupe = UIScreenMagnifier::Existing()) loupe->Hide();
}

void UIViewport::redraw() {
    if (UIViewContainer* view = UIViewContainer::Shown()) view->RefreshTool(-1.0f);
    if (Quorvel::OpenProject::Current().FetchMgr && Quorvel::OpenProject::Current().Context &&
        Quorvel::OpenProject::Current().Context->Node && !Quorvel::OpenProject::Current().FetchMgr->IsPlaying())
        Quorvel::OpenProject::Current().FetchMgr->DoSeekImmediately(Quorvel::OpenProject::Current().Context->Node);
}

// The aspect-ratio fit: the image takes the largest rectangle of the project's aspect.
void UIViewport::fit() {
    if (!Image) return;
    RectTransform* area = RectOf(Owner());
    const glm::vec2 room = area->Size();
    glm::vec2 size = room;
    if (room.x > 0.0f && room.y > 0.0f) {
        if (room.x / room.y > aspect_) size.x = room.y * aspect_;
        else size.y = room.x / aspect_;
    }
    RectTransform* r = Image->Rect();
    if (glm::any(glm::greaterThan(glm::abs(r->SizeDelta() - size), glm::vec2(0.01f)))) r->SetSizeDelta(size);
}

void UIViewport::LateUpdate() {
    fit();
    RefreshCorners();
    std::shared_ptr<Texture> tex = shown_;
    if (!tex && Quorvel::OpenProject::Current().Output) tex = Quorvel::OpenProject::Current().Output->RT;
    if (Image && Image->texture != tex) {
        Image->texture = tex;
        Canvas::MarkDirty();
    }
    if (EmptyPage) {
        const bool empty = !Quorvel::OpenProject::Current().Root || !Quorvel::OpenProject::Current().Root->ChildList ||
                           Quorvel::OpenProject::Current().Root->ChildList->empty();
        if (EmptyPage->Owner()->ActiveSelf() != empty) EmptyPage->Owner()->SetActive(empty);
    }
}

} // namespace Quorvel::UI

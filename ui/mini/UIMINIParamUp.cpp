/*
 * Hosts the widgets of one control and passes reset, parameter changes and height queries on to it
 * while one is held. Rows are stacked downwards by a running offset that ClearItems sets back to
 * zero. Showing the panel puts it on the modal stack; hiding or destroying it takes it off.
 */
#include "ui/mini/UIMINIParamUp.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/mini/MINIParam.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/ShellWidgets.h"

namespace Quorvel::UI {

using namespace Engine::UI;

UIMINIParamUp* UIMINIParamUp::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* root = CreateUiObject("ParamUP", parent);
    root->AddComponent<Image>()->color = ShellColors::Bkg();
    auto* up = root->AddComponent<UIMINIParamUp>();
    up->Content = CreateUiObject("Content", root);
    RectOf(up->Content)->StretchToParent();
    return up;
}

// While shown the panel is the top of what Escape closes, under any dialog opened over it.
void UIMINIParamUp::OnEnable() {
    // The callback holds a handle, so an Escape that comes after the panel is gone does nothing.
    ModalStack::Push(this, [h = Engine::Handle<UIMINIParamUp>(this)] {
        UIMINIParamUp* up = h.Get();
        if (!up) return;
        if (up->OnEscape) up->OnEscape();
        else up->Owner()->SetActive(false);
    });
}

void UIMINIParamUp::OnDisable() { ModalStack::Remove(this); }

void UIMINIParamUp::OnDestroy() { ModalStack::Remove(this); }

void UIMINIParamUp::ClearItems() {
    // Walks a copy, because destroying a child can change the list being walked.
    for (auto* child : std::vector<Engine::SceneObject*>(Content->Children()))
        Engine::SceneObject::DestroyImmediate(child);
    next_ = 0.0f;
    Canvas::MarkDirty();
}

void UIMINIParamUp::Deactivate() {
    ClearItems();
    if (param_) param_->Deactivate();
    param_.reset();
}

void UIMINIParamUp::ResetUI() {
    if (param_) param_->ResetUI(*this);
}

void UIMINIParamUp::OnSetParam(Data::BaseParam& bp, const Data::ParamSetResult& result) {
    if (param_) param_->OnSetParam(*this, bp, result);
}

float UIMINIParamUp::GetLayoutHeight() {
    return param_ && Owner()->ActiveInHierarchy() ? param_->GetLayoutHeight() : 0.0f;
}

Engine::SceneObject* UIMINIParamUp::AddRow(const std::string& name, float height) {
    Engine::SceneObject* row = CreateUiObject(name, Content);
    RectTransform* r = RectOf(row);
    r->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    r->SetPivot({0.5f, 1.0f});
    r->SetSizeDelta({0.0f, height});
    // Positions run downwards from the top edge: after rows of 40 and 60 the next one sits at
    // -100.
    r->SetAnchoredPosition({0.0f, -next_});
    next_ += height;
    return row;
}

} // namespace Quorvel::UI

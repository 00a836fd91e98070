/*
 * Lets a text layer's box be dragged by its four edges and turns a double click into text input.
 * Switching the tool on takes handles from the pool and queues their placement from the view's
 * edges. A drag runs the other way: the screen point becomes a layer-local edge, the text view
 * turns it into a margin, and that margin is stored in the parameter before the tool refreshes
 * again. Handles reach the layer through their owner, and a drag's steps sit between the begin and
 * end of one edit.
 */
#include "ui/tools/UIToolText.h"

#include "core/Dispatcher.h"
#include "engine/scene/Handle.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/draw/NodeView.h"
#include "model/params/NData.h"
#include "props/text/ViewText.h"
#include "ui/props/UIParamItem.h"
#include "ui/props/UIParamText.h"
#include "ui/props/UITextParam.h"
#include "ui/props/UIPropItem.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIBoundViewer.h"
#include "ui/tools/UIHandler.h"
#include "ui/kit/PressDrag.h"
#include "engine/scene/SceneObject.h"

namespace Quorvel::UI {

using Engine::UI::PointerEventData;

// ---------------------------------------------------------------- edge handle

void UIToolTextHandler::Build(Engine::SceneObject& root) {
    root.AddComponent<UIToolTextHandler>();
    ToolTemplates::Body(root, 44, 22, "SVG/square_handle", {1.0f, 0.85f, 0.1f, 1.0f});
}

// Without a text view or a transform the handle stays where it was last placed. The array order
// has to match Index: a handle with Index 2 lands on the right edge.
void UIToolTextHandler::Refresh() {
    Text::ViewText* view = owner_ ? owner_->View() : nullptr;
    auto t = owner_ && owner_->Node() ? owner_->Node()->Transform() : nullptr;
    if (!view || !t) return;
    const glm::vec2 edge[4] = {view->WLeft(), view->WTop(), view->WRight(), view->WBottom()};
    PlaceOnScreen(*this, t->ToWorld(edge[Index]));
}

void UIToolTextHandler::Set(int, glm::vec2 pos) {
    Text::ViewText* view = owner_ ? owner_->View() : nullptr;
    auto t = owner_ && owner_->Node() ? owner_->Node()->Transform() : nullptr;
    const auto& data = owner_ ? owner_->Data() : nullptr;
    if (!view || !t || !data || !view->Text) return;
    auto margin = data->GetParam(kMargins[Index]);
    if (!margin) return;
    edit_.Step([view, t, margin, pos, this] {
        const glm::vec2 local = t->ToLocal(pos);
        switch (Index) {
        case 0: view->SetWLeft(local); break;
        case 1: view->SetWTop(local); break;
        case 2: view->SetWRight(local); break;
        default: view->SetWBottom(local); break;
        }
        // Read back from the text, so this must follow the switch that moves the edge. One Index
        // picks setter, parameter and component alike: 2 means SetWRight, _margin/_margin_right
        // and margin[2].
        margin->Set(view->Text->margin[Index], true);
    });
}

void UIToolTextHandler::OnBeginDrag(PointerEventData&) {
    const auto& data = owner_ ? owner_->Data() : nullptr;
    if (auto margin = data ? data->GetParam(kMargins[Index]) : nullptr) edit_.Begin(margin);
}

void UIToolTextHandler::OnDrag(PointerEventData& e) {
    if (!owner_) return;
    Set(e.pointerId, e.position);
    owner_->Refresh();
}

// Looks up the same parameter as OnBeginDrag, so a drag that found none and began no edit does not
// end one.
void UIToolTextHandler::OnEndDrag(PointerEventData&) {
    const auto& data = owner_ ? owner_->Data() : nullptr;
    if (data && data->GetParam(kMargins[Index])) edit_.End();
}

// ---------------------------------------------------------------- the tool

void UIToolText::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

Text::ViewText* UIToolText::View() const {
    auto* layer = dynamic_cast<Logic::NodeView*>(node_.get());
    return layer ? dynamic_cast<Text::ViewText*>(layer->GetRenderer()) : nullptr;
}

void UIToolText::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    // A second Activate without a Deactivate between them would otherwise add four handles to the
    // four already held, leaving eight.
    ToolPool::ReleaseAll(handlers_);
    Show(true);
    EnableSurface(true);
    for (int i = 0; i < 4; ++i)
        if (auto* h = ToolPool::Get<UIToolTextHandler>("TextHandler", Owner())) {
            h->Activate(this, i);
            handlers_.push_back(h);
        }
    Refresh();
    if (Region && Region->BoundViewer) Region->BoundViewer->Activate(node);
}

void UIToolText::PlaceHandles() {
    // The handles follow the margins the prop holds, drawn yet or not (after an undo, say).
    if (Text::ViewText* view = View()) view->ReadMargins();
    for (UIToolTextHandler* h : handlers_) h->Refresh();
}

void UIToolText::Refresh() {
    // The text view lays its box out when it draws: the handles follow one frame later.
    Engine::Handle<UIToolText> self(this);
    // The queued call checks the handle and IsOn when it runs, because the tool may be gone or
    // switched off by then. With no main dispatcher the handles are placed at once.
    if (auto* d = Dispatcher::Main())
        d->Enqueue(
            [self] {
                if (UIToolText* tool = self.Get(); tool && tool->IsOn()) tool->PlaceHandles();
            },
            1);
    else PlaceHandles();
    if (Region && Region->BoundViewer) Region->BoundViewer->Refresh();
}

void UIToolText::Deactivate() {
    ToolPool::ReleaseAll(handlers_);
    Show(false);
    if (Region && Region->BoundViewer) Region->BoundViewer->Deactivate();
}

void UIToolText::OnPointerClick(PointerEventData& e) {
    if (InMINI()) return;
    const double now = Widget::RealTime();
    // Clicks at 10.0 s and 10.3 s are 0.3 s apart, under kInterval, so the second opens the text.
    // The starting value of -99 keeps the very first click from counting as a second one, and a
    // missing row or field simply leaves the click without effect.
    if (now - lastClick_ < kInterval && prop_ && data_)
        if (auto text = data_->GetParam("_text"))
            if (UIParamItem* row = prop_->FindParam(text); row && !row->UIParams.empty())
                if (auto* field = dynamic_cast<UIParamText*>(row->UIParams.front()); field && field->TextParam)
                    field->TextParam->ActivateInput(e);
    lastClick_ = now;
}

} // namespace Quorvel::UI

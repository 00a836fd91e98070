/*
 * Adds an expand button to the node strip and ties the clip editor's opening and closing to it.
 * Expanded is the shared state: a click and Activate set it before they call Expand, which opens
 * or closes the editor and then reports the panel resize. Retargeting the editor or syncing its
 * scroll does nothing while the flag is false. The editor is looked up through its instance at
 * each use and may be absent.
 */
#include "ui/timeline/layers/UIPropNodeContainer.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "ops/OPSelectNode.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorHeader.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "ui/hooks/EditorEvents.h"

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
// Serves both as the button's width and as the strip's right inset, so the two don't overlap.
constexpr float ExpandWidth = 44.0f;
}

UIPropNodeContainer* UIPropNodeContainer::Create(Engine::SceneObject* region, float leftInset) {
    auto* c = region->AddComponent<UIPropNodeContainer>();
    Engine::SceneObject* holder = CreateUiObject("StripArea", region);
    RectOf(holder)->StretchToParent(glm::vec2(leftInset, 0.0f), glm::vec2(-ExpandWidth, 0.0f));
    c->build(holder);
    Button* btn = ShellWidgets::IconButton(region, "ExpandBtn", "SVG/expand", ExpandWidth, [c] { c->OnExpand(); });
    RectTransform* br = RectOf(btn->Owner());
    br->SetAnchors(glm::vec2(1.0f, 0.0f), glm::vec2(1.0f, 1.0f));
    br->SetPivot(glm::vec2(1.0f, 0.5f));
    br->SetSizeDelta(glm::vec2(ExpandWidth, 0.0f));
    c->ExpandRect = btn->Owner()->GetComponent<Image>();
    c->ExpandRect->color = UIStyle::Instance().Bkg(2);
    // The icon is found by its child name; if there is no such child, ExpandIcon stays null, which
    // the other methods check for.
    for (Engine::SceneObject* ch : btn->Owner()->Children())
        if (ch->Name() == "Icon") c->ExpandIcon = ch->GetComponent<Image>();
    return c;
}

void UIPropNodeContainer::OnExpand() {
    Expanded = !Expanded;
    // Closing re-selects the clip editor's own node when a clip of it was being edited.
    const auto editor = UITimeEditor::Instance();
    // Both nodes are read before Expand, because closing deactivates the editor and the comparison
    // below needs what it showed until then.
    const auto shownBefore = editor && editor->Header ? editor->Header->ShownNode() : nullptr;
    const auto ownBefore = editor ? editor->Node : nullptr;
    Expand(Expanded);
    if (ExpandIcon) RectOf(ExpandIcon->Owner())->SetLocalZRotation(Expanded ? 90.0f : 0.0f);
    if (ExpandRect) ExpandRect->color = UIStyle::Instance().Bkg(Expanded ? 4.0f : 3.0f);
    if (Expanded) return;
    if (shownBefore && ownBefore && shownBefore != ownBefore) Ops::OPSelectNode(ownBefore).Update();
}

// Doesn't set Expanded itself. ResetTimeEditor tests that flag, so it must already be true when
// this is called to open.
void UIPropNodeContainer::Expand(bool flag) {
    if (flag) {
        const auto ctx = OpenProject::Current().Context;
        ResetTimeEditor(ctx ? ctx->Node : nullptr);
    } else if (UITimeEditor* editor = UITimeEditor::Instance(); editor && editor->Owner()->ActiveSelf()) {
        // Closed, the region has no room for the clip editor.
        editor->Deactivate();
    }
    // The panels below the strip move with the clip editor.
    EditorEvents::Get().PanelResized.Invoke();
}

void UIPropNodeContainer::ResetTimeEditor(const NodePtr& node) {
    UITimeEditor* editor = UITimeEditor::Instance();
    if (!Expanded || !editor || !node) return;
    editor->Activate(node, OpenProject::Current().Context, true);
    auto sync = [] {
        if (UITimeEditor* e = UITimeEditor::Instance()) e->SyncScrollWithTimebar();
    };
    // The sync runs now and once more from the dispatcher's queue. The queued run looks the editor
    // up anew, as it may be gone by then.
    if (auto* d = Dispatcher::Main()) d->Enqueue(sync, 1);
    sync();
}

void UIPropNodeContainer::SyncScroll() {
    if (Expanded)
        if (UITimeEditor* e = UITimeEditor::Instance()) e->SyncScrollWithTimebar();
}

void UIPropNodeContainer::Activate() {
    UINodeContainer::Activate();
    // Cleared along with the Expand call so that an activated strip starts closed, whatever its
    // last state was.
    Expanded = false;
    Expand(false);
    if (ExpandRect) ExpandRect->color = UIStyle::Instance().Bkg(2);
    if (ExpandIcon) ExpandIcon->color = UIStyle::Instance().Front(0);
}

} // namespace Quorvel::UI

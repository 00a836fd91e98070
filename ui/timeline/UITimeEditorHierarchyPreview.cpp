/*
 * Builds a small floating list that shows a node among its siblings, with a title naming their
 * parent and a frame on the node's own row. Activate() fills it and leaves it hidden, ShowAt()
 * then places it near the pointer, and RefreshHorizontal() updates the rows or hides the list once
 * the node is gone. The node is held weakly here, so both of these check it first.
 */
#include "ui/timeline/UITimeEditorHierarchyPreview.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "model/nodes/Node.h"
#include "ui/kit/UIStyle.h"
#include "ui/timeline/LayerName.h"
#include "ui/timeline/UITimeEditorItem.h"

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
constexpr float Width = 640.0f;
} // namespace

UITimeEditorHierarchyPreview* UITimeEditorHierarchyPreview::Create(Engine::SceneObject* overlay) {
    Engine::SceneObject* o = CreateUiObject("TimeEditorHierarchyPreview", overlay);
    RectTransform* r = RectOf(o);
    // Anchor and pivot at the lower-left corner make the anchored position an offset from that
    // corner, which ShowAt() depends on.
    r->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    r->SetPivot(glm::vec2(0.0f, 0.0f));
    r->SetSizeDelta(glm::vec2(Width, RowHeight));
    auto* p = o->AddComponent<UITimeEditorHierarchyPreview>();
    auto* bkg = o->AddComponent<Image>();
    bkg->color = UIStyle::Instance().DarkColor() * glm::vec4(1, 1, 1, 0.92f);
    bkg->raycastTarget = false;
    Engine::SceneObject* name = CreateUiObject("Name", o);
    RectTransform* nr = RectOf(name);
    nr->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    nr->SetPivot(glm::vec2(0.5f, 1.0f));
    nr->SetSizeDelta(glm::vec2(-16.0f, RowHeight));
    p->Name = name->AddComponent<Label>();
    p->Name->fontSize = 15.0f;
    p->Name->wrap = false;
    Engine::SceneObject* rows = CreateUiObject("Rows", o);
    RectOf(rows)->StretchToParent(glm::vec2(0.0f), glm::vec2(0.0f, -RowHeight));
    auto* layout = rows->AddComponent<Engine::UI::VerticalLayoutGroup>();
    layout->childForceExpandHeight = false;
    p->Group = layout;
    p->ItemPrefab = UITimeEditorItem::Prefab;
    o->SetActive(false);
    return p;
}

void UITimeEditorHierarchyPreview::Activate(const std::shared_ptr<Logic::Node>& node) {
    node_ = node;
    Owner()->SetActive(false);
    if (!node || !node->Parent) return;
    auto q = node->Parent->shared_from_this();
    Name->SetText(Extension::LocString("_parent") + ":" + LayerName(*q));
    const auto children = q->ReversedChildList();
    RectTransform* holder = RectOf(Group->Owner());
    Reset(
        static_cast<int>(children.size()),
        [&](int i, GroupItem* item) {
            auto* row = static_cast<UITimeEditorItem*>(item);
            RectOf(row->Owner())->SetSizeDelta(glm::vec2(0.0f, RowHeight));
            // The row prefab is shared with the clip editor, so its height is set here to match
            // the RowHeight used for the panel's size.
            if (auto* le = row->Owner()->GetComponent<LayoutElement>()) le->preferredHeight = RowHeight;
            row->Activate(nullptr, children[static_cast<size_t>(i)], q, holder, false, false);
            const bool self = children[static_cast<size_t>(i)] == node;
            row->Frame->Owner()->SetActive(self);
            if (self) row->Frame->color = UIStyle::Instance().FrameColor2();
        },
        "", false);
    // The extra RowHeight is for the title: 4 siblings give 30 * 4 + 30 = 150.
    RectOf(Owner())->SetSizeDelta(glm::vec2(Width, RowHeight * static_cast<float>(children.size()) + RowHeight));
}

void UITimeEditorHierarchyPreview::RefreshHorizontal() {
    if (node_.expired()) {
        Deactivate();
        return;
    }
    for (GroupItem* item : ItemList())
        if (auto* row = dynamic_cast<UITimeEditorItem*>(item)) row->RefreshHorizontal();
}

void UITimeEditorHierarchyPreview::Deactivate() { Owner()->SetActive(false); }

void UITimeEditorHierarchyPreview::ShowAt(float pointerY) {
    if (node_.expired()) return;
    Owner()->SetActive(true);
    Owner()->SetAsLastSibling();
    RectTransform* parent = RectOf(Owner())->ParentRect();
    const float h = parent ? parent->WorldRect().height : 0.0f;
    glm::vec2 local(0.0f);
    if (parent) parent->ScreenToLocal(glm::vec2(0.0f, pointerY + 0.1f * h), local);
    RectTransform* r = RectOf(Owner());
    // Anchored at the parent's lower-left corner: local y measured from the parent's bottom.
    const float bottom = parent ? -parent->Rect().height * parent->Pivot().y : 0.0f;
    // The local point is measured from the pivot, the anchored position from the bottom edge. With
    // an unscaled parent 1000 high, a pivot of 0.5 and the pointer at 300, the raised point is
    // 400, local y is -100, bottom is -500, and the result is 400.
    r->SetAnchoredPosition(glm::vec2(0.0f, local.y - bottom));
    // The clip editor skips refreshes while this overlay is hidden, so the rows are brought up to
    // date on showing.
    RefreshHorizontal();
}

} // namespace Quorvel::UI

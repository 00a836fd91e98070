/*
 * Builds and draws one box of the node strip. A registered template creates the object tree with
 * its optional parts hidden, and Activate then binds it to a layer and chooses which parts show. A
 * group below the root hides its own plate: its name, text colour and child dots are written onto
 * its head item. Sizes start from the strip height and the depth, and a size change climbs through
 * the holders to the root, which updates the strip's scroll content. A long press ends by handing
 * a box to the strip's drag.
 */
#include "ui/timeline/layers/UIPropNode.h"

#include "engine/ui/Canvas.h"
#include "core/Context.h"
#include "core/Extension.h"
#include "engine/gpu/RenderTexture.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/playback/PrefetchManager.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/timeline/LayerName.h"
#include "ui/timeline/TimeScroll.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/kit/PanelFrame.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
// Raycasts are off so that a plate lying over the box doesn't take the pointer from the box's own
// Image beneath it.
Image* plate(Engine::SceneObject* parent, const std::string& name, glm::vec4 color) {
    Engine::SceneObject* o = CreateUiObject(name, parent);
    auto* img = o->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = false;
    return img;
}

// The outline: four thin bars just inside the box.
Engine::SceneObject* frame(Engine::SceneObject* parent) {
    // Each side's anchors pin its bar to one edge and the offsets give it thickness inwards: the
    // top bar runs from y = -3 to 0 at the upper edge, the left one from x = 0 to 3. The bars
    // overlap at the corners. The object starts inactive, and SetVisual decides when it shows.
    Engine::SceneObject* f = CreateUiObject("Frame", parent);
    RectOf(f)->StretchToParent();
    const float t = 3.0f;
    struct Side {
        const char* name;
        glm::vec2 amin, amax, omin, omax;
    } sides[] = {{"T", {0, 1}, {1, 1}, {0, -t}, {0, 0}},
                 {"B", {0, 0}, {1, 0}, {0, 0}, {0, t}},
                 {"L", {0, 0}, {0, 1}, {0, 0}, {t, 0}},
                 {"R", {1, 0}, {1, 1}, {-t, 0}, {0, 0}}};
    for (const Side& s : sides) {
        Image* img = plate(f, s.name, glm::vec4(1.0f));
        RectTransform* r = RectOf(img->Owner());
        r->SetAnchors(s.amin, s.amax);
        r->SetOffsetMin(s.omin);
        r->SetOffsetMax(s.omax);
    }
    f->SetActive(false);
    return f;
}

void tintFrame(Engine::SceneObject* f, glm::vec4 c) {
    for (Engine::SceneObject* s : f->Children())
        if (auto* img = s->GetComponent<Image>()) img->color = c;
}
} // namespace

// The live viewport wins once it is over 1 unit tall. Before that, with no strip or one not laid
// out yet, the layout's metric is used, and failing that the constant 100. Size refreshes read
// this afresh, so a new strip height reaches a box at its next RefreshSize.
float UIPropNode::NodeHeight() {
    // The strip's region is the layout's node height tall; its own height keeps the boxes inside
    // it whichever placement made it.
    if (auto* strip = UINodeContainer::Instance(); strip && strip->Scroll && strip->Scroll->viewport->Height() > 1.0f)
        return strip->Scroll->viewport->Height();
    if (PanelFrame::HasLayout()) return static_cast<float>(PanelFrame::Metrics().NodeHeight);
    return DefaultNodeHeight;
}

// Stores pointers to the parts on the box, so the other methods can use them without a lookup.
// Parts that depend on the layer's kind or state start inactive, and the refresh methods switch
// them on.
void UIPropNode::RegisterTemplate() {
    Engine::Templates::Register(std::string("Prefab/UI/") + Prefab, [](Engine::SceneObject& root) {
        RectTransform* r = RectOf(&root);
        r->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(0.0f, 0.5f));
        r->SetPivot(glm::vec2(0.0f, 0.5f));
        r->SetSizeDelta(glm::vec2(80.0f));
        auto* box = root.AddComponent<UIPropNode>();
        box->Image = root.AddComponent<Engine::UI::Image>();
        box->ItemPrefab = Prefab;
        Engine::SceneObject* thumb = CreateUiObject("Thumb", &root);
        RectOf(thumb)->StretchToParent(glm::vec2(4.0f), glm::vec2(-4.0f));
        box->Thumb = thumb->AddComponent<RawImage>();
        box->Thumb->raycastTarget = false;
        thumb->SetActive(false);
        box->IconBkg = plate(&root, "IconBkg", glm::vec4(0.0f));
        // A long name (a text layer's text) ends at the box's edge instead of running into the next box.
        box->IconBkg->Owner()->AddComponent<Engine::UI::RectMask2D>();
        // The plate is 22 units high along the box's bottom edge and as wide as the box: the
        // anchors span the width, and the size's x of 0 adds nothing to it.
        RectTransform* ir = RectOf(box->IconBkg->Owner());
        ir->SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f, 0.0f));
        ir->SetPivot(glm::vec2(0.5f, 0.0f));
        ir->SetSizeDelta(glm::vec2(0.0f, 22.0f));
        box->LayerIcon = plate(box->IconBkg->Owner(), "LayerIcon", glm::vec4(1.0f));
        RectTransform* lr = RectOf(box->LayerIcon->Owner());
        lr->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(0.0f, 0.5f));
        lr->SetPivot(glm::vec2(0.0f, 0.5f));
        lr->SetSizeDelta(glm::vec2(16.0f));
        lr->SetAnchoredPosition(glm::vec2(3.0f, 0.0f));
        box->LayerIcon->preserveAspect = true;
        box->ClipIcon = plate(box->IconBkg->Owner(), "ClipIcon", glm::vec4(1.0f));
        RectTransform* cr = RectOf(box->ClipIcon->Owner());
        cr->SetAnchors(glm::vec2(1.0f, 0.5f), glm::vec2(1.0f, 0.5f));
        cr->SetPivot(glm::vec2(1.0f, 0.5f));
        cr->SetSizeDelta(glm::vec2(16.0f));
        box->ClipIcon->SetIcon("SVG/mask");
        box->ClipIcon->Owner()->SetActive(false);
        // The status icons sit right to left at the plate's end.
        auto status = [&](const char* name, const char* svg, float x) {
            Engine::UI::Image* img = plate(box->IconBkg->Owner(), name, glm::vec4(1.0f));
            RectTransform* sr = RectOf(img->Owner());
            sr->SetAnchors(glm::vec2(1.0f, 0.5f), glm::vec2(1.0f, 0.5f));
            sr->SetPivot(glm::vec2(1.0f, 0.5f));
            sr->SetSizeDelta(glm::vec2(16.0f));
            sr->SetAnchoredPosition(glm::vec2(-x, 0.0f));
            img->SetIcon(svg);
            img->Owner()->SetActive(false);
            return img;
        };
        // ClipIcon sits at offset 0 and is 16 wide, so steps of 18 leave a gap of 2 between the
        // icons: 0, 18, 36.
        box->TimeInterpIcon = status("TimeInterpIcon", "SVG/time", 18.0f);
        box->PrefetchIcon = status("PrefetchIcon", "SVG/loading", 36.0f);
        Engine::SceneObject* text = CreateUiObject("Text", box->IconBkg->Owner());
        // The left inset clears LayerIcon, which ends at 3 + 16 = 19, with 2 units to spare.
        RectOf(text)->StretchToParent(glm::vec2(21.0f, 0.0f), glm::vec2(-3.0f, 0.0f));
        box->Text = text->AddComponent<Label>();
        box->Text->fontSize = 13.0f;
        box->Text->wrap = false;
        box->Text->ellipsis = true; // a cut name says it is cut
        box->Subs = CreateUiObject("Subs", &root);
        // The bottom inset of 24 keeps the dots above the 22-unit name plate.
        RectOf(box->Subs)->StretchToParent(glm::vec2(6.0f, 24.0f), glm::vec2(-6.0f, -6.0f));
        auto* dots = box->Subs->AddComponent<HorizontalLayoutGroup>();
        dots->spacing = 3.0f;
        // The layout group places the dots but leaves their size alone; RefreshSubIcon makes them
        // 8 by 8.
        dots->childControlWidth = dots->childControlHeight = false;
        dots->childForceExpandWidth = dots->childForceExpandHeight = false;
        box->Subs->SetActive(false);
        box->AddBtn = ShellWidgets::IconButton(&root, "AddBtn", "SVG/add", 40.0f, [box] { box->OnClickAddBtn(); });
        box->AddBtn->Owner()->SetActive(false);
        box->HidedCover = plate(&root, "HidedCover", glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
        RectOf(box->HidedCover->Owner())->StretchToParent();
        box->HidedCover->Owner()->SetActive(false);
        box->ExportIcon = plate(&root, "ExportIcon", glm::vec4(1.0f));
        RectTransform* er = RectOf(box->ExportIcon->Owner());
        er->SetAnchors(glm::vec2(0.5f, 1.0f), glm::vec2(0.5f, 1.0f));
        er->SetPivot(glm::vec2(0.5f, 1.0f));
        er->SetSizeDelta(glm::vec2(30.0f));
        er->SetAnchoredPosition(glm::vec2(0.0f, -10.0f));
        box->ExportIcon->SetIcon("SVG/export");
        box->ExportIcon->preserveAspect = true;
        box->ExportIcon->Owner()->SetActive(false);
        Engine::SceneObject* caption = CreateUiObject("RootText", &root);
        RectTransform* rr = RectOf(caption);
        rr->SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f, 0.0f));
        rr->SetPivot(glm::vec2(0.5f, 0.0f));
        rr->SetSizeDelta(glm::vec2(0.0f, 24.0f));
        rr->SetAnchoredPosition(glm::vec2(0.0f, 6.0f));
        box->RootText = caption->AddComponent<Label>();
        box->RootText->fontSize = 14.0f;
        box->RootText->alignment = HAlign::Center;
        box->RootText->wrap = false;
        caption->SetActive(false);
        box->Frame = frame(&root);
        Engine::SceneObject* items = CreateUiObject("Items", &root);
        RectOf(items)->StretchToParent();
        auto* row = items->AddComponent<HorizontalLayoutGroup>();
        row->SetEnabled(false); // the box places its items itself (RefreshSize)
        box->Group = row;
    });
}

// Node is set before the refresh calls because they read it. The state is set again to its current
// value, as a reused box may still wear the look of its former layer.
void UIPropNode::Activate(const NodePtr& node) {
    Node = node;
    // A pooled box may have been the root's caption before.
    ExportIcon->Owner()->SetActive(false);
    RootText->Owner()->SetActive(false);
    // Just the height changes here; the width stays until RefreshSize works it out from the items.
    RectOf(Owner())->SetSizeDelta(glm::vec2(RectOf(Owner())->SizeDelta().x, NodeHeight()));
    UINode::Activate(node);
    SetState(curState_);
    RefreshThumb();
    RefreshIconState();
    // The root skips the plate and add button steps below. It clears the plate colour and dots of
    // its head item, which SetVisual turns into the caption.
    if (IsRoot()) {
        if (UINode* h = Head(); h && h != this) {
            if (auto* ph = dynamic_cast<UIPropNode*>(h)) {
                ph->IconBkg->color = glm::vec4(0.0f);
                ph->Subs->SetActive(false);
            }
        }
        RefreshSubIcon();
        return;
    }
    Subs->SetActive(false);
    AddBtn->Owner()->SetActive(false);
    RefreshSubIcon();
    if (IsGroup()) {
        // The head item carries the group's name, so the group's own plate is not needed.
        IconBkg->Owner()->SetActive(false);
    } else {
        IconBkg->Owner()->SetActive(true);
        if (IsTail()) {
            AddBtn->Owner()->SetActive(true);
            IconBkg->color = glm::vec4(0.0f);
        }
    }
    RefreshName();
}

void UIPropNode::OnExpand(bool flag) {
    UINode::OnExpand(flag);
    RefreshSubIcon(); // the dots show on collapsed groups only
}

// Without a target the texture pointer is cleared too, so a reused box doesn't keep the former
// layer's picture.
void UIPropNode::RefreshThumb() {
    const bool show = HasThumb() && Node && Node->UIRT;
    Thumb->Owner()->SetActive(show);
    Thumb->texture = show ? Node->UIRT : nullptr;
}

// Compares the shown texture with the wanted one, which is nullptr when HasThumb is false, and
// leaves early when they match. The canvas is thus marked dirty just when the picture's target has
// changed.
void UIPropNode::Update() {
    if (!Thumb || !Node || Thumb->texture == (HasThumb() ? Node->UIRT : nullptr)) return;
    RefreshThumb();
    Engine::UI::Canvas::MarkDirty();
}

// With a node height of 100, a group gets 80 with padding 10 at depth 1, and 60 with padding 5
// deeper down; a plain item gets 80, 60 and then 50 from depth 3 on. The root is left out because
// RefreshSize gives it the full height and its own padding.
void UIPropNode::SetPadding() {
    if (IsRoot()) return;
    const float N = NodeHeight();
    const int depth = Deepth();
    if (IsGroup()) {
        height_ = Unit = depth <= 1 ? N - 20.0f : N - 40.0f;
        pad_ = depth <= 1 ? 10 : 5;
    } else {
        height_ = Unit = depth <= 1 ? N - 20.0f : depth == 2 ? N - 40.0f : N - 50.0f;
        pad_ = 0;
    }
    // Makes the box square; when RefreshSize is the caller, it replaces the width right after.
    RectOf(Owner())->SetSizeDelta(glm::vec2(Unit, height_));
}

// A collapsed box is one unit plus both paddings wide, a group taking the unit of its first item:
// 60 + 2 * 10 = 80. An open one adds up its items' present widths and the gaps between them, so
// three items of 60 give 20 + 180 + 2 * 20 = 240. Items must therefore be sized before their
// holder.
float UIPropNode::GetExpandWidth() {
    const auto items = Items();
    float u = Unit;
    if (IsGroup() && !items.empty())
        if (auto* h = dynamic_cast<UIPropNode*>(items.front())) u = h->Unit;
    const float pad = static_cast<float>(pad_) * 2.0f;
    if (!Expanded && !IsRoot()) return u + pad;
    float sum = 0.0f;
    for (UINode* i : items) sum += RectOf(i->Owner())->SizeDelta().x;
    return pad + sum + Spacing * static_cast<float>(std::max<int>(0, static_cast<int>(items.size()) - 1));
}

// Uses the same padding and spacing as GetExpandWidth, so the two must change together. With
// padding 10 and three items of 60, the items start at 10, 90 and 170, and the last ends at 230,
// which leaves the right padding of a 240 box. A collapsed box keeps just its first item active.
void UIPropNode::layoutItems() {
    const auto items = Items();
    const bool open = Expanded || IsRoot();
    float x = static_cast<float>(pad_);
    for (size_t k = 0; k < items.size(); ++k) {
        UINode* i = items[k];
        const bool shown = open || k == 0;
        i->Owner()->SetActive(shown);
        if (!shown) continue;
        RectTransform* r = RectOf(i->Owner());
        r->SetAnchors(glm::vec2(0.0f, 0.5f), glm::vec2(0.0f, 0.5f));
        r->SetPivot(glm::vec2(0.0f, 0.5f));
        r->SetAnchoredPosition(glm::vec2(x, 0.0f));
        x += r->SizeDelta().x + Spacing;
    }
}

// A box's width depends on its items, so a change is passed up: each holder recomputes in turn
// until the root, which updates the strip's scroll content instead. SetPadding must come before
// GetExpandWidth, which reads the pad_ and Unit it sets.
void UIPropNode::RefreshSize() {
    if (IsRoot()) {
        pad_ = 10;
        RectOf(Owner())->SetSizeDelta(glm::vec2(GetExpandWidth(), NodeHeight()));
        layoutItems();
        if (auto* strip = UINodeContainer::Instance()) strip->RefreshContent();
        return;
    }
    SetPadding();
    RectOf(Owner())->SetSizeDelta(glm::vec2(GetExpandWidth(), height_));
    layoutItems();
    if (auto* up = dynamic_cast<UIPropNode*>(Holder())) up->RefreshSize();
}

// Goes down the tree while RefreshSize goes up it. The first size may rest on old item widths, but
// an item that resizes itself in the loop makes this box recompute, so the widths agree at the
// end.
void UIPropNode::RefreshState() {
    if (IsTail()) return;
    RefreshSize();
    SetState(curState_);
    for (UINode* i : Items()) i->RefreshState();
    RefreshSubIcon();
}

void UIPropNode::SetVisual(bool selected, glm::vec4 c) {
    const UIStyle& style = UIStyle::Instance();
    // This state just puts a frame in the second highlight colour on the box; plate, text and head
    // keep the colours of the look drawn before.
    if (curState_ == EState::Selected2) {
        Frame->SetActive(true);
        tintFrame(Frame, style.HighlightColor2());
        RefreshSubIcon();
        return;
    }
    Image->color = c;
    Frame->SetActive(selected);
    tintFrame(Frame, style.Front(0));
    if (IsRoot()) {
        // The root's head item is the project's caption: export icon and name, no plate.
        if (auto* h = dynamic_cast<UIPropNode*>(Head()); h && h != this) {
            h->IconBkg->Owner()->SetActive(false);
            h->ExportIcon->Owner()->SetActive(true);
            h->RootText->Owner()->SetActive(true);
            h->RootText->SetText(LayerName(*Node));
            h->RootText->bold = selected;
            h->ExportIcon->color = h->RootText->color = selected ? style.Front(0) : style.Front(1);
            // Adding 0.2 to each channel, alpha included, sets the caption box off from the root
            // behind it.
            h->Image->color = c + glm::vec4(0.2f);
        }
    } else if (IsTail()) {
        IconBkg->color = glm::vec4(0.0f);
    } else {
        IconBkg->color = c;
    }
    // Serves head items, whether the group colours its head or the head colours itself; other
    // items get the contrast colour worked out below.
    const glm::vec4 head = selected ? style.Front(0) : style.Front(2);
    if (IsGroup()) {
        if (auto* h = dynamic_cast<UIPropNode*>(Head()); h && h != this) {
            h->Text->color = head;
            h->Text->bold = selected;
        }
    } else if (IsHead()) {
        Text->color = head;
        Text->bold = selected;
    } else {
        // The text is the box colour inverted and boosted by 1.5, to stand out from it: a channel
        // of 0.2 gives 0.8 * 1.5 = 1.2, clamped to 1, and one of 0.8 gives 0.3. When selected,
        // that 0.3 becomes 0.45. Alpha ends at 1 in both cases.
        glm::vec4 t((1.0f - c.r) * 1.5f, (1.0f - c.g) * 1.5f, (1.0f - c.b) * 1.5f, 1.5f);
        if (selected) t = glm::vec4(glm::vec3(t) * 1.5f, 1.0f);
        Text->color = glm::clamp(t, glm::vec4(0.0f), glm::vec4(1.0f));
        Text->bold = selected;
    }
    RefreshSubIcon();
}

// A group writes its name on its head's label, which the head's own RefreshName fills from the
// head's node, so whichever runs last decides the text. A group without a holder writes an empty
// one. Labels are first switched on and then hidden case by case, so the order of the steps
// matters.
void UIPropNode::RefreshName() {
    if (!Node) return;
    Text->Owner()->SetActive(true);
    Text->SetText(LayerLabel(*Node));
    if (IsGroup()) {
        Text->Owner()->SetActive(false);
        if (auto* h = dynamic_cast<UIPropNode*>(Head()); h && h != this) {
            h->Text->Owner()->SetActive(true);
            h->Text->SetText(Holder() ? Node->Name : "");
        }
    }
    if (IsTail() || (IsHead() && Logic::IsKind(Node.get(), Logic::kNodeCamera))) Text->Owner()->SetActive(false);
    // A status icon takes the name's place on the plate.
    for (Engine::UI::Image* icon : {ClipIcon, TimeInterpIcon, PrefetchIcon})
        if (icon && icon->Owner()->ActiveSelf()) Text->Owner()->SetActive(false);
}

// The icons' active flags must be set before RefreshName runs, because it hides the name when one
// of them is on. A group's clipping mark is read from its head's node, while the two video marks
// come from the box's own node and stay off unless that is a video layer.
void UIPropNode::RefreshIconState() {
    if (!Node) return;
    Engine::UI::Image* icons[] = {ClipIcon, TimeInterpIcon, PrefetchIcon};
    bool shown[] = {false, false, false};
    if (!IsTail()) {
        const UINode* src = IsGroup() ? Head() : this;
        shown[0] = src && src->Node && src->Node->IsClippingMask();
        if (auto* video = dynamic_cast<Logic::NodeMediaVideo*>(Node.get())) {
            shown[1] = video->TimeInterp != Logic::NodeMediaVideo::ETimeInterpolation::FrameSampling;
            shown[2] = video->AssetVideo && Logic::PrefetchManager::ContainsPrefetch(*video->AssetVideo);
        }
    }
    // White icons would be lost on a white selected box, so they turn black when the style reports
    // a white colour.
    const bool dark = curState_ == EState::Selected && UIStyle::Instance().IsWhiteColor();
    for (int i = 0; i < 3; ++i) {
        icons[i]->Owner()->SetActive(shown[i]);
        icons[i]->color = dark ? glm::vec4(0, 0, 0, 1) : glm::vec4(1.0f);
    }
    // An empty name means no icon and hides LayerIcon, which is how groups and tails end up
    // without one.
    const std::string icon = Node->IsGroup() || IsTail() ? std::string() : UIStyle::LoadNodeIcon(Node.get());
    LayerIcon->Owner()->SetActive(!icon.empty());
    if (!icon.empty()) LayerIcon->SetIcon(icon);
    RefreshName();
}

// A group's dots live in its head item's Subs. That is why a head leaves its own Subs alone here:
// hiding it would undo what the group has set up. The dots are made anew on each call, even while
// the group is open and they stay hidden.
void UIPropNode::RefreshSubIcon() {
    if (!IsGroup() || IsRoot()) {
        if (!IsHead()) Subs->SetActive(false);
        return;
    }
    auto* h = dynamic_cast<UIPropNode*>(Head());
    if (!h || h == this) return;
    for (Engine::SceneObject* d : h->Subs->Children()) Engine::SceneObject::DestroyImmediate(d);
    const auto& children = Node->Children();
    h->Subs->SetActive(!children.empty() && !Expanded);
    // Children are taken from last to first, so the last child's dot is the first in the row.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Engine::SceneObject* dot = CreateUiObject("Dot", h->Subs);
        RectOf(dot)->SetSizeDelta(glm::vec2(8.0f));
        auto* img = dot->AddComponent<Engine::UI::Image>();
        img->raycastTarget = false;
        img->color = glm::vec4((*it)->Color.r, (*it)->Color.g, (*it)->Color.b, 1.0f);
    }
}

void UIPropNode::OnClickAddBtn() {
    // The button's callback brings no pointer event, so a default one is made for Tap.
    PointerEventData e;
    Tap(&e);
}

void UIPropNode::OnLongPress() {
    GroupItem::OnLongPress();
    Tap(nullptr);
    UIPropNode* drag = this;
    // A head stands for its group, so the drag takes the whole group, collapsed first so that it
    // moves as one narrow box. The root's own head stops here, since the root itself is not
    // dragged.
    if (IsHead()) {
        auto* g = dynamic_cast<UIPropNode*>(Holder());
        if (!g || g->IsRoot()) return;
        g->OnExpand(false);
        drag = g;
    } else if (!IsFill()) {
        return;
    }
    if (auto* strip = UINodeContainer::Instance()) strip->BeginReorder(drag);
}

} // namespace Quorvel::UI

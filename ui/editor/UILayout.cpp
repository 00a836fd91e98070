/*
 * Turns the screen's shape and orientation into insets and row heights, then writes them into
 * RectTransform offsets. Reset works out the numbers and the panes; Refresh applies the insets and
 * re-places the panels in a fixed order, at once or through the dispatcher. The metrics are
 * members shared by both paths, so a changed screen needs Reset before Refresh. The splitter turns
 * drag positions into a view height and, in landscape, a pane split, then re-enters the layout to
 * move everything else along.
 */
#include "ui/editor/UILayout.h"
#include "model/OpenProject.h"

#include "core/Config.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/PlayerConfig.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "ui/editor/UIAdjust.h"
#include "ui/kit/PressDrag.h"
#include "ui/kit/SafeInsets.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/timeline/UITimeBar.h"
#include "ui/timeline/UITimeEditor.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::UI {
namespace {
bool Landscape() { return Config::Instance().Orientation() == EOrientation::Landscape; }

// Left and bottom live in the minimum offset, right and top in the maximum, so each setter
// rewrites one component and keeps the other. Moving the right or top edge inwards takes a
// negative value: SetTop(r, -40) lowers the top edge by 40.
void SetLeft(Engine::UI::RectTransform* r, float v) {
    if (r) r->SetOffsetMin({v, r->OffsetMin().y});
}
void SetRight(Engine::UI::RectTransform* r, float v) {
    if (r) r->SetOffsetMax({v, r->OffsetMax().y});
}
void SetBottom(Engine::UI::RectTransform* r, float v) {
    if (r) r->SetOffsetMin({r->OffsetMin().x, v});
}
void SetTop(Engine::UI::RectTransform* r, float v) {
    if (r) r->SetOffsetMax({r->OffsetMax().x, v});
}
void Fill(Engine::UI::RectTransform* r) {
    if (r) {
        r->SetOffsetMin({0, 0});
        r->SetOffsetMax({0, 0});
    }
}
void CopyOffsets(Engine::UI::RectTransform* to, const Engine::UI::RectTransform* from) {
    if (to && from) {
        to->SetOffsetMin(from->OffsetMin());
        to->SetOffsetMax(from->OffsetMax());
    }
}
void CopyHorizontal(Engine::UI::RectTransform* to, const Engine::UI::RectTransform* from) {
    if (to && from) {
        SetLeft(to, from->OffsetMin().x);
        SetRight(to, from->OffsetMax().x);
    }
}
void Show(Engine::UI::RectTransform* r, bool on) {
    if (r) r->Owner()->SetActive(on);
}
} // namespace

void UILayout::OnCreated() {
    Widget::OnCreated();
    PanelFrame::SetLayout(this);
}

// Undoes the registration made in OnCreated, so PanelFrame is not left referring to a destroyed
// layout.
void UILayout::OnDestroy() { PanelFrame::ForgetLayout(this); }

void UILayout::Reset() {
    const glm::vec2 screen = Engine::UI::Canvas::ScreenSize();
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    // Returning here leaves the previous metrics in force and keeps the division below from using
    // a zero width.
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) return;
    // Height over width: 1080 by 1920 gives about 1.78, 1920 by 1080 gives 0.5625.
    const float c = screen.y / screen.x;
    if (Landscape()) resetLandscape(c, screen);
    else resetPortrait(c, screen);
    // Has to follow the orientation step, which sets PramItemHeight: a row of 70 gives a header of
    // 60.
    PropHeaderHeight = PramItemHeight - 10;
    SetBottom(Bottom, BottomOffset);
    SetTop(Bottom, 0);
    SetLeft(Bottom, 0);
    SetRight(Bottom, 0);
}

// A desktop window's safe area is the whole screen, so the bottom inset comes out 0 there.
void UILayout::resetPortrait(float c, glm::vec2 screen) {
    // Clears what an earlier landscape layout may have left in these offsets, so a turn back to
    // portrait starts from plain regions.
    SetLeft(LandscapeLeft, 0);
    SetBottom(LandscapeLeft, 0);
    SetRight(LandscapeRight, 0);
    SetTop(LandscapeRight, 0);
    Fill(LineContainerLeft);
    Fill(LineContainerRight);
    Fill(LineContainerFull);
    Show(LandscapeLeft, false);
    Show(LandscapeRight, false);
    Show(LandscapeFull, false);
    TopOffset = PlayerConfig::UISafeAreaY();
    BottomOffset = 0;
    // The real screen shape is tested as well as the configured orientation, so the extra inset is
    // not added while the two disagree.
    if (Env::IsiPad() && screen.x < screen.y) BottomOffset = 40;
    LeftOffset = 0;
    // At 1080 by 1920 the three heights come to about 71, 53 and 102, all inside their limits. At
    // 3 by 4 the products are 53, 40 and 76, so the lower limits 60, 50 and 100 apply.
    PramItemHeight = std::clamp(40 * c, 60.0f, 80.0f);
    TimeItemHeight = std::clamp(30 * c, 50.0f, 65.0f);
    NodeHeight = std::clamp(static_cast<int>(57.5f * c), 100, 115);
    Fill(PanelFrame::Get().PopupContainerProp.Get());
    Fill(PanelFrame::Get().PopupContainerNode.Get());
    Fill(ParamEditor);
    Fill(ExportEditor);
    SetLeft(ColorPicker, 0);
    SetRight(ColorPicker, 0);
}

void UILayout::resetLandscape(float c, glm::vec2 screen) {
    Show(LandscapeLeft, true);
    Show(LandscapeRight, true);
    Show(LandscapeFull, true);
    TopOffset = 0;
    BottomOffset = 0;
    if (Env::IsiPad() && screen.x > screen.y) {
        TopOffset = 40;
        BottomOffset = 44;
    }
    LeftOffset = PlayerConfig::UISafeAreaX() * 0.5f;
    const float leftW = UIAdjust::LEFT_WIDTH(), rightW = UIAdjust::RIGHT_WIDTH();
    // The pane at the screen's left edge starts after the safe inset; the far pane ends at the edge.
    if (PlayerConfig::LandscapeUILayout() == 0) {
        // The widths are the room kept free beside a pane, not the pane's own size: with anchors
        // stretched over a parent 1000 wide, a LEFT_WIDTH of 600 puts this right edge at 400.
        SetLeft(LandscapeLeft, LeftOffset);
        SetRight(LandscapeLeft, -leftW);
        SetLeft(LandscapeRight, rightW);
        SetRight(LandscapeRight, 0);
    } else {
        SetLeft(LandscapeRight, LeftOffset);
        SetRight(LandscapeRight, -rightW);
        SetLeft(LandscapeLeft, leftW);
        SetRight(LandscapeLeft, 0);
    }
    SetTop(LandscapeLeft, -TopOffset);
    SetTop(LandscapeRight, -TopOffset);
    // The line containers copy offsets just written to the panes, so this must stay after the
    // branch above.
    if (LineContainerLeft && LandscapeLeft) SetRight(LineContainerLeft, LandscapeLeft->OffsetMax().x);
    if (LineContainerRight && LandscapeRight) SetLeft(LineContainerRight, LandscapeRight->OffsetMin().x);
    Fill(LineContainerFull);
    // At 1920 by 1080 all three products exceed their limits and give 70, 60 and 105. At 2400 by
    // 1080 they give 63, 54 and, from 94 raised to the minimum, 95.
    PramItemHeight = std::clamp(140 * c, 60.0f, 70.0f);
    TimeItemHeight = std::clamp(120 * c, 50.0f, 60.0f);
    NodeHeight = std::clamp(static_cast<int>(210 * c), 95, 105);
    CopyOffsets(PanelFrame::Get().PopupContainerProp.Get(), LandscapeLeft);
    CopyOffsets(PanelFrame::Get().PopupContainerNode.Get(), LandscapeRight);
    CopyHorizontal(ColorPicker, LandscapeLeft);
    for (Engine::UI::RectTransform* r : {ParamEditor, ExportEditor}) {
        CopyHorizontal(r, LandscapeLeft);
        // For ParamEditor these edges are a starting value that placeParamEditor replaces once a
        // project is open; it does not touch ExportEditor.
        SetTop(r, -(TopOffset + 60));
        SetBottom(r, BottomOffset + 180);
    }
}

void UILayout::Refresh(bool delay) {
    if (!delay) {
        refreshNow();
        return;
    }
    // The queued call may run after this layout is destroyed, so it holds a handle and checks it
    // instead of capturing the raw pointer.
    Engine::Handle<UILayout> self(this);
    if (Dispatcher* d = Dispatcher::Main()) {
        d->Enqueue(
            [self] {
                if (UILayout* l = self.Get()) l->refreshNow();
            },
            1);
    } else {
        refreshNow();
    }
}

void UILayout::refreshNow() {
    SetTop(Group, -TopOffset);
    SetBottom(Group, BottomOffset);
    // The other screens (MINI, the template player and loader, the dialog, the layer manager) keep
    // clear of the same insets through their frames.
    SafeInsets::Set(TopOffset, BottomOffset, LeftOffset);
    // The insets above are applied even without an open project; only the panel placement needs
    // one.
    if (!Quorvel::OpenProject::Current().Root || !PropContainer) return;
    placePanels();
}

// Steps 3 to 7 of the refresh: the regions around the view, the clip editor (it reaches down to
// the bottom band in landscape), the property panel down to the bottom band, then the panels
// that have their own placement.
void UILayout::placePanels() {
    if (PlaceRegions) PlaceRegions();
    UITimeEditor* clips = UITimeEditor::Instance();
    if (Landscape() && clips) clips->Layout();
    // The remaining height can come out negative when the bottom band is tall, hence the floor at
    // 0.
    if (PropContainer) PropContainer->SetHeight(std::max(GetBottomScrollHeight(PropContainer), 0.0f));
    placeParamEditor();
    if (RegionsPlaced) RegionsPlaced();
}

// Landscape: over the left pane below its status bar; portrait: from the status bar's lower edge.
// Both end at the bottom band; in landscape one row lower while the editor shows its parameter
// row collapsed.
void UILayout::placeParamEditor() {
    if (!ParamEditor) return;
    UIParamEditor* editor = UIParamEditor::Instance();
    float bottom = BottomHeight();
    if (Landscape()) {
        // With a band of 240 and a row of 70, a collapsed row moves the editor's lower edge down
        // to 170.
        if (editor && editor->ParamItem && editor->ParamItem->Owner()->ActiveInHierarchy() &&
            !editor->ParamItem->Expanded())
            bottom -= PramItemHeight;
        SetTop(ParamEditor, -(TopOffset + 60));
    } else {
        // The bar's lower edge is its anchored y less its height: y 0 and height 60 give -60, the
        // same as the fallback. A TopOffset of 40 then puts the editor's top at -100.
        const float s = Status ? Status->AnchoredPosition().y - Status->Height() : -60.0f;
        SetTop(ParamEditor, s - TopOffset);
    }
    SetBottom(ParamEditor, bottom);
    // Told last, when both edges are final, so the editor measures its new size.
    if (editor) editor->OnLayoutChanged();
}

// Runs within the drag step so the panes follow the pointer. Reset picks up the new split; Group
// and SafeInsets are left alone.
void UILayout::RefreshDynamicLandscape() {
    if (!Quorvel::OpenProject::Current().Root || !PropContainer || !Landscape()) return;
    Reset();
    placePanels();
}

float UILayout::GetBottomScrollHeight(const Engine::UI::RectTransform* rect) {
    const float anchoredY = rect ? rect->AnchoredPosition().y : 0.0f;
    // The anchored y is negative below the top, so adding it takes off what lies above: height
    // 1000, band 300, y -200 and inset 40 leave 460. The result may be negative, so callers clamp
    // it.
    float h = Rect()->Height() - BottomHeight() + anchoredY - TopOffset;
    // The expanded time bar grows upwards over the bottom band in portrait.
    if (UITimeBar* bar = UITimeBar::Instance(); bar && bar->Expanded() && !Landscape()) h -= bar->UpperHeight;
    return h;
}

void UILayoutSplit::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void UILayoutSplit::OnBeginDrag(Engine::UI::PointerEventData& e) {
    // The start point and split are kept for the whole drag, and each step works from them, so
    // rounding does not build up from step to step.
    dragged_ = true;
    if (Layout && Layout->Group) Layout->Group->ScreenToLocal(e.position, startPoint_);
    startLeftData_ = PanelFrame::PaneSplit();
}

void UILayoutSplit::OnDrag(Engine::UI::PointerEventData& e) { step(e.position); }

void UILayoutSplit::OnEndDrag(Engine::UI::PointerEventData& e) {
    dragged_ = false;
    step(e.position);
}

void UILayoutSplit::OnPointerUp(Engine::UI::PointerEventData&) {
    // After a drag this relies on running before OnEndDrag, while dragged_ is still set; otherwise
    // the release would count as a tap and go back.
    if (dragged_) return;
    if (Layout && Layout->OnBack) Layout->OnBack();
}

void UILayoutSplit::step(glm::vec2 screen) {
    UILayout* layout = Layout;
    if (!layout || !layout->Group) return;
    glm::vec2 p;
    if (!layout->Group->ScreenToLocal(screen, p)) return;
    const float groupH = layout->Group->Height();
    // Shifts a y measured from the group's middle to one measured from its bottom: in a group 800
    // high, 100 becomes 500 and the view gets the remaining 300.
    p.y += groupH * 0.5f;
    if (layout->View) layout->View->SetHeight(std::max(groupH - p.y, 0.0f));
    if (layout->ViewHeightSet) layout->ViewHeightSet();
    SetBottom(layout->LineContainerRight, p.y);
    if (Landscape()) {
        // The sign depends on which side the panes are on: from a split of 500, a move of 30 to
        // the right gives 470 in layout 0 and 530 in the swapped one.
        const float dx = p.x - startPoint_.x;
        PanelFrame::SetPaneSplit(PlayerConfig::LandscapeUILayout() == 0 ? startLeftData_ - dx : startLeftData_ + dx);
        layout->RefreshDynamicLandscape();
    } else {
        layout->Refresh(true);
    }
    if (layout->ViewHeightChanged) layout->ViewHeightChanged();
}

void UIAdjustObj::Start() {
    // SizeAdj must be filled in before Start runs, since its default of zero would give the object
    // no size on a PC.
    if (!Env::IsPC()) return;
    Rect()->SetWidth(SizeAdj.x);
    Rect()->SetHeight(SizeAdj.y);
}

} // namespace Quorvel::UI

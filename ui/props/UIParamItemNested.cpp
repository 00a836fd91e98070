/*
 * Lets a row carry rows of its own. Height flows upward: when the inner list is laid out or an
 * inner row calls Refresh, this row takes a new height and tells the list it stands in. Refreshes
 * flow downward through `uiParams_`, which derived rows fill. Text and scroll updates stop at a
 * closed row, while key frame, highlight and indicator calls pass through it.
 */
#include "ui/props/UIParamItemNested.h"

#include "engine/ui/RectTransform.h"
#include "ui/kit/RowList.h"
#include "ui/kit/UIStyle.h"
#include "ui/props/PropTemplates.h"

namespace Quorvel::UI {

float UIParamItemNested::GetHeight() {
    // With a parameter height of 100 a closed row is 0.7 * 100 + 5 = 75 high; open over inner
    // content of 200 it is 275.
    float h = 0.7f * PropTemplates::ParamHeight() + 5;
    if (!Expanded() || !Group) return h;
    if (const RowList* inner = Group->GetComponent<RowList>()) h += inner->ContentHeight();
    return h;
}

void UIParamItemNested::placeTitle(float h) {
    if (Header) {
        Engine::UI::RectTransform* r = Engine::UI::RectOf(Header);
        r->SetSizeDelta({r->SizeDelta().x, 0.7f * h});
    }
    if (Group) {
        Engine::UI::RectTransform* r = Engine::UI::RectOf(Group);
        r->SetOffsetMax({r->OffsetMax().x, -0.7f * h});
        r->SetOffsetMin({r->OffsetMin().x, 0});
        // The callback holds this row's pointer and ignores the height it is given, since
        // GetHeight reads the inner list itself.
        if (RowList* inner = Group->GetComponent<RowList>())
            inner->OnLaidOut = [this](float) { SetHeight(GetHeight()); };
    }
    for (Engine::UI::Image* f : Fronts) f->color = UIStyle::Instance().Front(0);
}

void UIParamItemNested::expandInner(bool flag, bool turnIcon) {
    for (UIParamItem* row : uiParams_) row->Expand(row->Expanded());
    if (Group) Group->SetActive(flag);
    // Closed, the inner rows were passed over by every text refresh: an edit made meanwhile (a
    // canvas tool's drag, an undo) shows once they open.
    if (flag) RefreshText();
    // The height follows Expanded(), not `flag`, so the stored state must already agree with
    // `flag` when this runs.
    Refresh();
    if (Icon && turnIcon) Engine::UI::RectOf(Icon->Owner())->SetLocalZRotation(flag ? 90.0f : 0.0f);
    if (Bkg) Bkg->color = UIStyle::Instance().Bkg(flag ? 3 : 2);
}

void UIParamItemNested::Refresh() {
    SetHeight(GetHeight());
    RowList::RowChanged(Owner());
}

void UIParamItemNested::Highlight(bool flag, bool recenter, float fade, float delay, EHighlight type) {
    for (UIParamItem* row : uiParams_) row->Highlight(flag, recenter, fade, delay, type);
}
void UIParamItemNested::UpdateIndicatorPos(float p) {
    for (UIParamItem* row : uiParams_) row->UpdateIndicatorPos(p);
}
void UIParamItemNested::ShowPlayIndicatorPos(bool active, float p) {
    for (UIParamItem* row : uiParams_) row->ShowPlayIndicatorPos(active, p);
}
void UIParamItemNested::SyncScroll(glm::vec2 normPos) {
    if (!Expanded()) return;
    for (UIParamItem* row : uiParams_) row->SyncScroll(normPos);
}
void UIParamItemNested::ResetKeyFrames() {
    for (UIParamItem* row : uiParams_) row->ResetKeyFrames();
}
void UIParamItemNested::RefreshKeyFrames() {
    for (UIParamItem* row : uiParams_) row->RefreshKeyFrames();
}
void UIParamItemNested::SortKeyFrames() {
    for (UIParamItem* row : uiParams_) row->SortKeyFrames();
}
void UIParamItemNested::RefreshInPlace() {
    for (UIParamItem* row : uiParams_) row->RefreshInPlace();
}

void UIParamItemNested::RefreshText() {
    if (!Expanded()) return;
    for (UIParamItem* row : uiParams_) row->RefreshText();
}

} // namespace Quorvel::UI

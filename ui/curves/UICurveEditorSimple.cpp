/*
 * Shows one segment of a parameter's curve stretched over a fixed canvas, with the start key at
 * the bottom left and the end key at the top right, even when the value falls. Menu clicks and
 * handle drags write to cur_ and next_, copy the shape to linked channels and then redraw. The two
 * handles and the editor work together: a handle opens and closes the edit, while DragHandle in
 * the editor turns the pointer position into key data. Activate must run before any drawing,
 * because it creates the lines that RefreshCurve fills, and Deactivate removes them again.
 */
#include "ui/curves/UICurveEditorSimple.h"

#include "core/Config.h"
#include "core/Context.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLineRenderer.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/SetParam.h"
#include "ui/curves/ParamNotify.h"
#include "ui/curves/CurveLines.h"
#include "ui/curves/CurveWidgets.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/curves/UIParamKey.h"
#include "ui/curves/UIParamTimeLine.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PressDrag.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quorvel::UI {

using Data::PKeyFrame;
using Engine::UI::Image;
using Engine::UI::RectOf;
using Engine::UI::UiLineRenderer;
using H = Data::PKeyFrame::EHandle;

namespace {
constexpr float kRow = CurveWidgets::RowHeight;

// The line gets an object of its own that fills the parent, so removing a line means destroying
// its Owner(), as destroyLines and the handles do.
UiLineRenderer* MakeLine(Engine::SceneObject* parent, const std::string& name, float width, glm::vec4 color,
                         bool dashed) {
    Engine::SceneObject* o = Engine::UI::CreateUiObject(name, parent);
    RectOf(o)->StretchToParent();
    auto* l = o->AddComponent<UiLineRenderer>();
    l->width = width;
    l->color = color;
    l->textureMode = dashed ? UiLineRenderer::TextureMode::Dashed : UiLineRenderer::TextureMode::Solid;
    l->textureScale = 4.0f;
    return l;
}

// True for the kinds whose single handle edits CP2 instead of a tangent. Bezier is ruled out
// explicitly because OnClickMenuCurve switches to it without resetting Interpolation, so an
// earlier Bounce can still be stored in the key.
bool Shaped(const PKeyFrame& k) {
    return k.Handle != H::Bezier &&
           (k.Interpolation == EInterpolation::Bounce || k.Interpolation == EInterpolation::Elastic);
}

std::string Value2(float v) {
    // Large enough for any finite float: 39 digits, sign, point, two decimals, both brackets and
    // the terminator make 46 characters.
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.2f)", static_cast<double>(v));
    return buf;
}
} // namespace

// --- handle ---

void UICurveCPSimple::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

// Type 0 is the handle at the start of the segment, type 1 the one at its end. Calling it again
// replaces the old line, so repeated activation does not pile up lines.
void UICurveCPSimple::Init(UICurveEditorSimple* editor, int type) {
    editor_ = editor;
    type_ = type;
    if (line_) Engine::SceneObject::Destroy(line_->Owner());
    line_ = MakeLine(editor->LineRoot, "line_bezier" + Owner()->Name(), 0.6f * Config::Instance().LINE_WIDTH(),
                     UIStyle::Instance().PaletteColor(7), false);
}

// The line sits under the editor's LineRoot and not under this widget, so it has to be shown and
// hidden separately.
void UICurveCPSimple::SetActive(bool flag) {
    Owner()->SetActive(flag);
    if (line_) line_->Owner()->SetActive(flag);
}

// Removes only the line. The handle widget itself stays and gets a new line from Init at the next
// activation.
void UICurveCPSimple::Destroy() {
    if (line_) Engine::SceneObject::Destroy(line_->Owner());
    line_ = nullptr;
}

// Maps the stored offsets to the screen; DragHandle is its inverse, so the two formulas have to
// change together. Both keys are read without a check, which is why Draw tests for a segment
// first.
glm::vec2 UICurveCPSimple::Position() const {
    const glm::vec4 a = editor_->Area();
    const float w = a.z - a.x, h = a.w - a.y, dx = editor_->Dx(), dy = editor_->Dy();
    const PKeyFrame& k0 = *editor_->Cur();
    const PKeyFrame& k1 = *editor_->NextKey();
    if (type_ == 0) {
        // CP2.x runs from 0 to 0.5 across the canvas, hence the factor 2: on a canvas 400 wide,
        // 0.25 lies 200 from the left edge.
        if (Shaped(k0)) return {std::min(a.x + w * 2.0f * k0.CP2.x, a.z), a.y + h * k0.CP2.y};
        // Tangents are stored in curve units and divided by the segment's size: CP1.x of 0.25 on a
        // segment 0.5 wide lands in the middle of the canvas. On a falling segment both CP1.y and
        // dy are negative for a handle above the start, so it still appears upwards.
        return {std::min(a.x + w * k0.CP1.x / dx, a.z), a.y + h * k0.CP1.y / dy};
    }
    // CP0 is an offset back from the end key, so it is added to the top right corner and is
    // normally negative in x.
    return {std::max(a.z + w * k1.CP0.x / dx, a.x), a.w + h * k1.CP0.y / dy};
}

void UICurveCPSimple::Draw() {
    if (!editor_ || !editor_->HasSegment()) return;
    const glm::vec2 p = Position();
    PlaceAtScreen(Rect(), p);
    const glm::vec4 a = editor_->Area();
    const glm::vec2 corner = type_ == 0 ? glm::vec2(a.x, a.y) : glm::vec2(a.z, a.w);
    CurveLines::SetScreenPoints(line_, CurveLines::Straight(corner, p));
}

void UICurveCPSimple::OnBeginDrag(Engine::UI::PointerEventData&) {
    if (!editor_ || !editor_->Param()) return;
    // Remembers that the gesture and the edit were opened, so OnEndDrag closes them once and
    // ignores an end that had no begin.
    dragging_ = true;
    UIParamEditor::BeginGesture();
    editor_->HandleEdit().Begin(editor_->Param());
}

void UICurveCPSimple::OnDrag(Engine::UI::PointerEventData& e) {
    if (editor_) editor_->DragHandle(type_, e.position);
}

void UICurveCPSimple::OnEndDrag(Engine::UI::PointerEventData&) {
    if (!editor_ || !editor_->Param() || !dragging_) return;
    dragging_ = false;
    // Closes the edit opened in OnBeginDrag before the listeners are told, so they see the
    // finished change.
    editor_->HandleEdit().End();
    UIParamEditor::EndGesture();
    editor_->HighlightFrame(false);
    NotifyKeyChanged(*editor_->Param());
    editor_->SyncPathCurve();
}

// --- editor ---

UICurveEditorSimple* UICurveEditorSimple::Create(Engine::SceneObject* parent) {
    const UIStyle& style = UIStyle::Instance();
    Engine::SceneObject* o = Engine::UI::CreateUiObject("CurveEditorSimple", parent);
    RectOf(o)->StretchToParent();
    auto* e = o->AddComponent<UICurveEditorSimple>();
    e->Parent = o;
    // Leaves room for the header that BuildHeader puts on top. Below it come three rows of kRow
    // each: tabs, curve kinds, eases; the canvas starts 34 under them.
    const float top = UIParamHeader::TitleHeight + UIParamHeader::StripHeight;
    auto row = [&](const char* name, float y) {
        Engine::SceneObject* r = Engine::UI::CreateUiObject(name, o);
        ShellWidgets::Place(r, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -y}, {0.0f, kRow});
        return r;
    };
    Engine::SceneObject* tabs = row("Tabs", top);
    for (int i = 0; i < 3; ++i) {
        static const char* names[3] = {"X", "Y", "Z"};
        // Tabs are 40 wide and placed 44 apart, at 8, 52 and 96. The callback captures the index
        // by value because it runs long after the loop has ended.
        e->ParamTabs[static_cast<size_t>(i)] = CurveWidgets::TextButton(tabs, std::string("Tab_") + names[i], names[i],
                                                                        8.0f + 44.0f * i, 40.0f,
                                                                        [e, i] { e->OnClickPramMenu(i); });
        Engine::SceneObject* f = Engine::UI::CreateUiObject("Frame", e->ParamTabs[static_cast<size_t>(i)]->Owner());
        ShellWidgets::Place(f, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 3.0f});
        e->ParamFrames[static_cast<size_t>(i)] = f->AddComponent<Image>();
        e->ParamFrames[static_cast<size_t>(i)]->color = style.PaletteColor(0);
    }
    e->MenuIcon = CurveWidgets::TextButton(tabs, "MenuIcon", "...", 0.0f, 48.0f, [e] { e->OnClickMainMenu(); });
    ShellWidgets::Place(e->MenuIcon->Owner(), {1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-4.0f, 0.0f},
                        {48.0f, kRow - 10.0f});
    e->MenuCurve = row("MenuCurve", top + kRow);
    // The position in this list is the index handed to OnClickMenuCurve and the one RefreshMenu
    // highlights, so the three have to keep the same order.
    const char* curves[8] = {"_curve_linear", "_curve_bezier", "_curve_quad",   "_curve_cubic",
                             "_curve_expo",   "_curve_back",   "_curve_bounce", "_curve_elastic"};
    for (int i = 0; i < 8; ++i)
        e->MenuCurveOps.push_back(CurveWidgets::TextButton(e->MenuCurve, curves[i], curves[i], 8.0f + 88.0f * i, 84.0f,
                                                           [e, i] { e->OnClickMenuCurve(i); }));
    e->MenuEase = row("MenuEase", top + 2 * kRow);
    // In the order of EEasing's values, as OnClickMenuEase casts the index straight to that type.
    const char* eases[3] = {"_easein", "_easeout", "_easeinout"};
    for (int i = 0; i < 3; ++i)
        e->MenuEaseOps.push_back(CurveWidgets::TextButton(e->MenuEase, eases[i], eases[i], 8.0f + 154.0f * i, 150.0f,
                                                          [e, i] { e->OnClickMenuEase(i); }));

    Image* area = ShellWidgets::Area(o, "CurveCanvas", top + 3 * kRow + 34.0f, 34.0f, style.DarkColor());
    Engine::UI::RectTransform* ar = RectOf(area->Owner());
    ar->SetOffsetMin({60.0f, 34.0f});
    ar->SetOffsetMax({-60.0f, -(top + 3 * kRow + 34.0f)});
    e->CurveCanvas = ar;
    // Anchors for the bottom, top, left and right edges. The first two are stretched sideways and
    // 2 high, the others stretched upwards and 2 wide.
    const glm::vec2 sideAnchors[4][2] = {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, {{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}};
    for (size_t i = 0; i < 4; ++i) {
        Engine::SceneObject* s = Engine::UI::CreateUiObject("Frame", area->Owner());
        const bool horizontal = i < 2;
        ShellWidgets::Place(s, sideAnchors[i][0], sideAnchors[i][1], {0.5f, 0.5f}, {0.0f, 0.0f},
                            horizontal ? glm::vec2(0.0f, 2.0f) : glm::vec2(2.0f, 0.0f));
        e->FrameSides[i] = s->AddComponent<Image>();
        e->FrameSides[i]->raycastTarget = false;
    }
    e->Indicator = ShellWidgets::Area(area->Owner(), "Indicator", 0.0f, 0.0f, style.FrameColor1());
    ShellWidgets::Place(e->Indicator->Owner(), {0.0f, 0.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {2.0f, 0.0f});
    e->Indicator->raycastTarget = false;
    e->PlayIndicator = ShellWidgets::Area(area->Owner(), "PlayIndicator", 0.0f, 0.0f, style.HighlightColor2());
    ShellWidgets::Place(e->PlayIndicator->Owner(), {0.0f, 0.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f},
                        {2.0f, 0.0f});
    e->PlayIndicator->raycastTarget = false;
    e->AddKeyInfo = CurveWidgets::Text(area->Owner(), "AddKeyInfo", Extension::LocString("_add_key_info"),
                                       CurveWidgets::ButtonText, style.Front(1));
    RectOf(e->AddKeyInfo->Owner())->StretchToParent({20.0f, 0.0f}, {-20.0f, 0.0f});
    e->AddKeyInfo->alignment = Engine::UI::HAlign::Center;
    e->AddKeyInfo->wrap = true;
    e->TextL = CurveWidgets::Text(o, "TextL", "", CurveWidgets::ButtonText, style.Front(0));
    ShellWidgets::Place(e->TextL->Owner(), {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {60.0f, 6.0f}, {160.0f, 24.0f});
    e->TextR = CurveWidgets::Text(o, "TextR", "", CurveWidgets::ButtonText, style.Front(0));
    e->TextR->alignment = Engine::UI::HAlign::Right;
    ShellWidgets::Place(e->TextR->Owner(), {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-60.0f, -(top + 3 * kRow + 6.0f)},
                        {160.0f, 24.0f});
    e->LineRoot = Engine::UI::CreateUiObject("Lines", o);
    RectOf(e->LineRoot)->StretchToParent();
    for (int i = 0; i < 2; ++i) {
        Engine::SceneObject* parentOfHandle = Engine::UI::CreateUiObject(i == 0 ? "CP0Parent" : "CP1Parent", o);
        RectOf(parentOfHandle)->StretchToParent();
        Engine::SceneObject* h = Engine::UI::CreateUiObject(i == 0 ? "CP0" : "CP1", parentOfHandle);
        RectOf(h)->SetSizeDelta(glm::vec2(18.0f));
        h->AddComponent<Image>()->color = style.PaletteColor(7);
        (i == 0 ? e->CP0 : e->CP1) = h->AddComponent<UICurveCPSimple>();
    }
    e->HighlightFrame(false);
    // Stays hidden until Activate, which also creates the curve lines; none exist after Create.
    o->SetActive(false);
    return e;
}

// Returned as left, bottom, right, top: z and w are the far edges, not a width and height, so
// users subtract to get the size.
glm::vec4 UICurveEditorSimple::Area() const {
    const Engine::UI::UiRect r = CurveCanvas->WorldRect();
    return {r.x, r.y, r.Max().x, r.Max().y};
}

float UICurveEditorSimple::Dx() const { return cur_ && next_ ? next_->X() - cur_->X() : 0.0f; }

// Used as a divisor, so it never returns 0: a flat segment, or none at all, gives 0.0001, and a
// tiny negative difference keeps its sign.
float UICurveEditorSimple::Dy() const {
    const float dy = cur_ && next_ ? next_->Y() - cur_->Y() : 0.0f;
    if (std::fabs(dy) < 0.0001f) return dy < 0.0f ? -0.0001f : 0.0001f;
    return dy;
}

// Yellow marks a handle that has snapped to the top or bottom edge, grey is the normal state.
void UICurveEditorSimple::HighlightFrame(bool flag) {
    FrameColor = flag ? glm::vec4(1.0f, 0.92156863f, 0.015686275f, 1.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    for (Image* s : FrameSides)
        if (s) s->color = FrameColor;
}

// The order matters: BuildHeader reads param_, ResetCurve creates the lines, and GetCurrentKeys
// finds the segment that RefreshCurve and the menus then show. The parameter must not be null.
void UICurveEditorSimple::Activate(const ParamPtr& param, UIParamEditor* owner) {
    param_ = param;
    paramIndex_ = 0;
    Parent->SetActive(true);
    HighlightFrame(false);
    if (auto& ctx = OpenProject::Current().Context) ctx->SetUIState(EUIState::Curve);
    BuildHeader(owner, "_editor_curve");
    param_->SetAutoKey(true);
    live_ = true;
    // Starts a countdown in Update, which builds and draws the curve again on its second call.
    buildIn_ = 2;
    Indicator->Owner()->SetActive(false);
    PlayIndicator->Owner()->SetActive(false);
    // The names cross over: the widget CP0 edits the start key's CP1, and the widget CP1 edits the
    // end key's CP0.
    CP0->Init(this, 0);
    CP1->Init(this, 1);
    ResetCurve();
    GetCurrentKeys(false);
    RefreshCurve();
    RefreshMenu();
    RefreshParamMenu();
}

void UICurveEditorSimple::Update() {
    // Counts 2, 1, 0 and then parks at -1, so the rebuild happens once per activation and later
    // calls cost nothing.
    if (buildIn_ > 0 && --buildIn_ == 0) {
        buildIn_ = -1;
        ResetCurve();
        RefreshCurve();
        if (param_ && param_->Node()) UpdateIndicatorPos(param_->Node()->GetLocalTimeP());
        SyncScroll();
    }
}

// Walks over pointers to the members so each one can be set to null. RefreshCurve relies on that
// null to do nothing after Deactivate.
void UICurveEditorSimple::destroyLines() {
    for (UiLineRenderer** l : {&CurveLine, &SegLine}) {
        if (*l) Engine::SceneObject::Destroy((*l)->Owner());
        *l = nullptr;
    }
}

void UICurveEditorSimple::Deactivate() {
    // Makes a second call harmless, as when the menu's mode switch closes an editor that is
    // already closed. param_ is kept.
    if (!live_) return;
    destroyLines();
    CP0->Destroy();
    CP1->Destroy();
    Parent->SetActive(false);
    live_ = false;
}

void UICurveEditorSimple::ResetCurve() {
    destroyLines();
    CurveLine = MakeLine(LineRoot, "line_curve", Config::Instance().LINE_WIDTH(), UIStyle::Instance().Front(0), false);
    SegLine = MakeLine(LineRoot, "line_seg", Config::Instance().LINE_WIDTH(), UIStyle::Instance().Front(1), true);
}

// Hides everything first and then shows what the segment needs, so without a segment the canvas is
// simply empty. It reads the current segment but does not look for it; callers run GetCurrentKeys
// first when the time or the keys have changed.
void UICurveEditorSimple::RefreshCurve() {
    if (!CurveLine) return;
    CurveLine->Owner()->SetActive(false);
    SegLine->Owner()->SetActive(false);
    CP0->SetActive(false);
    CP1->SetActive(false);
    TextL->Owner()->SetActive(false);
    TextR->Owner()->SetActive(false);
    GridRatio = 0;
    if (!HasSegment()) return;
    CurveLine->Owner()->SetActive(true);
    float pmin = param_->Min, pmax = param_->Max;
    // A group takes its value range from its first channel, whichever channel is being edited.
    if (auto* g = dynamic_cast<Data::GroupParam*>(param_.get()); g && !g->Params.empty()) {
        pmin = g->Params.front()->Min;
        pmax = g->Params.front()->Max;
    }
    // The segment's share of the whole value range, at least 0.001: keys at 2 and 7 in a range of
    // 0 to 10 give 0.5.
    GridRatio = std::max(std::fabs(next_->Y() - cur_->Y()) / (pmax - pmin), 0.001f);
    const glm::vec4 a = Area();
    const float w = a.z - a.x, h = a.w - a.y, dx = Dx(), dy = Dy();
    const PKeyFrame& k0 = *cur_;
    const PKeyFrame& k1 = *next_;
    std::vector<glm::vec2> pts(CurveLines::Segments + 1);
    bool show0 = false, show1 = false;
    const glm::vec2 bl(a.x, a.y), tr(a.z, a.w);
    switch (k0.Handle) {
    case H::Bezier:
    case H::AutoBezier: {
        // The same mapping as in UICurveCPSimple::Position, so the drawn curve bends towards the
        // spot where the handle stands.
        const glm::vec2 c0(std::min(a.x + w * k0.CP1.x / dx, a.z), a.y + h * k0.CP1.y / dy);
        const glm::vec2 c1(std::max(a.z + w * k1.CP0.x / dx, a.x), a.w + h * k1.CP0.y / dy);
        CurveLines::MakeCPCurve(pts, bl, c0, tr, c1, CurveLines::Segments, 0);
        show0 = show1 = true;
        break;
    }
    // A held value runs flat along the bottom edge; the end value appears only in the text at the
    // right.
    case H::Hold: CurveLines::MakeCPCurve(pts, bl, bl, {a.z, a.y}, {a.z, a.y}, CurveLines::Segments, 0); break;
    case H::Linear: CurveLines::MakeCPCurve(pts, bl, bl, tr, tr, CurveLines::Segments, 0); break;
    case H::Interpolation:
        CurveLines::MakeInterpolationCurve(pts, bl, tr, CurveLines::Segments, 0, k0.Interpolation, k0.Ease, k0.CP2.x,
                                           k0.CP2.y);
        // Only these two kinds are shaped by CP2, so only they show a handle, and just the first
        // one.
        show0 = k0.Interpolation == EInterpolation::Bounce || k0.Interpolation == EInterpolation::Elastic;
        break;
    }
    CurveLines::SetScreenPoints(CurveLine, pts);
    UIParamKey* m0 = FindUIKey(cur_);
    UIParamKey* m1 = FindUIKey(next_);
    // The dashed line joins the two key markers in the header and is left out if either has no
    // marker.
    if (m0 && m1) {
        SegLine->Owner()->SetActive(true);
        // Has to come before BL() and BR() are read, which limit the line to this widget's left
        // and right edges when a marker is scrolled out of view.
        RefreshCorners();
        glm::vec2 s = m0->WorldPos(), e = m1->WorldPos();
        s.x = std::max(s.x, BL().x);
        e.x = std::min(e.x, BR().x);
        CurveLines::SetScreenPoints(SegLine, CurveLines::Straight(s, e));
    }
    TextL->Owner()->SetActive(true);
    TextR->Owner()->SetActive(true);
    TextL->SetText(Value2(k0.Y()));
    TextR->SetText(Value2(k1.Y()));
    CP0->SetActive(show0);
    CP1->SetActive(show1);
    // Drawn last and only when shown; Draw places the handle and pulls its line from the segment's
    // corner.
    if (show0) CP0->Draw();
    if (show1) CP1->Draw();
}

// Without a segment, only the hint to add keys is visible. Otherwise the buttons are cleared and
// set again from the start key, which alone decides the segment's kind.
void UICurveEditorSimple::RefreshMenu() {
    MenuCurve->SetActive(false);
    MenuEase->SetActive(false);
    AddKeyInfo->Owner()->SetActive(true);
    if (!HasSegment()) return;
    AddKeyInfo->Owner()->SetActive(false);
    MenuCurve->SetActive(true);
    for (auto* b : MenuCurveOps) CurveWidgets::SetChosen(b, false);
    for (auto* b : MenuEaseOps) CurveWidgets::SetChosen(b, false);
    // Stays -1 for kinds that have no button here, such as Hold or the sine set by the full
    // editor, and then no curve button is highlighted.
    int chosen = -1;
    const PKeyFrame& k0 = *cur_;
    if (k0.Handle == H::Bezier || k0.Handle == H::AutoBezier) chosen = 1;
    else if (k0.Handle == H::Linear || (k0.Handle == H::Interpolation && k0.Interpolation == EInterpolation::Linear))
        chosen = 0;
    else if (k0.Handle == H::Interpolation) {
        MenuEase->SetActive(true);
        const int ease = static_cast<int>(k0.Ease);
        if (ease >= 0 && ease < 3) CurveWidgets::SetChosen(MenuEaseOps[static_cast<size_t>(ease)], true);
        switch (k0.Interpolation) {
        case EInterpolation::Quadratic: chosen = 2; break;
        case EInterpolation::Cubic: chosen = 3; break;
        case EInterpolation::Exponential: chosen = 4; break;
        case EInterpolation::Back: chosen = 5; break;
        case EInterpolation::Bounce: chosen = 6; break;
        case EInterpolation::Elastic: chosen = 7; break;
        default: break;
        }
    }
    if (chosen >= 0) CurveWidgets::SetChosen(MenuCurveOps[static_cast<size_t>(chosen)], true);
}

// Tabs appear only for an unlinked group with at least two channels. In a linked one each shape
// edit is copied to the other channels, so there is nothing to choose. At most three tabs are
// shown.
void UICurveEditorSimple::RefreshParamMenu() {
    for (size_t i = 0; i < 3; ++i) {
        ParamTabs[i]->Owner()->SetActive(false);
        ParamFrames[i]->Owner()->SetActive(false);
    }
    auto* g = dynamic_cast<Data::GroupParam*>(param_.get());
    if (!g || g->Sync || g->Params.size() < 2) return;
    for (size_t i = 0; i < g->Params.size() && i < 3; ++i) {
        ParamTabs[i]->Owner()->SetActive(true);
        if (auto* l = ParamTabs[i]->Owner()->GetComponentInChildren<Engine::UI::Label>()) l->color = glm::vec4(1.0f);
    }
    const size_t k = static_cast<size_t>(std::clamp(paramIndex_, 0, 2));
    if (auto* l = ParamTabs[k]->Owner()->GetComponentInChildren<Engine::UI::Label>())
        l->color = UIStyle::Instance().PaletteColor(0);
    ParamFrames[k]->Owner()->SetActive(true);
}

// The segment has to be looked up again, because the new channel has keys of its own.
void UICurveEditorSimple::OnClickPramMenu(int idx) {
    paramIndex_ = idx;
    GetCurrentKeys(false);
    RefreshCurve();
    RefreshMenu();
    RefreshParamMenu();
}

// Called inside an Edit, so the copies to the linked channels belong to the same undo step. All
// data is written before the menu and the curve are drawn from it.
void UICurveEditorSimple::afterShapeEdit() {
    SynGroupKeys(cur_, next_);
    SyncPathCurve();
    RefreshMenu();
    RefreshCurve();
}

void UICurveEditorSimple::OnClickMenuCurve(int index) {
    if (!HasSegment()) return;
    if (index < 0 || index >= 8) index = 0;
    Edit([&] {
        PKeyFrame& k0 = *cur_;
        PKeyFrame& k1 = *next_;
        if (index == 0) {
            k0.Handle = H::Linear;
            k0.Interpolation = EInterpolation::Linear;
        } else if (index == 1) {
            const float dx = k1.X() - k0.X();
            k0.Handle = H::Bezier;
            k1.Handle = H::Bezier;
            // Starts with flat tangents half the segment long: a segment 0.4 wide gets (0.2, 0)
            // and (-0.2, 0), a symmetric S shape.
            k0.CP1 = {dx * 0.5f, 0.0f};
            k1.CP0 = {dx * -0.5f, 0.0f};
        } else {
            static const EInterpolation kinds[6] = {EInterpolation::Quadratic,   EInterpolation::Cubic,
                                                    EInterpolation::Exponential, EInterpolation::Back,
                                                    EInterpolation::Bounce,      EInterpolation::Elastic};
            k0.Handle = H::Interpolation;
            // The table leaves out the first two buttons, hence the offset: button 6 reads
            // kinds[4], Bounce. Ease is not touched, so the direction chosen before stays in
            // force.
            k0.Interpolation = kinds[index - 2];
        }
        afterShapeEdit();
        RaiseKeyChanged();
        if (header_) header_->ResetKeyFrames();
    });
}

void UICurveEditorSimple::OnClickMenuEase(int index) {
    if (!HasSegment()) return;
    // An index out of range falls back to the first ease, so the cast below always gets a value
    // from 0 to 2.
    if (index < 0 || index >= 3) index = 0;
    Edit([&] {
        cur_->Ease = static_cast<EEasing>(index);
        afterShapeEdit();
        RaiseKeyChanged();
    });
}

void UICurveEditorSimple::OnClickMainMenu() {
    OpenCurveMenu(MenuIcon ? MenuIcon->Owner() : nullptr, "_switch_to_full_mode", ECurveEditorMode::Full);
}

// Does not tell the listeners itself, because the menu entry calls RaiseKeyChanged right after
// this hook.
void UICurveEditorSimple::afterCurvePasted() {
    afterShapeEdit();
    if (header_) header_->ResetKeyFrames();
}

// Brings only the data in line for each pair; drawing is left to afterCurvesPasted.
void UICurveEditorSimple::afterPairPasted() { SyncPathCurve(); }

void UICurveEditorSimple::afterCurvesPasted() {
    RefreshMenu();
    RefreshCurve();
    if (header_) header_->ResetKeyFrames();
    // The paste to all does not notify from the menu entry, so it is done here, once for all
    // pairs.
    RaiseKeyChanged();
}

void UICurveEditorSimple::SyncPathCurve() {
    if (auto* set = dynamic_cast<Data::SetParam*>(param_.get())) set->SyncCurveX();
}

// Markers are matched by key identity, not by time, so two keys at the same time are still told
// apart. Null without a header, a time line or a key, and for a key that has no marker.
UIParamKey* UICurveEditorSimple::FindUIKey(const KeyPtr& key) const {
    if (!header_ || !header_->TimeLine || !key) return nullptr;
    for (UIParamKey* m : header_->TimeLine->Markers())
        if (m->PK == key) return m;
    return nullptr;
}

void UICurveEditorSimple::DragHandle(int type, glm::vec2 pos) {
    if (!HasSegment()) return;
    const glm::vec4 a = Area();
    const float w = a.z - a.x, h = a.w - a.y, dx = Dx(), dy = Dy();
    HighlightFrame(false);
    // x is held inside the canvas, while y may leave it, so a curve can overshoot its end values.
    float x = std::clamp(pos.x, a.x, a.z), y = pos.y;
    // Snaps to the bottom edge within a tenth of the height: on a canvas 200 high, anything closer
    // than 20. The check below does the same for the top, and the frame turns yellow only while
    // one of them applies.
    if (std::fabs(y - a.y) < 0.1f * h) {
        y = a.y;
        HighlightFrame(true);
    }
    if (std::fabs(y - a.w) < 0.1f * h) {
        y = a.w;
        HighlightFrame(true);
    }
    edit_.Step([&] {
        // Turns the screen position back into key offsets: on a canvas 400 wide and a segment 0.5
        // wide, a start handle 100 from the left is stored as 0.125. For CP2 the whole width
        // equals 0.5, matching the factor 2 in Position.
        if (type == 1) next_->CP0 = {dx * (x - a.z) / w, dy * (y - a.w) / h};
        else if (Shaped(*cur_)) cur_->CP2 = {(x - a.x) / w * 0.5f, (y - a.y) / h};
        else cur_->CP1 = {dx * (x - a.x) / w, dy * (y - a.y) / h};
        // Inside the step, so undoing the drag restores the linked channels too.
        SynGroupKeys(cur_, next_);
    });
    RefreshCurve();
}

void UICurveEditorSimple::UpdateIndicatorPos(float p) {
    if (header_) header_->UpdateIndicatorPos(p);
    if (HasSegment()) {
        Indicator->Owner()->SetActive(true);
        // Places the play head relative to the segment: with keys at 0.2 and 0.6, p = 0.3 is a
        // quarter of the way, or 100 on a canvas 400 wide. The lower limit prevents a division by
        // zero when both keys share one time.
        const float x = CurveCanvas->Width() * (p - cur_->X()) / std::max(next_->X() - cur_->X(), 1e-6f);
        RectOf(Indicator->Owner())->SetAnchoredPosition({x, 0.0f});
    } else {
        Indicator->Owner()->SetActive(false);
    }
    // Redraws only when another segment begins or there are fewer than two keys, so moving the
    // play head within a segment just shifts the indicator.
    if (GetCurrentKeys(false)) {
        RefreshCurve();
        RefreshMenu();
    }
}

void UICurveEditorSimple::ShowPlayIndicatorPos(bool active, float p) {
    if (header_) header_->ShowPlayIndicatorPos(active, p);
    if (HasSegment() && active) {
        PlayIndicator->Owner()->SetActive(true);
        const float x = CurveCanvas->Width() * (p - cur_->X()) / std::max(next_->X() - cur_->X(), 1e-6f);
        RectOf(PlayIndicator->Owner())->SetAnchoredPosition({x, 0.0f});
    } else {
        PlayIndicator->Owner()->SetActive(false);
    }
    // During playback the segment is found from the node's own current time; p serves only to
    // place the indicator.
    if (GetCurrentKeys(true)) {
        RefreshCurve();
        RefreshMenu();
    }
}

// The canvas itself does not scroll, but the dashed line ends at the header's markers, so it is
// drawn again after they have moved.
void UICurveEditorSimple::SyncScroll() {
    if (!live_ || !param_) return;
    if (header_) header_->SyncScroll();
    RefreshCurve();
}

void UICurveEditorSimple::ResetKeyFrames() {
    // The header goes first, so that RefreshCurve finds the new markers when it looks for the
    // segment's keys.
    if (header_) header_->ResetKeyFrames();
    GetCurrentKeys(false);
    RefreshCurve();
    RefreshMenu();
}

void UICurveEditorSimple::RefreshKeyFrames() {
    // The result is ignored on purpose: a key's value or shape may have changed while the segment
    // stayed the same, so the redraw always follows.
    GetCurrentKeys(false);
    RefreshCurve();
    RefreshMenu();
    if (header_) header_->RefreshKeyFrames();
}

void UICurveEditorSimple::SortKeyFrames() {
    if (header_) header_->SortKeyFrames();
}

} // namespace Quorvel::UI

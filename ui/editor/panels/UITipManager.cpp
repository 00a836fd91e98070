#include "ui/editor/panels/UITipManager.h"
#include "ui/editor/bars/UIStatusLeft.h"
#include "model/OpenProject.h"

#include "ui/hooks/AppHooks.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/NodeGroup.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/editor/UILayout.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/bars/UIToolBar.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/editor/panels/ShellPanels.h"
#include "ui/editor/panels/UITip.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/explorer/UIExplorerGroup.h"
#include "ui/explorer/UIExplorerItem.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/timeline/UITimeEditor.h"
#include "ui/timeline/UITimeEditorItem.h"
#include "ui/timeline/UITimeLineTrim.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {
Engine::Handle<UITipManager> s_tips;
constexpr float ButtonW = 180.0f, ButtonH = 48.0f;

// Tips sit where the template puts them: the list arranges nothing.
class FreeLayoutGroup : public LayoutGroup {
public:
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
};

// Takes the taps on the darkened background around the tips.
class BackgroundTap : public Engine::Component, public IPointerDownHandler, public IPointerClickHandler {
public:
    UITipManager* Tips = nullptr;
    void OnPointerDown(PointerEventData&) override {} // the press is the background's, not a parent's
    void OnPointerClick(PointerEventData& e) override {
        if (Tips && e.button == PointerButton::Left) Tips->OnBackgroundTap(e);
    }
};

std::string StepKeyOf(int index) { return std::string(UITipManager::StepKey) + std::to_string(index); }

TipInfo MakeTip(glm::vec2 pos, const char* key, float arrow, TipInfo::EPos at = TipInfo::EPos::Up,
                const char* video = "", bool tap = false) {
    TipInfo t;
    t.pos = pos;
    t.text = Extension::LocString(key);
    t.height = arrow;
    t.Pos = at;
    t.video = video;
    t.ShowTap = tap;
    return t;
}

// Adds the tip when its control shows.
void AddAt(std::vector<TipInfo>& tips, SceneObject* region, const std::string& path, const char* key, float arrow,
           TipInfo::EPos at = TipInfo::EPos::Up, const char* video = "", bool tap = false) {
    SceneObject* o = region ? (path.empty() ? region : region->FindChild(path)) : nullptr;
    if (!o || !o->ActiveInHierarchy()) return;
    tips.push_back(MakeTip(RectOf(o)->WorldRect().Center(), key, arrow, at, video, tap));
    tips.back().control = o;
}

// The add button on the root box's tail: the strip's one way to add a layer.
SceneObject* AddLayerButton() {
    UINodeContainer* strip = UINodeContainer::Instance();
    auto* tail = strip && strip->MyNode ? dynamic_cast<UIPropNode*>(strip->MyNode->Tail()) : nullptr;
    return tail && tail->AddBtn ? tail->AddBtn->Owner() : nullptr;
}

bool Landscape() { return Config::Instance().Orientation() == EOrientation::Landscape; }

// The root's box in the node strip (its frame shows only while the root is selected).
SceneObject* RootBox() {
    UINodeContainer* strip = UINodeContainer::Instance();
    return strip && strip->MyNode ? strip->MyNode->Owner() : nullptr;
}

// The open browser's entry of the effects, else its second entry.
SceneObject* EffectsEntry() {
    const auto& context = OpenProject::Current().Context;
    UIExplorer* browser = context ? context->CurExplorer : nullptr;
    if (!browser || !browser->NavigationGroup) return nullptr;
    const auto entries = browser->NavigationGroup->ItemList();
    for (GroupItem* e : entries)
        if (auto* item = dynamic_cast<UIExplorerItem*>(e); item && item->Data() && item->Data()->Name == "_Effect")
            return item->Owner();
    return entries.size() > 1 ? entries[1]->Owner() : nullptr;
}

// The left trim handle of the first clip of the clip editor that shows its handles (the chosen one).
SceneObject* FirstClipTrim() {
    UITimeEditor* editor = UITimeEditor::Instance();
    if (!editor || !editor->Owner()->ActiveInHierarchy()) return nullptr;
    for (GroupItem* item : editor->ItemList())
        if (auto* clip = dynamic_cast<UITimeEditorItem*>(item);
            clip && clip->TrimLeft && clip->TrimLeft->Owner()->ActiveInHierarchy())
            return clip->TrimLeft->Owner();
    return nullptr;
}

// Steps the editor asks for as the person works: a first and a second layer selected, a clip
// chosen in the clip editor. A couple of frames later, once the panels show the selection.
void FollowTutorialEvents(UITipManager* tips) {
    static int selected = 0, chosen = 0;
    const Engine::Handle<UITipManager> keep(tips);
    const auto later = [keep](int step) {
        const auto show = [keep, step] {
            if (UITipManager* m = keep.Get()) m->ShowTutorial(step);
        };
        if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(show, 2);
        else show();
    };
    EditorEvents::Follow(EditorEvents::Get().Selected, selected, [later](const EditorEvents::NodePtr& node, bool undo) {
        const auto& root = OpenProject::Current().Root;
        if (undo || !node || !root || node == root || !root->ChildList) return;
        if (root->ChildList->size() == 1) later(1);
        else if (root->ChildList->size() == 2) later(4);
    });
    // The clip editor chooses a clip of its own as it opens: the trim step waits for the clip
    // editor's own step, and so for a clip the person chooses.
    EditorEvents::Follow(EditorEvents::Get().ClipChosen, chosen, [later](const EditorEvents::NodePtr&) {
        if (Engine::Prefs::GetInt(StepKeyOf(3), 0) == 1) later(8);
    });
}

// The property list's first add-property row, when it shows.
SceneObject* AddPropertyRow() {
    UIPropContainer* panel = UIPropContainer::Instance();
    if (!panel || !panel->PropList) return nullptr;
    // Only a row the list shows: a long prop list scrolls it out of the panel.
    const UiRect shown = RectOf(panel->Owner())->WorldRect();
    for (UIPropItem* row : panel->PropList->Rows())
        if (row->Type() == UIPropItem::EType::AddBtn && row->AddBtn)
            return shown.Contains(RectOf(row->AddBtn)->WorldRect().Center()) ? row->AddBtn : nullptr;
    return nullptr;
}
} // namespace

UITipManager* UITipManager::Existing() { return s_tips.Get(); }

UITipManager* UITipManager::Instance() {
    if (UITipManager* t = s_tips.Get()) return t;
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay) return nullptr;
    Engine::Templates::Register(UITip::Template, [](SceneObject& root) { UITip::Build(root); });
    SceneObject* root = CreateUiObject("TipManager", overlay->Owner());
    RectOf(root)->StretchToParent();
    auto* m = root->AddComponent<UITipManager>();
    m->DarkenBottom = ShellWidgets::Panel(root, "DarkenBottom", glm::vec4(0.0f, 0.0f, 0.0f, 0.45f));
    m->DarkenBottom->Owner()->AddComponent<BackgroundTap>()->Tips = m;
    SceneObject* group = CreateUiObject("Tips", root);
    RectOf(group)->StretchToParent();
    m->Group = group->AddComponent<FreeLayoutGroup>();
    m->ItemPrefab = "Tip";
    m->GetStarted = ShellWidgets::TextButton(root, "GetStarted", Extension::LocString("_get_started"),
                                             [m] { m->OnPlayGetStarted(); });
    m->SkipTutorialBtn = ShellWidgets::TextButton(root, "SkipTutorialBtn", Extension::LocString("_skip_tutorial"),
                                                  [m] { m->SkipTutorial(); });
    for (Button* b : {m->GetStarted, m->SkipTutorialBtn}) {
        RectTransform* r = RectOf(b->Owner());
        r->SetAnchors(glm::vec2(1.0f), glm::vec2(1.0f));
        r->SetPivot(glm::vec2(1.0f));
        r->SetSizeDelta(glm::vec2(ButtonW, ButtonH));
    }
    root->SetActive(false);
    s_tips = Engine::Handle<UITipManager>(m);
    FollowTutorialEvents(m);
    return m;
}

bool UITipManager::Shown() const { return Owner()->ActiveSelf(); }

std::vector<UITip*> UITipManager::Tips() const {
    std::vector<UITip*> tips;
    for (GroupItem* item : ItemList())
        if (auto* t = dynamic_cast<UITip*>(item)) tips.push_back(t);
    return tips;
}

void UITipManager::showOverlay(bool tutorial) {
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    SkipTutorialBtn->Owner()->SetActive(tutorial);
    GetStarted->Owner()->SetActive(!tutorial);
    UICanvasApp* app = UICanvasApp::Instance();
    const float top = app && app->Layout ? app->Layout->TopOffset : 0.0f;
    for (Button* b : {GetStarted, SkipTutorialBtn}) RectOf(b->Owner())->SetAnchoredPosition(glm::vec2(-16.0f, -top));
    // In help mode the editor stays usable under the tips (the tips button closes them); a
    // tutorial step takes every tap outside its tips and ends on it.
    DarkenBottom->raycastTarget = tutorial;
    Canvas::MarkDirty();
}

void UITipManager::showList(std::vector<TipInfo> tips) {
    Canvas::ForceUpdateCanvases(); // tips are placed in screen terms: the canvases' scale must be current
    Reset(static_cast<int>(tips.size()), [this, &tips](int i, GroupItem* item) {
        tips[static_cast<size_t>(i)].frameColor = TipInfo::ColorOf(i);
        static_cast<UITip*>(item)->Activate(this, tips[static_cast<size_t>(i)]);
    });
    // Controls close together (the play buttons) would stack boxes of one arrow length on each
    // other: a box that covers one placed before it moves a box's height (and a gap) further out.
    // A box is never moved off the screen for it.
    const float screenH = static_cast<float>(Engine::Application::ScreenHeight());
    const float step = UITip::BoxHeight + 8.0f; // a gap, so the two frames read apart
    std::vector<Engine::UI::UiRect> placed;
    for (UITip* tip : Tips()) {
        for (int tries = 0; tries < 8 && tip->Tip().Pos != TipInfo::EPos::Center; ++tries) {
            const Engine::UI::UiRect box = tip->BoxBounds();
            if (std::none_of(placed.begin(), placed.end(), [&](const auto& r) { return r.Overlaps(box); })) break;
            tip->Lengthen(step);
            const Engine::UI::UiRect moved = tip->BoxBounds();
            if (moved.y < 0.0f || moved.y + moved.height > screenH) {
                tip->Lengthen(-step);
                break;
            }
        }
        placed.push_back(tip->BoxBounds());
    }
}

std::optional<glm::vec2> UITipManager::ControlAt(const std::string& path) {
    UICanvasApp* app = UICanvasApp::Instance();
    SceneObject* o = app ? app->Owner()->FindChild(path) : nullptr;
    if (!o || !o->ActiveInHierarchy()) return std::nullopt;
    return RectOf(o)->WorldRect().Center();
}

std::vector<TipInfo> UITipManager::CommonTips() const {
    std::vector<TipInfo> tips;
    UICanvasApp* app = UICanvasApp::Instance();
    if (!app) return tips;
    SceneObject* status = app->Status ? app->Status->Owner() : nullptr;
    SceneObject* tool = app->ToolBar ? app->ToolBar->Owner() : nullptr;
    const bool landscape = Landscape();
    AddAt(tips, status, "UndoIcon", "_undo", 50);
    AddAt(tips, status, "RedoIcon", "_redo", 150);
    AddAt(tips, app->Split ? app->Split->Owner() : nullptr, "", "_tip_resize", 200);
    AddAt(tips, tool, "ExportBtn", "_export_video", 50);
    if (!landscape) AddAt(tips, tool, "ZoomSlider", "_zoom_timeline", 50);
    if (landscape) AddAt(tips, tool, "PlayBtns/JumpPrevFrameIcon", "_jump_previous_frame", 120);
    AddAt(tips, tool, "PlayBtns/JumpPrevIcon", "_jump_previous_keyframe", 50);
    AddAt(tips, tool, "PlayBtns/PlayBtn", "_preview_video", 120);
    AddAt(tips, tool, "PlayBtns/JumpNextIcon", "_jump_next_keyframe", 190);
    if (landscape) AddAt(tips, tool, "PlayBtns/JumpNextFrameIcon", "_jump_next_frame", 50);
    AddAt(tips, tool, "BookMarkBtn", "_add_bookmark", 120);
    return tips;
}

std::vector<TipInfo> UITipManager::EditorTips() const {
    std::vector<TipInfo> tips;
    UICanvasApp* app = UICanvasApp::Instance();
    if (!app) return tips;
    const auto& project = OpenProject::Current();
    const bool isRoot = !project.Context || !project.Context->Node || project.Context->Node == project.Root;
    // A full-screen view covers the controls these tips point at.
    if (!app->View() || !app->View()->IsFullScreen()) {
        SceneObject* status = app->Status ? app->Status->Owner() : nullptr;
        if (!isRoot) {
            AddAt(tips, status, "IconGroup/HideIcon", "_hide_cur_node", 50);
            AddAt(tips, status, "IconGroup/SoloIcon", "_solo_cur_node", 130);
            AddAt(tips, status, "IconGroup/ToolIcon", "_tool_menu", 210);
            AddAt(tips, status, "IconGroup/ReNameIcon", "_rename_node", 290);
            AddAt(tips, AddPropertyRow(), "", "_add_property", 50);
        }
        auto* strip = dynamic_cast<UIPropNodeContainer*>(UINodeContainer::Instance());
        AddAt(tips, strip && strip->ExpandIcon ? strip->ExpandIcon->Owner() : nullptr, "", "_edit_timeline", 50,
              TipInfo::EPos::Up, "edit_timeline");
        AddAt(tips, RootBox(), "", "_manage_layers", 0, TipInfo::EPos::Center, "manage_layers");
        // The clip editor's layer has its properties in the list even while the root is chosen.
        if (!isRoot || (strip && strip->Expanded))
            AddAt(tips, app->PropContainer, "", "_edit_properties", 100, TipInfo::EPos::Center, "edit_properties");
        AddAt(tips, AddLayerButton(), "", "_add_node", 150, TipInfo::EPos::Bottom);
    }
    std::vector<TipInfo> common = CommonTips();
    tips.insert(tips.end(), common.begin(), common.end());
    return tips;
}

// The export screen: its start button in the tool bar, and the way back (the left status bar's
// back button in landscape, the status bar's in portrait).
std::vector<TipInfo> UITipManager::ExportTips() const {
    std::vector<TipInfo> tips;
    UICanvasApp* app = UICanvasApp::Instance();
    if (!app) return tips;
    AddAt(tips, app->ToolBar ? app->ToolBar->Owner() : nullptr, "ExportBtn", "_start_export", 150);
    UIStatusLeft* left = Landscape() && app->Status ? app->Status->LeftBar() : nullptr;
    if (left && left->BackIcon) AddAt(tips, left->BackIcon->Owner(), "", "_tap_back", 50, TipInfo::EPos::Bottom);
    else if (app->Status && app->Status->OnBackExtend && app->Status->OnBackExtend->Owner()->ActiveInHierarchy())
        AddAt(tips, app->Status->OnBackExtend->Owner(), "", "_tap_back", 50, TipInfo::EPos::Bottom);
    else AddAt(tips, app->Status ? app->Status->Owner() : nullptr, "", "_tap_back", 50, TipInfo::EPos::Bottom);
    return tips;
}

std::vector<TipInfo> UITipManager::TutorialTips(int index) const {
    std::vector<TipInfo> tips;
    UICanvasApp* app = UICanvasApp::Instance();
    if (!app) return tips;
    SceneObject* tool = app->ToolBar ? app->ToolBar->Owner() : nullptr;
    switch (index) {
    case 0: AddAt(tips, AddLayerButton(), "", "_add_node", 200, TipInfo::EPos::Bottom, "", true); break;
    case 1:
        AddAt(tips, AddPropertyRow(), "", "_add_property", 150, TipInfo::EPos::Up, "", true);
        if (!tips.empty()) tips.back().pos.y -= 20.0f * CanvasScaleOf(app->Owner()); // 20 units below the row
        AddAt(tips, tool, "PlayBtns/PlayBtn", "_preview_video", 120);
        break;
    case 2:
        AddAt(tips, app->PropContainer, "", "_edit_properties", 100, TipInfo::EPos::Center, "edit_properties");
        break;
    case 3: AddAt(tips, app->TimeEditor, "", "_edit_timeline", 0, TipInfo::EPos::Center, "edit_timeline"); break;
    case 4: AddAt(tips, RootBox(), "", "_manage_layers", 0, TipInfo::EPos::Center, "manage_layers"); break;
    case 6: AddAt(tips, tool, "ExportBtn", "_start_export", 150); break; // it starts the export while the screen shows
    case 7:
        AddAt(tips, EffectsEntry(), "", "_effects_here", 150, Landscape() ? TipInfo::EPos::Bottom : TipInfo::EPos::Up);
        break;
    case 8: AddAt(tips, FirstClipTrim(), "", "_trim_to_current_time_indicator", 150); break;
    case 9: AddAt(tips, app->TimeEditor, "", "_preview_too_slow", 100, TipInfo::EPos::Up, "preview_slow"); break;
    case 10:
        AddAt(tips, app->PropContainer, "", "_edit_parameters", 100, TipInfo::EPos::Center, "edit_parameters");
        break;
    default: break;
    }
    return tips;
}

void UITipManager::Activate() {
    showOverlay(false);
    const auto& context = OpenProject::Current().Context;
    const EUIState state = context ? context->UIState() : EUIState::Prop;
    std::vector<TipInfo> tips;
    switch (state) {
    case EUIState::Prop: tips = EditorTips(); break;
    case EUIState::Curve:
    case EUIState::Band:
    case EUIState::Wiggle: tips = CommonTips(); break;
    case EUIState::Export: tips = ExportTips(); break;
    default: return; // the list is kept
    }
    std::reverse(tips.begin(), tips.end());
    showList(std::move(tips));
}

void UITipManager::Deactivate() {
    for (UITip* t : Tips()) t->Hide();
    if (Owner()->ActiveSelf()) Canvas::MarkDirty();
    Owner()->SetActive(false);
}

void UITipManager::ShowTutorial(int index) {
    if (AppHooks::Get().BatchExportShown() || Shown()) return;
    // Never over an open dialog (the model download at open): the step waits for its next turn.
    if (UIOverlay* overlay = UIOverlay::Instance(); overlay && overlay->Dlg && overlay->Dlg->Shown()) return;
    if (Engine::Prefs::GetInt(SkipKey, -1) > 0) return;
    if (Engine::Prefs::GetInt(StepKeyOf(index), 0) == 1) return;
    Engine::Prefs::SetInt(StepKeyOf(index), 1);
    std::vector<TipInfo> tips = TutorialTips(index);
    // A step whose control is missing ends at once; it still counts as shown.
    if (tips.empty()) return;
    showOverlay(true);
    showList(std::move(tips));
}

void UITipManager::SkipTutorial() {
    Engine::Prefs::SetInt(SkipKey, 1);
    Deactivate();
}

void UITipManager::OnHideAll() {
    if (SkipTutorialBtn->Owner()->ActiveSelf()) {
        Deactivate();
        return;
    }
    for (UITip* t : Tips()) t->Hide();
}

void UITipManager::OnBackgroundTap(PointerEventData& e) {
    const bool tutorial = SkipTutorialBtn->Owner()->ActiveSelf();
    std::vector<glm::vec2> anchors;
    for (UITip* t : Tips()) anchors.push_back(t->Tip().pos);
    OnHideAll();
    if (!tutorial) return;
    // A step ends on any tap; a tap on the control the step points at also works that control,
    // so the user's first press of it is not lost to the tutorial.
    SceneObject* hit = EventSystem::RaycastTop(e.position);
    SceneObject* target = hit ? EventSystem::FindHandler<IPointerClickHandler>(hit) : nullptr;
    if (!target) return;
    const UiRect area = RectOf(target)->WorldRect();
    if (std::none_of(anchors.begin(), anchors.end(), [&](glm::vec2 p) { return area.Contains(p); })) return;
    e.used = false;
    EventSystem::Execute<IPointerClickHandler>(target, [&e](IPointerClickHandler& h) { h.OnPointerClick(e); });
}

void UITipManager::OnPlayGetStarted() {
    // Without a browser the button would do nothing: the tips close, as the tool bar's tips
    // button closes them, so the editor is usable.
    if (ShellPanels::OpenURL("guide")) return;
    UICanvasApp* app = UICanvasApp::Instance();
    if (app && app->ToolBar && app->ToolBar->TipsOn()) app->ToolBar->OnTips();
    else Deactivate();
}

void UITipManager::OnDestroy() {
    if (s_tips.Get() == this) s_tips = nullptr;
}

} // namespace Quorvel::UI

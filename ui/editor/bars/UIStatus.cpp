/*
 * Builds the top status strip and keeps its texts and icons in step with the layer, project or
 * mode being edited. Activate is the entry point: it stores the mode and node, sets the texts and
 * decides which icons show, while the click handlers act on the stored node later. In landscape
 * the parameter, export and sequencer modes go to the left bar instead and leave this strip as it
 * was. Edits such as delete and duplicate are queued on the operation manager, whose undo and redo
 * counts Update polls to tint the two arrow icons.
 */
#include "ui/editor/bars/UIStatus.h"
#include "model/OpenProject.h"

#include "core/AppServices.h"

#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine//app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiControls.h"
#include "model/nodes/NodeGroup.h"
#include "model/playback/FetchManager.h"
#include "ops/OPDeleteNode.h"
#include "ops/OPDuplicateNode.h"
#include "media/QVAsset.h"
#include "ops/OPManager.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/editor/bars/UIStatusLeft.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/export/UIExportEditor.h"
#include "ui/editor/canvas/UICanvasApp.h"

#include <cmath>
#include <cstdio>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;
using Engine::Time;

// Every click handler captures the plain pointer s, so the controls rely on this component living
// as long as they do. Positive offsets place the texts from the left, negative ones place the
// icons from the right.
UIStatus* UIStatus::Create(SceneObject* parent) {
    SceneObject* region = CreateUiObject("Status", parent);
    auto* s = region->AddComponent<UIStatus>();
    s->Bkg = ShellWidgets::Panel(region, "Bkg", ShellColors::Bar());
    const float icon = 52.0f, nameWidth = 380.0f;
    s->Name = ShellWidgets::Text(region, "Name", "", 24.0f);
    s->Name->bold = true;
    ShellWidgets::PlaceH(s->Name->Owner(), 16.0f, nameWidth, 32.0f);
    RectOf(s->Name->Owner())->SetAnchoredPosition(glm::vec2(16.0f, 9.0f));
    s->PathInfo = ShellWidgets::Text(region, "PathInfo", "", 17.0f);
    s->PathInfo->color = ShellColors::Dim();
    ShellWidgets::PlaceH(s->PathInfo->Owner(), 16.0f, nameWidth, 24.0f);
    RectOf(s->PathInfo->Owner())->SetAnchoredPosition(glm::vec2(16.0f, -15.0f));

    s->RedoIcon = ShellWidgets::IconButton(region, "RedoIcon", "SVG/redo", icon, [s] { s->Redo(); });
    ShellWidgets::PlaceH(s->RedoIcon->Owner(), -8.0f, icon, icon);
    s->UndoIcon = ShellWidgets::IconButton(region, "UndoIcon", "SVG/undo", icon, [s] { s->Undo(); });
    // Undo sits one icon width further in than redo: -8 - 52 = -60.
    ShellWidgets::PlaceH(s->UndoIcon->Owner(), -8.0f - icon, icon, icon);

    s->LayerManagerIconRoot = ShellWidgets::IconButton(region, "LayerManagerIconRoot", "SVG/root", icon,
                                                       [s] { s->OnOpenLayerManager(); });
    // The offset is -24 - 2 * 52 = -128, the same slot as ToolIcon below. The two never compete
    // for it, because Activate shows this one only for the root and IconGroup only for other
    // layers.
    ShellWidgets::PlaceH(s->LayerManagerIconRoot->Owner(), -24.0f - 2 * icon, icon, icon);

    // The layer icons, right to left after undo and redo; delete and duplicate live in the tool menu.
    s->IconGroup = CreateUiObject("IconGroup", region);
    RectOf(s->IconGroup)->StretchToParent();
    s->ToolIcon = ShellWidgets::IconButton(s->IconGroup, "ToolIcon", "SVG/more", icon, [s] { s->OnToolMenu(); });
    ShellWidgets::PlaceH(s->ToolIcon->Owner(), -24.0f - 2 * icon, icon, icon);
    s->LayerManagerIcon = ShellWidgets::IconButton(s->IconGroup, "LayerManagerIcon", "SVG/root", icon,
                                                   [s] { s->OnOpenLayerManager(); });
    ShellWidgets::PlaceH(s->LayerManagerIcon->Owner(), -24.0f - 3 * icon, icon, icon);
    s->ReNameIcon = ShellWidgets::IconButton(s->IconGroup, "ReNameIcon", "SVG/edit", icon, [s] { s->OnReName(); });
    ShellWidgets::PlaceH(s->ReNameIcon->Owner(), -24.0f - 4 * icon, icon, icon);
    s->SoloIcon = ShellWidgets::IconButton(s->IconGroup, "SoloIcon", "SVG/solo", icon, [s] { s->OnSoloNode(); });
    ShellWidgets::PlaceH(s->SoloIcon->Owner(), -24.0f - 5 * icon, icon, icon);
    s->SoloOnIcon = ShellWidgets::Panel(s->SoloIcon->Owner(), "SoloOnIcon", ShellColors::Accent(), false)->Owner();
    // The highlight is a child of the solo button, so it has to be the first sibling to lie behind
    // the icon's own graphic.
    RectOf(s->SoloOnIcon)->SetAsFirstSibling();
    s->SoloOnIcon->SetActive(false);
    s->HideIcon = ShellWidgets::IconButton(s->IconGroup, "HideIcon", "SVG/hide", icon, [s] { s->OnHideNode(); });
    ShellWidgets::PlaceH(s->HideIcon->Owner(), -24.0f - 6 * icon, icon, icon);

    // The name field sits over the name while renaming.
    s->NameInputField = UiControls::CreateInputField(region, "NameInputField", "");
    ShellWidgets::PlaceH(s->NameInputField->Owner(), 12.0f, nameWidth, 34.0f);
    RectOf(s->NameInputField->Owner())->SetAnchoredPosition(glm::vec2(12.0f, 9.0f));
    s->NameInputField->textComponent->fontSize = 22.0f;
    // An end of edit that arrives once the field is hidden is ignored. Activate stores the new
    // node before it hides the field, so a late event would otherwise put the old text on the
    // newly selected layer.
    s->NameInputField->onEndEdit.AddListener([s](const std::string& v) {
        if (s->NameInputField->Owner()->ActiveSelf()) s->OnReNamed(v);
    });
    s->NameInputField->Owner()->SetActive(false);
    return s;
}

// Walks up from the parent and puts each group's name in front, stopping at the project root or at
// a null parent. A layer in group B inside group A gives "<project> / A / B"; one directly under
// the root gives just the project word. The layer's own name is left out, since Name shows it.
std::string UIStatus::pathOf(const Logic::Node& node) {
    std::string path;
    for (const Logic::Node* n = node.Parent; n && n != Quorvel::OpenProject::Current().Root.get(); n = n->Parent)
        path = n->Name + (path.empty() ? "" : " / " + path);
    return path.empty() ? Extension::LocString("_project") : Extension::LocString("_project") + " / " + path;
}

// Without a root, a child list or a timeline the line still forms, with 0 layers or 0.0 seconds.
std::string UIStatus::ProjectLine() {
    ProjectConfig& c = ProjectConfig::Instance();
    const int layers = Quorvel::OpenProject::Current().Root && Quorvel::OpenProject::Current().Root->ChildList
                           ? static_cast<int>(Quorvel::OpenProject::Current().Root->ChildList->size())
                           : 0;
    // The project's length is where its last layer ends (what an export covers), not the root's
    // own stored placement.
    const float seconds = Quorvel::OpenProject::Current().Root && Quorvel::OpenProject::Current().Root->TimeLine
                              ? Quorvel::OpenProject::Current().Root->GetTimeLineDuration()
                              : 0.0f;
    char line[160];
    const std::string unit = Extension::LocString("_second");
    // Only exactly 1 takes the singular text; 0 layers use the plural one.
    const std::string count = Extension::LocString(layers == 1 ? "_layer_count_one" : "_layer_count_many");
    // The frame rate is rounded to a whole number, so 29.97 reads as 30 fps, and the duration
    // keeps one decimal. Long localized words are cut at the buffer's 159 characters rather than
    // overrunning it.
    std::snprintf(line, sizeof line, "%dx%d  %.0f fps  %.1f %s  %d %s", c.ResWidth(), c.ResHeight(), c.FPS(), seconds,
                  unit.c_str(), layers, count.c_str());
    return line;
}

// Attach is called each time with this strip as the target, so the left bar's buttons forward to
// the current one. The result is null until the canvas app and its left region exist.
UIStatusLeft* UIStatus::LeftBar() {
    UICanvasApp* app = UICanvasApp::Instance();
    return app && app->StatusLeft ? UIStatusLeft::Attach(app->StatusLeft, this) : nullptr;
}

void UIStatus::Activate(EType type, const std::shared_ptr<Logic::Node>& node, const std::string& path,
                        const std::string& title, bool endSolo) {
    // In landscape the left pane's bar names the parameter, export and sequencer modes; the top
    // bar keeps showing the layer.
    UIStatusLeft* left = nullptr;
    // In landscape the three non-node modes return from inside this block, before type_ and node_
    // change. Type() therefore keeps reporting the earlier mode there, and a missing left bar
    // leaves everything untouched.
    if (Config::Instance().Orientation() == EOrientation::Landscape) {
        left = LeftBar();
        if (!left) {
            Engine::Log::Error("Fix Me: StatusLeft not created yet");
            return;
        }
        switch (type) {
        case EType::Param: left->ActivateParam(title); return;
        case EType::Export: left->ActivateExport(); return;
        case EType::ToolBox: left->ActivateToolBox(); return;
        case EType::Node: break;
        }
    }
    type_ = type;
    // The other modes keep the last node, so ShownNode still returns the layer while a parameter
    // or the export screen is open.
    if (type == EType::Node) node_ = node;
    // The first test matters when no project is open: a null node and a null root compare equal
    // and would count as the root.
    const bool isRoot = node_ && node_ == Quorvel::OpenProject::Current().Root;
    if (type == EType::Node && endSolo) {
        SoloOnIcon->SetActive(false);
        AppServices::Get().ClearSolo();
    }
    NameInputField->Owner()->SetActive(false);
    // A layer gets the icon group, the root gets its single menu icon, and in the remaining modes
    // or with a null node in place of a layer neither shows.
    IconGroup->SetActive(type == EType::Node && node && !isRoot);
    LayerManagerIconRoot->Owner()->SetActive(type == EType::Node && isRoot);
    if (type == EType::Node && node && !isRoot) refreshHideIcon();
    switch (type) {
    case EType::Node:
        // With a null node the old name and path stay on screen, although the layer icons were
        // already hidden above.
        if (!node) break;
        Name->SetText(isRoot ? Extension::LocString("_project") : node->Name);
        PathInfo->SetText(isRoot ? ProjectLine() : pathOf(*node));
        // Stamping the time here makes Update wait a full second before it rebuilds the line just
        // written.
        lastUpdatedTime_ = Time::RealtimeSinceStartup();
        if (left) left->ActivateProp(Name->Text()); // the root shows as the project
        break;
    case EType::Param:
        Name->SetText(title);
        PathInfo->SetText(path);
        break;
    case EType::Export:
        Name->SetText(Extension::LocString("_export"));
        PathInfo->SetText("");
        break;
    case EType::ToolBox:
        Name->SetText(Extension::LocString("_ToolBox"));
        PathInfo->SetText("");
        break;
    }
    RefreshRedoUndoIcon();
}

// One press closes one screen: the export screen is looked at only when the parameter editor is
// not shown.
void UIStatus::OnBack() {
    if (UIParamEditor::IsShown()) UIParamEditor::Instance()->Deactivate(true, false);
    else if (UIExportEditor* screen = UIExportEditor::Instance(); screen && screen->Shown()) screen->Deactivate(true);
}

void UIStatus::Undo() { Quorvel::Ops::OPManager::Main().Undo(); }
void UIStatus::Redo() { Quorvel::Ops::OPManager::Main().Redo(); }

// The root is refused, as the project cannot exist without it; the deletion itself is queued as an
// operation.
void UIStatus::OnDeleteNode() {
    if (node_ && node_ != Quorvel::OpenProject::Current().Root)
        Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPDeleteNode>(node_));
}

void UIStatus::OnDuplicateNode() {
    if (!node_ || node_ == Quorvel::OpenProject::Current().Root) return;
    // A media layer whose file is gone is not copied.
    if (const Native::QVAsset* asset = MediaAsset(*node_); asset && asset->LinkBroken) return;
    // The closure holds its own copy of the node pointer, so a delayed run still duplicates the
    // layer that was selected at the click, even if another is shown by then.
    auto duplicate = [node = node_] {
        Quorvel::Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPDuplicateNode>(node));
    };
    auto* fetch = Quorvel::OpenProject::Current().FetchMgr.get();
    if (fetch && fetch->IsPlaying()) {
        // Playback is stopped first, and the copy is then handed to the dispatcher instead of
        // running inside this click.
        fetch->StopPlaying(false);
        if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(duplicate, 5);
        return;
    }
    duplicate();
}

void UIStatus::OnHideNode() {
    if (!node_ || node_ == Quorvel::OpenProject::Current().Root) return;
    node_->Hided = !node_->Hided;
    refreshHideIcon();
    if (Quorvel::OpenProject::Current().FetchMgr) {
        // The fetch manager is cleared because the layer's visibility has changed. When paused it
        // also needs a seek to bring up a new picture; during playback none is requested.
        Quorvel::OpenProject::Current().FetchMgr->Clear();
        if (!Quorvel::OpenProject::Current().FetchMgr->IsPlaying())
            Quorvel::OpenProject::Current().FetchMgr->DoSeekImmediately(node_);
    }
}

void UIStatus::refreshHideIcon() {
    // Only an Image can take a new icon, so any other graphic, or no node, leaves the button
    // alone. The icon shows the present state, not what a click would do.
    if (auto* icon = node_ ? dynamic_cast<Engine::UI::Image*>(HideIcon->targetGraphic) : nullptr) {
        icon->SetIcon(node_->Hided ? "SVG/hide_close" : "SVG/hide");
        Canvas::MarkDirty();
    }
}

void UIStatus::RefreshRedoUndoIcon() {
    auto tint = [](Button* b, bool on) {
        auto* g = b ? b->targetGraphic : nullptr;
        if (!g) return;
        const glm::vec4 c = on ? ShellColors::Front() : ShellColors::Dim();
        // This runs every frame from Update, so the canvas is marked dirty only when the colour
        // really changes.
        if (g->color != c) {
            g->color = c;
            Canvas::MarkDirty();
        }
        b->SetInteractable(on);
    };
    tint(UndoIcon, Quorvel::Ops::OPManager::Main().UndoCount() > 0);
    tint(RedoIcon, Quorvel::Ops::OPManager::Main().RedoCount() > 0);
}

void UIStatus::Update() {
    // Polling each frame picks up undo and redo changes from any source, without the operation
    // manager having to notify the strip.
    RefreshRedoUndoIcon();
    // The project line follows edits of the root's settings about once a second.
    if (type_ == EType::Node && node_ && node_ == Quorvel::OpenProject::Current().Root &&
        Time::RealtimeSinceStartup() - lastUpdatedTime_ > 1.0) {
        lastUpdatedTime_ = Time::RealtimeSinceStartup();
        // The line is rebuilt at most once a second but set only when it differs, which spares the
        // label needless updates.
        const std::string line = ProjectLine();
        if (PathInfo->Text() != line) PathInfo->SetText(line);
    }
}

} // namespace Quorvel::UI

/*
 * Builds the block of a path parameter and, separately, the row that shows and changes the export
 * folder. Activating the block creates its inner rows from templates, then restores the open or
 * closed state kept in the path, so the state outlives the pooled row. Copy puts the path in the
 * project context, and paste assigns that path to this one as an edit. The export row reads its
 * folder from the player settings and writes the chosen one back there.
 */
#include "ui/props/UIParamItemShapePath.h"

#include "ui/hooks/EditorEvents.h"
#include "ui/props/ParamEdit.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiPool.h"
#include "model/OpenProject.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "model/params/PPath.h"
#include "ui/props/ParamLookup.h"
#include "ui/props/PropTemplates.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PanelFrame.h"

namespace Quorvel::UI {

using namespace Data;

bool UIParamItemShapePath::Expanded() const { return path_ && path_->PathExpanded; }

void UIParamItemShapePath::SetExpanded(bool flag) {
    if (path_) path_->PathExpanded = flag;
}

void UIParamItemShapePath::Activate(ParamPtr param, UIPropItem* prop, bool forcesync) {
    // The cast has to come first: the next line moves `param` away, and from then on the row reads
    // the Param member.
    path_ = std::dynamic_pointer_cast<PPath>(param);
    UIParamItem::Activate(std::move(param), prop, forcesync);
    placeTitle(PropTemplates::ParamHeight());
    uiParams_.clear();
    if (path_ && Group) {
        // The first inner row edits the very parameter this block stands for; the transform rows
        // follow it in the order centre, scale, rotation.
        if (UIParamItem* row = CreateSubParam(Param)) uiParams_.push_back(row);
        if (path_->CanPathTransform && path_->Prop) {
            // The centre, scale and rotation are the path's own parameters; rows need their handles.
            for (BaseParam* p : {static_cast<BaseParam*>(path_->Center()), static_cast<BaseParam*>(path_->Scale()),
                                 static_cast<BaseParam*>(path_->Rotation())}) {
                if (!p) continue;
                if (UIParamItem* row = CreateSubParam(SharedParam(p))) uiParams_.push_back(row);
            }
        }
    }
    // A reused row may still show its group from earlier, so it is hidden before Expand applies
    // the state stored in the path.
    if (Group) Group->SetActive(false);
    Expand(Expanded());
    RefreshTitle();
    if (Icon) Icon->SetIcon("SVG/expand");
    // Expand refreshes the inner texts only when the block is open; this pass fills them for a
    // closed block too.
    for (UIParamItem* row : uiParams_) row->RefreshText();
    RefreshCopyPasteText();
}

UIParamItem* UIParamItemShapePath::CreateSubParam(const ParamPtr& param) {
    // The order of the casts decides: a constant parameter gets the constant row, then a list gets
    // the list row, and whatever remains gets the animated row.
    const char* path = dynamic_cast<ConstParam*>(param.get()) ? PropTemplates::ParamConst
                       : dynamic_cast<PList*>(param.get())    ? PropTemplates::ParamList
                                                              : PropTemplates::ParamAnim;
    return makeSubRow(path, Group, this, param);
}

void UIParamItemShapePath::OnPooled() { releaseSubRows(uiParams_); }

void UIParamItemShapePath::RefreshInPlace() {
    UIParamItemNested::RefreshInPlace();
    RefreshCopyPasteText();
}

void UIParamItemShapePath::RefreshTitle() {
    if (Label) Label->SetText(Extension::LocString("_path"));
}

// Only presents the state. SetExpanded stores it in the path, and the height is computed from the
// stored flag, so that call belongs before this one.
void UIParamItemShapePath::Expand(bool flag) { expandInner(flag, true); }

void UIParamItemShapePath::RefreshCopyPasteText() {
    const UIStyle& style = UIStyle::Instance();
    const auto& context = OpenProject::Current().Context;
    if (CopyText) CopyText->color = style.Front(0);
    // The condition covers both tests: without a context, or with no path copied, the paste
    // caption takes the other shade.
    if (PasteText) PasteText->color = context && context->ClippedPath ? style.Front(0) : style.Front(8);
}

void UIParamItemShapePath::OnCopy() {
    const auto& context = OpenProject::Current().Context;
    if (!context || !path_) return;
    if (UIOverlay* overlay = UIOverlay::Instance(); overlay && overlay->Info) {
        auto* events = Engine::UI::EventSystem::Current();
        const glm::vec2 at = events ? events->InputSource().MousePosition() : glm::vec2(0.0f);
        overlay->Info->Activate(at, "_path_copied", 2.0f, false);
    }
    context->ClippedPath = path_;
    RefreshCopyPasteText();
}

void UIParamItemShapePath::OnPaste() {
    const auto& context = OpenProject::Current().Context;
    // Pasting a path onto itself is refused, as source and target would be one object.
    if (!context || !path_ || !context->ClippedPath || context->ClippedPath == path_) return;
    RefreshCopyPasteText();
    // The clipboard holds the path itself: the paste takes its state now.
    const std::shared_ptr<PPath> from = context->ClippedPath, to = path_;
    // Read before the edit, so OnFixRef receives the prop the target belonged to, whatever the
    // assignment copies over. The lambda holds both paths by shared pointer, which keeps them
    // alive as long as the edit does.
    NData* prop = to->Prop;
    ParamEdit::Apply(to, [from, to, prop] {
        from->AssignTo(*to);
        to->OnFixRef(prop);
        EditorEvents::RaiseEdited(OpenProject::Current().Context, false);
    });
}

void UIParamItemPath::Activate(ParamPtr param, UIPropItem* prop, bool forcesync) {
    UIParamItem::Activate(std::move(param), prop, forcesync);
    SetHeight(GetHeight());
    if (Label) Label->color = UIStyle::Instance().Front(0);
    if (ChangeText) ChangeText->color = UIStyle::Instance().FrameColor1();
    Highlight(false, false, -1, 0, EHighlight::Info);
    RefreshPath();
}

void UIParamItemPath::RefreshPath() {
    if (!Label) return;
    const std::string folder = PlayerConfig::ExportLocation();
    // An empty setting is shown as the localized project folder caption; a setting of "D:/out" is
    // shown as that path after the colon.
    Label->SetText(Extension::LocString("_export_location") + ": " +
                   (folder.empty() ? Extension::LocString("_project_folder") : folder));
}

void UIParamItemPath::OnChange() {
    // The editor's canvas, unless the row stands on another one (the batch export over the home
    // screen), whose chooser would open hidden.
    Engine::SceneObject* parent = PanelFrame::ShownRoot();
    if (!parent) {
        // Climbs to the topmost ancestor of this row, so the chooser opens on the same canvas as
        // the row.
        Engine::SceneObject* o = Owner();
        while (o->Parent()) o = o->Parent();
        parent = o;
    }
    // The choice may arrive after the row is gone. The handle then yields null: the folder is
    // still saved, and only the label update is skipped.
    Engine::Handle<UIParamItemPath> self(this);
    UIFileChooser::OpenFolder(parent, Extension::LocString("_choose_folder"), PlayerConfig::ExportLocation(),
                              [self](std::vector<std::string> paths) {
                                  // Anything but exactly one non-empty path, such as an empty
                                  // result, leaves the setting unchanged.
                                  if (paths.size() != 1 || paths[0].empty()) return;
                                  PlayerConfig::SetExportLocation(paths[0]);
                                  if (UIParamItemPath* row = self.Get()) row->RefreshPath();
                              });
}

float UIParamItemPath::GetHeight() { return PropTemplates::ParamHeight(); }

// The row has no open state, so the flag is ignored and the height stays fixed.
void UIParamItemPath::Expand(bool) { SetHeight(GetHeight()); }

void UIParamItemPath::Highlight(bool flag, bool recenter, float fade, float delay, EHighlight type) {
    Flash(flag, recenter, fade, delay, type, UIStyle::Instance().Bkg(1));
}

} // namespace Quorvel::UI

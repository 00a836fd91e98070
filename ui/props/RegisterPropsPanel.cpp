#include "ui/props/RegisterPropsPanel.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/timeline/layers/UINodeContainer.h"
#include "ui/timeline/layers/UIPropNode.h"
#include "mini/MINIHooks.h"

#include "ui/explorer/ExplorerData.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeServices.h"
#include "model/nodes/draw/NodeView.h"
#include "model/playback/FetchManager.h"
#include "model/params/ParamServices.h"
#include "ops/EditorHooks.h"
#include "props/text/TextViewServices.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/colour/RegisterColourPanels.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIColorPicker.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/props/UIWarningBox.h"

namespace Quorvel::UI {
namespace {

UIPropItem* RowOf(const Data::NData& prop) {
    UIPropContainer* panel = UIPropContainer::Instance();
    return panel && panel->PropList ? panel->PropList->FindProp(&prop) : nullptr;
}

} // namespace

void RegisterPropsPanel() {
    PropTemplates::Register();
    RegisterColourPanels();
    // A layer whose view (and with it a prop, as a new text layer's) came after the panels showed
    // it: its rows are listed again and the viewer shows its frame with the view.
    Logic::ViewServices::Get().Ready = [](Logic::NodeView& layer) {
        const auto& project = OpenProject::Current();
        UIPropContainer* panel = UIPropContainer::Instance();
        if (panel && panel->Node().get() == &layer && project.Context && project.Context->UIState() == EUIState::Prop) {
            // The layer's remembered prop opens (the view's prop, for a new text layer).
            const bool sub = project.Context->TimeEditorOpened && project.Context->SelectedTimeEditorNode &&
                             project.Context->SelectedTimeEditorNode.get() == &layer;
            panel->Activate(panel->Node(), nullptr, sub);
            // The view names the layer (an asset-store model by its model): the other panels
            // show the name it has now.
            EditorEvents::RaiseEdited(project.Context, false);
        }
        // The view names the layer (an asset-store model by its model): its box shows that name.
        if (UINodeContainer* strip = UINodeContainer::Instance())
            if (UIPropNode* box = strip->FindByNode(&layer)) box->RefreshName();
        if (project.FetchMgr && !project.FetchMgr->IsPlaying() && !Logic::NodeServices::Get().IsExporting()) {
            project.FetchMgr->Clear();
            project.FetchMgr->ShowCurrentFrame(nullptr);
        }
    };
    auto& hooks = Ops::EditorHooks::Get();
    hooks.RefreshText = [] {
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->RefreshText();
    };
    hooks.HighlightParams = [](const std::vector<std::shared_ptr<Data::BaseParam>>& params) {
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->HighlightParams(params);
    };
    hooks.ActivatePropPanel = [](const Ops::EditorHooks::NodePtr& node) {
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->Activate(node, nullptr, true);
    };
    // The parameter editor, property panel and status bar side of a selection (a selection run
    // at once has no refresh after it to re-title the status bar).
    EditorEvents::Install();
    static int selected = 0;
    EditorEvents::Follow(EditorEvents::Get().Selected, selected, [](const Ops::EditorHooks::NodePtr& node, bool) {
        if (UIParamEditor* editor = UIParamEditor::Instance()) editor->CloseForSelection();
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->Activate(node, nullptr, false);
        if (node) EditorEvents::Get().StatusShowsNode.Invoke(node);
    });
    // While the picker shows, colours render as picked.
    Data::ParamServices::Get().ColorPickerShowing = [] { return UIColorPicker::IsShown(); };
    Data::ParamServices::Get().OptionTree =
        [](const std::string& path) -> std::optional<std::vector<Data::OptionLeaf>> {
        auto tree = ExplorerData::OptionTree(path);
        if (!tree) return std::nullopt;
        std::vector<Data::OptionLeaf> leaves;
        for (const auto& leaf : tree->GetAllLeaves())
            leaves.push_back({leaf->Name, leaf->Parent ? leaf->Parent->Name : std::string()});
        return leaves;
    };
    // A parameter set with a UI refresh: a new key rebuilds the key displays, a refreshed one
    // re-places them.
    Data::ParamServices::Get().OnSetParam = [](Data::BaseParam& bp, const Data::ParamSetResult& result) {
        const auto& context = OpenProject::Current().Context;
        if (context && context->IsMINI()) {
            if (auto& forward = MINI::MINIHooks::Get().OnSetParam) forward(bp, result);
            return;
        }
        UIPropContainer* panel = UIPropContainer::Instance();
        if (!panel) return;
        if (result.Result == Data::EParamSetResult::KeyAdded) panel->ResetKeyFrames();
        else if (result.Result == Data::EParamSetResult::KeyRefreshed) panel->RefreshKeyFrames();
    };
    Data::ParamServices::Get().ShowHintRow = [](const Data::NData& prop, const std::string& text, float height,
                                                int type) {
        UIPropItem* row = RowOf(prop);
        if (!row || row->uiParams_.empty()) return;
        if (auto* box = dynamic_cast<UIWarningBox*>(row->uiParams_.front())) {
            box->Activate2(text, height, UIWarningBox::FromInfoType(type));
            row->Refresh(); // the prop row's height follows its rows'
        }
    };
    // A text row shows whether the layer's font lacks characters of its text in the same hint row.
    auto& text = Text::TextViewServices::Get();
    text.HasVisibleRow = [](const Data::NData& prop) { return RowOf(prop) != nullptr; };
    // As high as its text, as when the rows were built: a set height would leave an empty band
    // above and below the one-line hint after each font change.
    text.ShowWarning = [](const Data::NData& prop, const std::string& info, float, int type) {
        Data::ParamServices::Get().ShowHintRow(prop, info, -1.0f, type);
    };
}

} // namespace Quorvel::UI

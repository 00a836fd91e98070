#include "ui/props/RegisterPropsPanel.h"

#include "model/params/ParamServices.h"
#include "ops/EditorHooks.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/props/PropTemplates.h"
#include "ui/props/UIPropContainer.h"
#include "ui/props/UIPropItem.h"
#include "ui/props/UIPropList.h"
#include "ui/shell/panels/UIWarningBox.h"

namespace Quorvel::UI {

void RegisterPropsPanel() {
    PropTemplates::Register();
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
    // The parameter editor and property panel side of a selection.
    hooks.SelectInPanels = [](const Ops::EditorHooks::NodePtr& node, bool) {
        if (UIParamEditor* editor = UIParamEditor::Instance()) editor->CloseForSelection();
        if (UIPropContainer* panel = UIPropContainer::Instance()) panel->Activate(node, nullptr, false);
        return true;
    };
    Data::ParamServices::Get().ShowHintRow = [](const Data::NData& prop, const std::string& text, float height,
                                                int type) {
        UIPropContainer* panel = UIPropContainer::Instance();
        UIPropItem* row = panel && panel->PropList ? panel->PropList->FindProp(&prop) : nullptr;
        if (!row || row->_uiParams.empty()) return;
        if (auto* box = dynamic_cast<UIWarningBox*>(row->_uiParams.front())) {
            box->Activate2(text, height, UIWarningBox::FromInfoType(type));
            row->Refresh(); // the prop row's height follows its rows'
        }
    };
}

} // namespace Quorvel::UI

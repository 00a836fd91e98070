#pragma once
// The row of a parameter list: a header (expand icon, title, optional enable toggle, delete and
// help buttons) and, while expanded, one nested row per visible child. Lists nest; a dynamic
// owner list ends with an add row. The row rebuilds its children when a switch or choice they
// depend on changes, and forgets those callbacks when it returns to the pool.
#include "engine/ui/Image.h"
#include "model/params/BaseParam.h"
#include "ui/props/UIParamItemNested.h"

#include <memory>

namespace Quorvel::Data {
class PList;
}

namespace Quorvel::UI {

class UIParamItemListAdd;

class UIParamItemList : public UIParamItemNested {
public:
    UIParamItemListAdd* listAdd_ = nullptr;
    Engine::SceneObject* EnableBtn = nullptr;
    Engine::UI::Image* EnableFrame = nullptr;
    Engine::UI::Image* EnableCheck = nullptr;
    Engine::SceneObject* DeleteBtn = nullptr;
    Engine::SceneObject* HelpBtn = nullptr;

    void OnPooled() override;
    void Activate(ParamPtr param, UIPropItem* prop, bool forcesync) override;
    void Expand(bool flag) override;
    void RefreshText() override;
    void RefreshInPlace() override;

    UIParamItem* CreateSubParam(const ParamPtr& param);
    UIParamItem* FindParam(const ParamPtr& param) const;
    void RefreshEnable();
    void RefreshTitle();
    void OnClickEnableBtn();
    void OnDeleteDynamic();
    void OnHelpLink();
    void OnListReset(const std::string& name, Data::EDataChange changeType);

    const std::shared_ptr<Data::PList>& ListParam() const { return list_; }

private:
    void buildChildren();
    void releaseChildren();
    std::shared_ptr<Data::PList> list_;
    // The change callback registered on the parameters the children depend on.
    Data::ValueChangedCallback resetCB_;
    std::vector<std::weak_ptr<Data::BaseParam>> watched_;
};

} // namespace Quorvel::UI

#pragma once
// The row of an animatable parameter: label and value controls above, the parameter's key strip
// below. Expanded it doubles its height, shows the full strip and the key button and switches
// the parameter to automatic keying; collapsed it shows a thin preview of the strip. It carries
// the badges of the active influences, the tool menu that opens the parameter's editors, and the
// key actions (add at the current time, delete and duplicate the selected keys), each one edit.
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "ui/props/UIParamItem.h"
#include "ui/kit/UIIcon.h"

#include <vector>

namespace Quorvel::Data {
class AnimParam;
class PKeyFrame;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIParamBottom;
class UIParamTimeLine;

class UIParamItemAnim : public UIParamItem {
public:
    UIParamBottom* Bottom = nullptr;
    Engine::UI::RectTransform* BottomCntainer = nullptr;
    Engine::UI::RectTransform* UpContainer = nullptr;
    Engine::UI::HorizontalLayoutGroup* Group = nullptr;
    Engine::UI::Image* IconTime = nullptr;
    Engine::UI::Image* ExpandBkg = nullptr;
    Engine::UI::Image* IconKey = nullptr;
    UIIcon* IconWiggle = nullptr;
    UIIcon* IconBand = nullptr;
    UIIcon* IconExpression = nullptr;
    Engine::SceneObject* MenuParam = nullptr;
    Engine::SceneObject* MenuKey = nullptr;
    Engine::SceneObject* MenuKeyGraphaIcon = nullptr;
    Engine::SceneObject* MenuKeyDuplicateIcon = nullptr;
    UIIcon* MenuIcon = nullptr;
    std::vector<Engine::UI::Image*> Fronts;

    void OnPooled() override;
    void Activate(ParamPtr param, UIPropItem* prop, bool forcesync) override;
    void Expand(bool flag) override;
    float GetHeight() override;
    void UpdateIndicatorPos(float p) override;
    void ShowPlayIndicatorPos(bool active, float p) override;
    void SyncScroll(glm::vec2 normPos) override;
    void ResetKeyFrames() override;
    void RefreshKeyFrames() override;
    void SortKeyFrames() override;
    void RefreshText() override;
    void RefreshInPlace() override;

    void RefreshIcon();
    void RefreshTimeIcon();
    void ResetBottom();
    void CheckShowMenu(bool force);

    void OnAddKey();
    void OnToolMenu();
    void OnReset();
    void OnDeleteKey();
    void OnDuplicateKey();
    void OnGraph();
    void OnBand();
    void OnWiggle();
    void OnExpression();
    void DisableBand();
    void DisableWiggle();
    void DisableExpression();

    // The row's key strip (none while the row is pooled).
    UIParamTimeLine* Strip() const;
    // The row's keys whose markers are selected, in strip (time) order.
    std::vector<std::shared_ptr<Data::PKeyFrame>> SelectedKeys() const;
    Data::AnimParam* Anim() const;
    void LateUpdate() override;

private:
    void openEditor(int state);
    // The keys as the strip last showed them (which keys, at which times).
    size_t keysShown() const;
    bool lastIsKey_ = false;
    size_t keysShown_ = 0;
};

} // namespace Quorvel::UI

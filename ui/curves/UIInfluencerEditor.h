#pragma once
// The band and wiggle editor: switches the influence on, shows the parameter's row (tapping a
// component's value picks the component whose settings show), the band picker for the band
// influence, one row per setting, and a turn-off button. A linked vector copies the shown
// settings to its other components.
#include "ui/kit/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class Button;
}
namespace Quorvel::Data {
class AnimParam;
class BaseParam;
enum class EDataChange : int;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIBands;
class UIHeaderValue;
class UIParamEditor;
class UIParamHeader;

class UIInfluencerEditor : public Widget {
public:
    enum class EType { Wiggle = 0, Band = 1 };

    EType Type = EType::Wiggle;
    Engine::SceneObject* Parent = nullptr;
    Engine::SceneObject* ParamGroup = nullptr;
    UIBands* Bands = nullptr;
    Engine::UI::Button* Button = nullptr;
    std::vector<UIParamHeader*> Rows; // the setting rows now shown

    static UIInfluencerEditor* Create(Engine::SceneObject* parent);

    const std::shared_ptr<Data::AnimParam>& Param() const { return param_; }
    const std::shared_ptr<Data::AnimParam>& CurSelectedParam() const { return curSelectedParam_; }
    UIParamHeader* Header() const { return header_; }
    int CurSelectIndex() const { return curSelectIndex_; }

    void Activate(EType type, const std::shared_ptr<Data::AnimParam>& param, UIParamEditor* owner);
    void Deactivate();
    void OnSelectParam(UIHeaderValue* control);
    void ResetParams(int index);
    void SyncGroup();
    void OnCancel();
    void RefreshText();
    void SyncScroll();
    void UpdateIndicatorPos(float p);
    void ShowPlayIndicatorPos(bool active, float p);
    void ResetKeyFrames();
    void RefreshKeyFrames();

private:
    void addRow(const std::shared_ptr<Data::BaseParam>& setting);
    void layoutRows();
    void setFlag(bool on);

    std::shared_ptr<Data::AnimParam> param_, curSelectedParam_;
    UIParamHeader* header_ = nullptr;
    UIParamEditor* owner_ = nullptr;
    int curSelectIndex_ = -1;
    int lastIndex_ = 0;
    // Replaced at every rebuild: callbacks left on the settings of a component no longer shown,
    // or outliving the editor, find it expired and do nothing.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

} // namespace Quorvel::UI

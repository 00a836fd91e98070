#pragma once
// The MINI screen's upper panel: the widgets of the control whose bar button is selected.
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>

namespace Quorvel::Data {
class BaseParam;
struct ParamSetResult;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class MINIParam;

class UIMINIParamUp : public Widget {
public:
    static UIMINIParamUp* Create(Engine::SceneObject* parent);

    // Where the open control places its widgets, stacked from the top.
    Engine::SceneObject* Content = nullptr;

    void Activate(std::shared_ptr<MINIParam> param) { param_ = std::move(param); }
    // Removes the widgets, deactivates and forgets the open control.
    void Deactivate();
    void ClearItems();
    void ResetUI();
    void OnSetParam(Data::BaseParam& bp, const Data::ParamSetResult& result);
    float GetLayoutHeight() override;
    const std::shared_ptr<MINIParam>& Param() const { return param_; }
    // Widgets stacked below the last one, `height` high; returns the new row.
    Engine::SceneObject* AddRow(const std::string& name, float height);
    // Escape closes the shown panel, as the bar sets it (a second tap on the control's button).
    std::function<void()> OnEscape;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<MINIParam> param_;
    float next_ = 0.0f;
};

} // namespace Quorvel::UI

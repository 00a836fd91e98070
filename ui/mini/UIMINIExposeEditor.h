#pragma once
// Where a template's author prepares it, one parameter at a time: whether the parameter gets a
// MINI control, under which label, group and order (and which components of a vector), whether
// its prop's tool or editor is offered, whether its layer gets a playback-speed control, and
// whether its layer is the main layer. Closing keeps the project's "mini" marker in step.
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::UI {
class Button;
class InputField;
class Label;
class Toggle;
} // namespace Engine::UI
namespace Quorvel::Data {
class BaseParam;
}

namespace Quorvel::UI {

class UIWarningBox;

class UIMINIExposeEditor : public Widget {
public:
    static constexpr int SortingOrder = 90;
    static UIMINIExposeEditor* Instance();
    static UIMINIExposeEditor* Existing();

    Engine::UI::Label* ParamPath = nullptr;
    Engine::SceneObject* CenterPanel = nullptr;
    // The rows: the parameter (its check, name, group, order and X, Y, Z), the prop's tool, the
    // playback speed and the main layer.
    Engine::SceneObject* ParamItem = nullptr;
    Engine::UI::Toggle* ParamCheck = nullptr;
    Engine::UI::InputField* CustomName = nullptr;
    Engine::UI::InputField* CustomGroup = nullptr;
    Engine::UI::InputField* CustomOrder = nullptr;
    Engine::UI::Toggle* XYZ[3] = {nullptr, nullptr, nullptr};
    Engine::UI::Toggle* PropItem = nullptr;
    Engine::UI::Toggle* StretchItem = nullptr;
    Engine::UI::Toggle* NodeItem = nullptr;
    Engine::UI::Button* Confirm = nullptr;
    Engine::UI::Button* Cancel = nullptr;
    Engine::UI::Button* Help = nullptr;
    UIWarningBox* Warning = nullptr;

    void Activate(const std::shared_ptr<Data::BaseParam>& bp);
    // Confirm: hides the panel, re-shows the editor's panels and brings the marker in step.
    void Deactivate();
    // Cancel: clears the parameter's flags and its layer's main mark, then closes.
    void OnCancel();
    // Help: the MINI guide page for the interface language, in the system browser.
    void OnClickHelp();
    void OnDestroy() override;
    bool IsShown() const;
    const std::shared_ptr<Data::BaseParam>& Param() const { return param_; }

    // The field and check handlers (bound to the widgets; tests call them through the widgets).
    void OnClickChecker();
    void OnClickXYZ(int index);
    void SetName(const std::string& text);
    void SetGroup(const std::string& text);
    void SetOrder(const std::string& text);
    void Refresh();

private:
    void Build();
    Engine::UI::Toggle* Check(Engine::SceneObject* parent, const std::string& name, float y,
                              std::function<void(bool)> onChange);

    std::shared_ptr<Data::BaseParam> param_;
    bool refreshing_ = false;
};

} // namespace Quorvel::UI

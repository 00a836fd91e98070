#pragma once
// The expression editor: the parameter's row, a MiniScript code field, tips while the code is
// empty, and a log line with the latest error (red, its line marked in the gutter) or printed
// text (white). Every edit is written to the parameter and compiled; the log is polled 0.2 s
// after the last change.
#include "ui/kit/Widget.h"

#include <memory>

namespace Engine::UI {
class Button;
class Image;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class AnimParam;
}

namespace Quorvel::UI {

class UICodeEditor;
class UIParamEditor;
class UIParamHeader;

class UIExpressionEditor : public Widget {
public:
    static constexpr double CheckInterval = 0.2;

    Engine::SceneObject* Parent = nullptr;
    UICodeEditor* CodeEditor = nullptr;
    Engine::UI::Label* Log = nullptr;
    Engine::UI::Image* LogIcon = nullptr;
    Engine::UI::Label* Tips = nullptr;

    static UIExpressionEditor* Create(Engine::SceneObject* parent);

    const std::shared_ptr<Data::AnimParam>& Param() const { return param_; }
    UIParamHeader* Header() const { return header_; }
    bool LogShown() const;

    void Activate(const std::shared_ptr<Data::AnimParam>& param, UIParamEditor* owner);
    void Deactivate(bool save);
    void OnCodeChanged();
    void ApplyExpression();
    void RefreshTips();
    void OnCancel();
    void OnClickDocument();
    void OnClickTips();
    void Layout();

    void UpdateIndicatorPos(float p);
    void ShowPlayIndicatorPos(bool active, float p);
    void ResetKeyFrames();
    void RefreshKeyFrames();
    void SyncScroll();
    void RefreshText();

    // The line an interpreter message names ("... [line N]"), or 0.
    static int ErrorLineOf(const std::string& message);

    void Update() override;

private:
    // Shows a log text wrapped in full: the log line grows and the code gives way.
    void showLog(const std::string& text);
    std::shared_ptr<Data::AnimParam> param_;
    UIParamHeader* header_ = nullptr;
    UIParamEditor* owner_ = nullptr;
    bool needRefresh_ = false;
    double lastCheckTime_ = 0;
};

} // namespace Quorvel::UI

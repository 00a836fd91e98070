/*
 * Puts a code editor, a log strip and a row of buttons under a parameter's header row, and ties
 * them to that parameter's expression. Activate binds a parameter and must run before edits have
 * any effect, since the edit paths return while param_ is null. Each text change goes straight to
 * the parameter and is evaluated once; Update then waits for a pause and shows the error or log
 * text found in the open project's context. That context is the only channel by which evaluation
 * results reach this pane. Key frame and indicator calls are passed on to the header row.
 */
#include "ui/curves/UIExpressionEditor.h"

#include "model/nodes/Node.h"

#include "core/Context.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "model/OpenProject.h"
#include "model/params/GroupParam.h"
#include "model/playback/Playback.h"
#include "ui/curves/CurveServices.h"
#include "ui/curves/CurveWidgets.h"
#include "ui/curves/UICodeEditor.h"
#include "ui/curves/UIParamEditor.h"
#include "ui/curves/UIParamHeader.h"
#include "ui/kit/UIStyle.h"
#include "ui/hooks/EditorEvents.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <regex>

namespace Quorvel::UI {

using Engine::UI::RectOf;

namespace {
// kLogHeight is the log strip's minimum, not a fixed size: showLog may grow the strip, and the
// code area's bottom offset has to grow with it.
constexpr float kLogHeight = 36.0f, kButtons = CurveWidgets::RowHeight;
}

UIExpressionEditor* UIExpressionEditor::Create(Engine::SceneObject* parent) {
    const UIStyle& style = UIStyle::Instance();
    Engine::SceneObject* o = Engine::UI::CreateUiObject("ExpressionEditor", parent);
    RectOf(o)->StretchToParent();
    auto* e = o->AddComponent<UIExpressionEditor>();
    e->Parent = o;
    const float top = UIParamHeader::TitleHeight;
    e->CodeEditor = UICodeEditor::Create(o);
    Engine::UI::RectTransform* cr = e->CodeEditor->Rect();
    cr->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    cr->SetOffsetMin({8.0f, kLogHeight + kButtons + 8.0f});
    cr->SetOffsetMax({-8.0f, -(top + 8.0f)});
    // The callback holds a bare pointer; the code editor is built under the same object that
    // carries e.
    e->CodeEditor->OnChanged = [e] { e->OnCodeChanged(); };

    e->Tips = CurveWidgets::Text(e->CodeEditor->Owner(), "Tips", Extension::LocString("_expression_tips"),
                                 CurveWidgets::ButtonText, style.Front(0));
    RectOf(e->Tips->Owner())->StretchToParent({UICodeEditor::GutterWidth + 6.0f, 8.0f}, {-8.0f, -8.0f});
    e->Tips->wrap = true;
    e->Tips->verticalAlignment = Engine::UI::VAlign::Top;

    Engine::SceneObject* log = Engine::UI::CreateUiObject("LogPanel", o);
    // Anchor and pivot are at the bottom edge, just above the buttons, so a larger height extends
    // the strip upwards and never over the buttons.
    ShellWidgets::Place(log, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, kButtons}, {-16.0f, kLogHeight});
    log->AddComponent<Engine::UI::Image>()->color = style.Bkg(1);
    Engine::SceneObject* icon = Engine::UI::CreateUiObject("LogIcon", log);
    ShellWidgets::Place(icon, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {8.0f, 0.0f}, {10.0f, 10.0f});
    e->LogIcon = icon->AddComponent<Engine::UI::Image>();
    e->Log = CurveWidgets::Text(log, "Log", "", CurveWidgets::ButtonText, style.Front(0));
    RectOf(e->Log->Owner())->StretchToParent({26.0f, 0.0f}, {-8.0f, 0.0f});
    e->Log->wrap = true;
    log->SetActive(false);

    Engine::SceneObject* buttons = Engine::UI::CreateUiObject("Buttons", o);
    ShellWidgets::Place(buttons, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, kButtons});
    CurveWidgets::TextButton(buttons, "Document", "_expression_document", 8.0f, 150.0f, [e] { e->OnClickDocument(); });
    CurveWidgets::TextButton(buttons, "Examples", "_expression_examples", 166.0f, 150.0f, [e] { e->OnClickTips(); });
    Engine::UI::Button* remove = CurveWidgets::TextButton(buttons, "Remove", "_expression_remove", 0.0f, 150.0f,
                                                          [e] { e->OnCancel(); });
    ShellWidgets::Place(remove->Owner(), {1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-8.0f, 0.0f},
                        {150.0f, kButtons - 10.0f});
    o->SetActive(false);
    return e;
}

// The panel around the label is what gets switched on and off, so visibility is read from the
// label's parent.
bool UIExpressionEditor::LogShown() const { return Log && Log->Owner()->Parent()->ActiveSelf(); }

void UIExpressionEditor::Activate(const std::shared_ptr<Data::AnimParam>& param, UIParamEditor* owner) {
    owner_ = owner;
    const UIStyle& style = UIStyle::Instance();
    CodeEditor->SetTheme(style.IsWhiteColor() ? CodeTheme::Light() : CodeTheme::Dark());
    Tips->color = style.Front(0);
    // The context belongs to the project, not to one parameter. Without this, messages left by
    // another expression would show up here at the next check.
    if (auto& ctx = OpenProject::Current().Context) {
        ctx->ExpressionError.clear();
        ctx->ExpressionLog.clear();
    }
    Parent->SetActive(true);
    param_ = param;
    // Opening the editor is enough to turn the expression on, even before anything is typed;
    // OnCancel turns it off again.
    param->ExpressionEnabled = true;
    CodeEditor->SetText(param->Expression());
    CodeEditor->SetErrorLine(0);
    Log->Owner()->Parent()->SetActive(false);
    header_ = UIParamHeader::Replace(header_, param, Parent, owner, false); // the code needs the room
    param->Expanded = false;
    EditorEvents::Get().StatusShowsParam.Invoke(param->Path(), Extension::LocString("_editor_expression"));
    param->SetAutoKey(true);
    // Zero makes the last check look long past, so the first Update need not wait a full interval
    // after opening.
    lastCheckTime_ = 0;
    RefreshTips();
}

// With save false, the text is not written again, but earlier edits stay in the parameter because
// OnCodeChanged has already applied them.
void UIExpressionEditor::Deactivate(bool save) {
    if (save) ApplyExpression();
    Parent->SetActive(false);
}

void UIExpressionEditor::OnCodeChanged() {
    // Cached frames were made with the former code, so they are dropped before the redraw below.
    Logic::Playback::ClearFrameCache();
    ApplyExpression();
    if (!param_) return;
    // The code runs once now, so the log line that follows tells how this code stands (not the
    // code before it); the preview and the header row show what it gives.
    (void)param_->GetShaderBinding();
    if (auto* node = param_->Layer()) node->Draw(-1.0f, true);
    if (header_) header_->RefreshText();
}

void UIExpressionEditor::ApplyExpression() {
    if (!param_) return;
    const std::string text = CodeEditor->Text();
    param_->SetExpression(text);
    param_->ResetExpression(text);
    RefreshTips();
    needRefresh_ = true;
    // Restarts the wait on every edit, so the check comes only once typing pauses. With an
    // interval of T, edits at 0 and 0.5T give a check at 1.5T.
    lastCheckTime_ = Widget::RealTime();
}

void UIExpressionEditor::RefreshTips() { Tips->Owner()->SetActive(CodeEditor->Text().empty()); }

void UIExpressionEditor::Update() {
    if (!param_ || CodeEditor->Text().empty()) return;
    const double now = Widget::RealTime();
    if (now - lastCheckTime_ < CheckInterval) return;
    if (needRefresh_) {
        CodeEditor->Refresh(false, true);
        needRefresh_ = false;
    }
    lastCheckTime_ = now;
    Engine::SceneObject* panel = Log->Owner()->Parent();
    // Hidden first and shown again only if there is a message; the test at the end of the method
    // relies on this.
    panel->SetActive(false);
    const auto& ctx = OpenProject::Current().Context;
    if (!ctx) return;
    // An error takes precedence: log text is shown only when there is no error.
    if (!ctx->ExpressionError.empty()) {
        panel->SetActive(true);
        LogIcon->color = {1.0f, 0.0f, 0.0f, 1.0f};
        showLog(ctx->ExpressionError);
        CodeEditor->SetErrorLine(ErrorLineOf(ctx->ExpressionError));
    } else {
        CodeEditor->SetErrorLine(0);
        if (!ctx->ExpressionLog.empty()) {
            panel->SetActive(true);
            LogIcon->color = glm::vec4(1.0f);
            showLog(ctx->ExpressionLog);
        }
    }
    // An empty text shrinks the strip back to its minimum and returns the room to the code.
    if (!panel->ActiveSelf()) showLog("");
}

void UIExpressionEditor::showLog(const std::string& text) {
    Log->SetText(text);
    Engine::UI::RectTransform* panel = RectOf(Log->Owner()->Parent());
    const float width = RectOf(Log->Owner())->Width();
    // A width of zero or less can't be used to wrap text, so the minimum height applies then.
    const float needed = text.empty() || width <= 0.0f ? 0.0f : Log->MeasureText(width).y + 12.0f;
    // A long print may take up to a third of the editor; the code keeps the rest.
    const float most = std::max(kLogHeight, Rect()->Height() / 3.0f);
    // In a 600 high editor the limit is 200: a need of 312 gives 200, a need of 32 gives 36. In a
    // 90 high one a third is only 30, so the max above keeps the upper limit at 36; std::clamp
    // requires it not to be below the lower one.
    const float height = std::clamp(needed, kLogHeight, most);
    if (panel->SizeDelta().y == height) return;
    panel->SetSizeDelta({panel->SizeDelta().x, height});
    // Must match the bottom offset set in Create, with the current height in place of kLogHeight.
    CodeEditor->Rect()->SetOffsetMin({8.0f, height + kButtons + 8.0f});
}

int UIExpressionEditor::ErrorLineOf(const std::string& message) {
    static const std::regex line(R"(\[line (\d+)\])");
    std::smatch m;
    if (!std::regex_search(message, m, line)) return 0;
    try {
        return std::stoi(m[1].str());
    } catch (...) {
        return 0;
    }
}

void UIExpressionEditor::OnCancel() {
    if (!param_) return;
    param_->ExpressionEnabled = false;
    // A group's component parameters carry their own flags, so they are switched off too. The
    // expression text itself is not erased here.
    if (auto* g = dynamic_cast<Data::GroupParam*>(param_.get()))
        for (auto& c : g->Params) c->ExpressionEnabled = false;
    if (UIParamEditor* panel = UIParamEditor::Instance()) panel->Deactivate(false, false);
    else Deactivate(true);
    // Comes after the flags are off, so frames computed with the expression are not reused.
    Logic::Playback::ClearFrameCache();
}

void UIExpressionEditor::OnClickDocument() { CurveServices::Get().OpenURL("expression_doc"); }
void UIExpressionEditor::OnClickTips() { CurveServices::Get().OpenURL("expression_example"); }

void UIExpressionEditor::Layout() {
    // The code takes what the header row, the log line and the buttons leave.
    const float top = header_ ? header_->Height() : UIParamHeader::TitleHeight;
    // Sets only the top and right edges; the bottom edge belongs to showLog.
    CodeEditor->Rect()->SetOffsetMax({-8.0f, -(top + 8.0f)});
}

void UIExpressionEditor::UpdateIndicatorPos(float p) {
    // There is no header row until the first Activate, hence the null test in each of these
    // forwarding methods.
    if (header_) header_->UpdateIndicatorPos(p);
}
void UIExpressionEditor::ShowPlayIndicatorPos(bool active, float p) {
    if (header_) header_->ShowPlayIndicatorPos(active, p);
}
void UIExpressionEditor::ResetKeyFrames() {
    if (header_) header_->ResetKeyFrames();
}
void UIExpressionEditor::RefreshKeyFrames() {
    if (header_) header_->RefreshKeyFrames();
}
void UIExpressionEditor::SyncScroll() {
    if (header_) header_->SyncScroll();
}
void UIExpressionEditor::RefreshText() {
    if (header_) header_->RefreshText();
}

} // namespace Quorvel::UI

#pragma once
// The second UI layer: one canvas of its own above the overlay with one view of each kind, made
// on first use and scaled with the user's UI size. Its views: the message dialog, the busy
// indicator, the remote notice, the permission-purpose explanation and the feedback view.
#include "engine/ui/CanvasScaler.h"
#include "ui/account/ui2/UIDocument.h"

#include <functional>
#include <string>

namespace Quorvel::UI2 {

// A view: a document shown and hidden, its handlers registered while it is shown.
class View : public Engine::Behaviour {
public:
    UIDocument* Document() const { return Owner()->GetComponent<UIDocument>(); }
    bool Shown() const { return Owner()->ActiveSelf(); }

protected:
    void show() { Owner()->SetActive(true); }
    void hide() { Owner()->SetActive(false); }
};

class DialogView : public View {
public:
    void Open(const std::string& title, const std::string& content);
    void Close();

private:
    int close_ = 0, background_ = 0;
};

class LoadingView : public View {
public:
    void Open();
    void Close();

private:
    int transitionEnd_ = 0;
};

class NoticeView : public View {
public:
    // A remote notice "platform|highest version|title|content", filtered by platform and version;
    // nothing before the second start of the program.
    void Open(const std::string& text);
    void Open(const std::string& title, const std::string& content);
    void Close();
    // Whether the filters let the notice show on this build.
    static bool Passes(const std::string& platform, const std::string& highestVersion);

private:
    int close_ = 0, expand_ = 0, background_ = 0;
};

class PermissionPurposeView : public View {
public:
    void Activate(int type, std::function<void()> cb);
    void Open(const std::string& title, const std::string& content);
    void Close();
};

class FeedbackView;

class UIManager : public Engine::Behaviour {
public:
    static constexpr const char* Template = "UI2";
    static UIManager* Instance();
    // The manager when it exists (never makes one).
    static UIManager* Existing();

    DialogView* Dialog = nullptr;
    LoadingView* Loading = nullptr;
    NoticeView* Notice = nullptr;
    PermissionPurposeView* PermissionPurpose = nullptr;
    FeedbackView* Feedback = nullptr;
    Engine::UI::CanvasScaler* PanelSettings = nullptr;

    void Init();
    static int UISize();
    void AdjustUISize();

    void Awake() override;
};

// Templates and the remote settings' notice hook.
void InstallSecondLayer();

} // namespace Quorvel::UI2

#pragma once
// The account panel: a full-screen panel of the overlay canvas whose header is also the back
// button. Opening it asks the account server for this device's sign-in and shows the sign-in
// page or the account page; the device page and the deletion page lie over the account page.
#include "engine/ui/Label.h"
#include "ui/kit/Widget.h"

#include <string>

namespace Quorvel::Web {

class UILogin;
class UIHome;
class UIDevErrorDlg;

class UIWeb : public UI::Widget {
public:
    static constexpr const char* Template = "UIWeb";
    static constexpr const char* HomeTitle = "我的账号";

    // The panel under the overlay canvas, created on first use as its first child.
    static UIWeb* Instance();

    UILogin* Login = nullptr;
    UIHome* Home = nullptr;
    UIDevErrorDlg* DevErrorDlg = nullptr;
    Engine::SceneObject* Loading = nullptr;
    Engine::UI::Label* HeaderText = nullptr;
    bool InDelete = false;

    void Activate();
    void Deactivate();
    void OnClickHeader();
    void SetHeader(const std::string& text);
    void OnQQContact();
    void OnWXLoginResp(const std::string& code);
    void OnQQLoginResp(const std::string& result);
    bool Shown() const;
    // The error callback of the pages' calls: a call that got no usable answer (no server, a
    // failed status, an unreadable reply) says so instead of doing nothing.
    static void OnCallFailed(const std::string& error);

    void OnCreated() override;

private:
    int dataChanged_ = 0;
};

} // namespace Quorvel::Web

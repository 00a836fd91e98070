#pragma once
// The help panel: a title bar with the platform's web view below it, showing the local help
// pages. Links of a small scheme become actions: "…jump…?page" loads another help page and
// "…open…?what" writes to support, rates the app, or opens the web site, the FAQ or any other
// address in the system browser.
#include "engine/scene/Component.h"

#include <string>

namespace Engine::UI {
class Label;
}

namespace Quorvel::UI {

class UIWebview : public Engine::Behaviour {
public:
    // The settings that hold the support address (its default is the shipped one).
    static constexpr const char* SupportEmailKey = "SupportEmail";
    static constexpr const char* DefaultSupportEmail = "support@quorvel.com";
    static constexpr float HeaderHeight = 64.0f;

    Engine::UI::Label* Title = nullptr;
    Engine::SceneObject* Header = nullptr;

    // The panel under `parent`, made on first use; it subscribes to the web view's addresses.
    static UIWebview* Open(Engine::SceneObject* parent);

    bool IsActive() const;
    // Pixels from the top of the screen to the bottom edge of the header.
    int TopOffset() const;
    // Shows the web view below the header with the local page `path`; `title` is not used.
    void Show(const std::string& title, const std::string& path);
    void Close();

    static std::string MyEscapeURL(const std::string& text);
    // The address the page starts to load: the link scheme's actions.
    void OnLoadUrl(const std::string& url);
    void OnOpenEmail();
    void OnRateUs();
    void OnWebSite();
    void OnFAQ();
    // The mail address support mails go to, with the subject line filled in.
    static std::string SupportMailto();
};

} // namespace Quorvel::UI

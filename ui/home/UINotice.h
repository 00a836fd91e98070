#pragma once
// A remote notice in markdown: "version|platform|text", shown while the running version is
// below the notice's and on the platform named ("iphone", "android", "windows"; any other word
// means every platform). Links open in the browser when they are http or https addresses.
#include "ui/kit/Widget.h"

#include <string>

namespace Engine::UI {
class MarkdownText;
}

namespace Quorvel::UI {

class UINotice : public Widget {
public:
    static UINotice* Instance();
    static UINotice* Create(Engine::SceneObject* parent);

    Engine::UI::MarkdownText* TextRenderer = nullptr;
    Engine::UI::RectTransform* TextContainer = nullptr;

    // The markdown to show for `msg` on this build, or "" when the notice does not apply.
    static std::string Applicable(const std::string& msg);
    void Activate(const std::string& msg);
    void Deactivate();
    bool IsShown() const;
    // False (nothing opened) for anything but an http or https address.
    static bool ClickOnLink(const std::string& linkID);

    void OnCreated() override;
    void OnDestroy() override;

private:
    bool linked_ = false;
};

} // namespace Quorvel::UI

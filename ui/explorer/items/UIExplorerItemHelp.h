#pragma once
// A whole help article: formatted text from "HelpCenter/<name>" and an optional tutorial video;
// a link jumps to the article that names it. An address ("http...") opens in the browser.
#include "engine/ui/LayoutElement.h"
#include "ui/explorer/UIExplorerItem.h"

namespace Engine::UI {
class AspectRatioFitter;
class Image;
class MarkdownText;
class RawImage;
} // namespace Engine::UI

namespace Quorvel::UI {

// Its height in the explorer's list is the text's at the list's width (and the clip's), so a long
// article scrolls.
class UIExplorerItemHelp : public UIExplorerItem, public Engine::UI::ILayoutElement {
public:
    static constexpr float VideoHeight = 400.0f;

    Engine::UI::MarkdownText* MarkdownRenderer = nullptr;
    Engine::UI::RectTransform* TextContainer = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    Engine::SceneObject* VideoBox = nullptr;
    class UITutorialVideo* VideoPlayer = nullptr;
    Engine::UI::RawImage* VideoCanvas = nullptr;
    Engine::UI::AspectRatioFitter* VideoFitter = nullptr;
    Engine::SceneObject* VideoPaused = nullptr;

    void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) override;
    void ClickLink(const std::string& url);
    // A tap on the video: pauses a playing clip (the paused mark shows) or plays a stopped one.
    void ClickVideo();
    glm::vec2 GetPreferredSize() const;
    float PreferredHeight() const override;
    void OnJump(const std::string&) {}
    void OnClick() override {}
    void OnRelease() override;

    const std::string& TextPath() const { return textPath_; }
    const std::string& VideoPath() const { return videoPath_; }

private:
    std::string textPath_, videoPath_;
};

} // namespace Quorvel::UI

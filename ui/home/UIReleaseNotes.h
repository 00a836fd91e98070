#pragma once
// The release notes shown once after an update: "release_notes_cn.txt" and
// "release_notes_en.txt" in the read-only data folder, each a show flag digit (0 none, 1 notes,
// 2 to 9 notes with the language's clip "video_cn.mp4" / "video_en.mp4"), one separator
// character, then the notes. A fresh install records its version without showing them.
#include "ui/kit/Widget.h"

#include "ui/home/MakerChannels.h"

#include <map>
#include <optional>
#include <string>

namespace Engine::UI {
class AspectRatioFitter;
class Button;
class Label;
class MarkdownText;
class RawImage;
class ScrollRect;
} // namespace Engine::UI

namespace Quorvel::UI {

class UITutorialVideo;

class UIReleaseNotes : public Widget {
public:
    struct Notes {
        int flag = 0;
        std::string text;
    };

    static UIReleaseNotes* Instance();
    static UIReleaseNotes* Create(Engine::SceneObject* parent);

    Engine::UI::Label* Header = nullptr;
    Engine::UI::ScrollRect* Scroll = nullptr;
    Engine::UI::MarkdownText* Content = nullptr;
    Engine::SceneObject* VideoArea = nullptr;
    // The clip plays, looping, into VideoCanvas at its own aspect ratio.
    UITutorialVideo* VideoPlayer = nullptr;
    Engine::UI::RawImage* VideoCanvas = nullptr;
    Engine::UI::AspectRatioFitter* VideoFitter = nullptr;
    // The row under the notes: the user guide and the maker's channels of the interface language.
    Engine::SceneObject* Links = nullptr;
    std::map<EChannel, Engine::UI::Button*> ChannelBtns;

    // A notes file's text; none when its first character is not a digit.
    static std::optional<Notes> Parse(const std::string& text);
    // Once per app version, and only from the third start of the install.
    static void CheckShowReleaseNotes();
    // Reads both files and shows the notes of the interface language; a failure shows nothing.
    static bool ShowReleaseNotes();

    void Activate(const std::string& cn, const std::string& en, const std::string& videoCN, const std::string& videoEN);
    void OnClose();
    // The user guide's page (URL-map key "guide") and the four channel pages, in the browser.
    void OnGuide();
    void OnTikTok();
    void OnKuaishou();
    void OnBilibili();
    void OnYoutube();
    bool IsShown() const;
    // The clip of the shown language ("" when none, or when it cannot be played).
    const std::string& Video() const { return video_; }

    void OnDestroy() override;

private:
    std::string video_;
};

} // namespace Quorvel::UI

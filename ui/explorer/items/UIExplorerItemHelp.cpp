/*
 * Shows a help article, with an optional tutorial video, from the node's extra parameter, which
 * holds either a web address or a text name and a video name split by a bar. Activate loads the
 * text, hooks up its links, opens the video and finally sizes the row to fit both. A tapped link
 * is looked up among the leaves of the same tree and opens the page that holds the match.
 * Releasing the item empties the player, the text and the font, so a later Activate starts afresh.
 */
#include "ui/explorer/items/UIExplorerItemHelp.h"

#include "core/StringTable/StringTable.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/MarkdownText.h"
#include "ui/kit/MarkdownFont.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/UITutorialVideo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"

namespace Quorvel::UI {

namespace {
std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for the negative values that bytes
    // of non-ASCII text can have in a plain char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

void UIExplorerItemHelp::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) {
    UIExplorerItem::Activate(owner, std::move(exp), std::move(handler));
    textPath_.clear();
    videoPath_.clear();
    if (!exp_) return;
    // An address is no article: the browser shows it (web pages only) and the explorer goes back.
    if (exp_->ExtraParam.find("http") != std::string::npos) {
        Engine::Platform::OpenWebURL(exp_->ExtraParam);
        // Going back can release this item, so nothing of it is touched afterwards.
        if (owner_) owner_->OnBack();
        return;
    }
    if (Bkg) Bkg->color = UIStyle::Instance().Bkg(0);
    const size_t bar = exp_->ExtraParam.find('|');
    // "intro.md|intro.mp4" gives the text "intro.md" and the video "intro.mp4". Without a bar,
    // npos makes this take the whole string and the video name stays empty.
    const std::string textName = exp_->ExtraParam.substr(0, bar);
    const std::string videoName = bar == std::string::npos ? "" : exp_->ExtraParam.substr(bar + 1);
    // The article in the language of the loaded texts when there is one ("HelpCenter/zh/"), else
    // the English one.
    const StringTable* table = StringTable::Instance();
    const bool chinese = (table ? table->LoadedLanguage() : StringTable::Language()) == ELanguage::Chinese;
    textPath_ = "HelpCenter/" + textName;
    std::optional<std::string> text;
    if (chinese) text = Engine::Resources::LoadText("HelpCenter/zh/" + textName);
    // The stored path follows the file that was found, so it names the English article when the
    // Chinese one is absent.
    if (text) textPath_ = "HelpCenter/zh/" + textName;
    else text = Engine::Resources::LoadText(textPath_);
    if (MarkdownRenderer) {
        if (!text) Engine::Log::Warning("help article not found: " + textPath_);
        MarkdownRenderer->SetMarkdown(text.value_or(""));
        UI::MarkdownFont::Of(MarkdownRenderer)->LoadFont();
        // The item is reused, so earlier listeners go first; otherwise one tap would run ClickLink
        // once for each past activation.
        MarkdownRenderer->onLink.RemoveAllListeners();
        MarkdownRenderer->onLink.AddListener([this](const std::string& url) { ClickLink(url); });
    }
    const bool video = !videoName.empty();
    if (VideoBox) VideoBox->SetActive(video);
    if (video) {
        const char* language = StringTable::Language() == ELanguage::Chinese ? "Chinese" : "English";
        videoPath_ = std::string("Video/Tutorial/") + language + "/" + videoName;
        // Shown paused on its first frame, at the clip's aspect ratio.
        if (VideoPlayer && VideoPlayer->Open(UITutorialVideo::Find(videoPath_)) && VideoFitter)
            VideoFitter->aspectRatio = static_cast<float>(VideoPlayer->Width()) / VideoPlayer->Height();
        if (VideoPaused) VideoPaused->SetActive(true);
    }
    if (TextContainer) TextContainer->SetOffsetMin(glm::vec2(TextContainer->OffsetMin().x, video ? VideoHeight : 0.0f));
    // Measured after the text and font are set, because both decide the height. An article 500
    // high gets a row of 500 plus VideoHeight when there is a video, and of 500 without one.
    const glm::vec2 size = GetPreferredSize();
    Rect()->SetSizeDelta(glm::vec2(Rect()->SizeDelta().x, size.y + (video ? VideoHeight : 0.0f)));
}

glm::vec2 UIExplorerItemHelp::GetPreferredSize() const {
    if (!MarkdownRenderer) return glm::vec2(0.0f);
    Engine::UI::RectTransform* r = Engine::UI::RectOf(MarkdownRenderer->Owner());
    return {Engine::UI::LayoutUtility::GetPreferredWidth(r) + 20.0f, Engine::UI::LayoutUtility::GetPreferredHeight(r)};
}

// The same sum Activate uses for the row, but it goes by whether the video box is switched on, so
// it holds at any time after activation.
float UIExplorerItemHelp::PreferredHeight() const {
    const bool video = VideoBox && VideoBox->ActiveSelf();
    return GetPreferredSize().y + (video ? VideoHeight : 0.0f);
}

// The first article of the help tree that names the link; its page two levels up is shown, with
// Back returning to where the reader came from.
void UIExplorerItemHelp::ClickLink(const std::string& url) {
    if (!exp_ || !owner_) return;
    // Both sides are lowered and a part is enough, so "Intro" finds "intro.md|intro.mp4"; with
    // several matches the first leaf in GetAllLeaves order wins.
    const std::string needle = Lower(url);
    auto root = const_cast<ExplorerData&>(exp_->Root()).shared_from_this();
    for (const auto& leaf : root->GetAllLeaves()) {
        if (Lower(leaf->ExtraParam).find(needle) == std::string::npos) continue;
        // A matching leaf without a grandparent ends the search with no jump.
        ExplorerData* page = leaf->Parent ? leaf->Parent->Parent : nullptr;
        if (!page) return;
        ExplorerData* back = exp_->Parent ? exp_->Parent->Parent : nullptr;
        // Back follows the parent pointer, so the target page is hung below the reader's page. The
        // comparison stops a link within the same page from making that page its own parent.
        if (back && back != page) page->Parent = back;
        // Kept in a local because activating another page may release this item, and the owner is
        // still needed after the call.
        UIExplorer* owner = owner_;
        owner->Activate(page->shared_from_this(), [](const std::string&) {}); // a jump picks nothing
        if (owner->CloseArea) owner->CloseArea->SetActive(false);
        return;
    }
}

void UIExplorerItemHelp::ClickVideo() {
    if (!VideoPlayer || !VideoPlayer->IsOpen()) return;
    if (VideoPlayer->Playing()) VideoPlayer->Pause();
    else VideoPlayer->Play();
    // Reads the player's state after the switch, so the paused mark stays on if playback did not
    // start.
    if (VideoPaused) VideoPaused->SetActive(!VideoPlayer->Playing());
    Engine::UI::Canvas::MarkDirty();
}

void UIExplorerItemHelp::OnRelease() {
    if (VideoPlayer) VideoPlayer->Release();
    if (MarkdownRenderer) {
        // Emptied before the font's asset is released, so no text is left that needs its glyphs.
        MarkdownRenderer->SetMarkdown("");
        UI::MarkdownFont::Of(MarkdownRenderer)->ReleaseAsset(); // the pooled item keeps no atlas
    }
    textPath_.clear();
    videoPath_.clear();
}

} // namespace Quorvel::UI

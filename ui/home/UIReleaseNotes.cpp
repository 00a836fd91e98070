/*
 * Shows the notes of the running version in a box with an optional clip and a row of links.
 * CheckShowReleaseNotes compares the version with the one last recorded and may call
 * ShowReleaseNotes, which reads a Chinese and an English file through Parse. Activate then picks
 * one language's text and clip and sizes the scroll area to suit. video_ is empty whenever no clip
 * is up, and the layout depends on that. Create must have run, or there is no panel to show.
 */
#include "ui/home/UIReleaseNotes.h"

#include "core/AppServices.h"
#include "core/Env.h"
#include "core/PlayerConfig.h"
#include "core/StringTable/StringTable.h"
#include "core/URLManager.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/MarkdownText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiControls.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "ui/kit/UITutorialVideo.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace Quorvel::UI {

using namespace Engine::UI;

namespace {
UIReleaseNotes* g_instance = nullptr;
// The box's rows from its top: the header, then the notes, then the clip.
constexpr float kTop = 64, kNotesWithClip = 210, kClip = 200;
// Preference holding the version for which the check last ran, whether or not the notes were
// shown.
constexpr const char* kCheckKey = "ReleaseCheckVersion";

// An unreadable file and one without a leading digit both give nullopt, so the caller has one case
// to test.
std::optional<UIReleaseNotes::Notes> ReadNotes(const fs::path& file) {
    std::string text;
    if (!Project::ProjectFiles::ReadAll(file, text)) return std::nullopt;
    return UIReleaseNotes::Parse(text);
}
} // namespace

UIReleaseNotes* UIReleaseNotes::Instance() { return g_instance; }

UIReleaseNotes* UIReleaseNotes::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* root = CreateUiObject("ReleaseNotes", parent);
    Engine::SceneObject* box = ShellWidgets::DimmedBox(root, {660, 640});
    auto* notes = root->AddComponent<UIReleaseNotes>();
    notes->Header = ShellWidgets::Text(box, "Header", "", 26, HAlign::Center);
    notes->Header->bold = true;
    ShellWidgets::PlaceTop(notes->Header->Owner(), 16, 40);
    // The notes scroll in the space the clip leaves them (Activate sizes it).
    notes->Scroll = UiControls::CreateScrollView(box, "Scroll", true);
    notes->Scroll->Owner()->GetComponent<Image>()->color = glm::vec4(0.0f);
    // Sits inside the scroll view's own content object.
    Engine::SceneObject* content = CreateUiObject("Content", notes->Scroll->content->Owner());
    notes->Content = content->AddComponent<MarkdownText>();
    notes->Content->fontSize = 18;
    notes->VideoArea = ShellWidgets::Panel(box, "VideoArea", glm::vec4(0, 0, 0, 1), false)->Owner();
    // The clip starts at 64 + 210 + 12 = 286 and ends at 486 from the top of the box, above the
    // links, which begin 80 from its bottom edge.
    ShellWidgets::PlaceTop(notes->VideoArea, kTop + kNotesWithClip + 12, kClip);
    RectOf(notes->VideoArea)->SetSizeDelta({-48, kClip});
    Engine::SceneObject* canvas = CreateUiObject("VideoCanvas", notes->VideoArea);
    RectOf(canvas)->StretchToParent();
    notes->VideoCanvas = canvas->AddComponent<RawImage>();
    notes->VideoCanvas->raycastTarget = false;
    notes->VideoFitter = canvas->AddComponent<AspectRatioFitter>();
    // Keeps the clip's proportions inside the fixed area; Activate supplies the ratio once the
    // clip is open. What is left over shows the black panel behind.
    notes->VideoFitter->aspectMode = AspectRatioFitter::Mode::FitInParent;
    notes->VideoPlayer = notes->VideoArea->AddComponent<UITutorialVideo>();
    notes->VideoPlayer->Target = notes->VideoCanvas;
    notes->Links = CreateUiObject("Links", box);
    RectTransform* links = RectOf(notes->Links);
    links->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    links->SetPivot({0.5f, 0.0f});
    links->SetSizeDelta({600, 44});
    links->SetAnchoredPosition({0, 80});
    HorizontalLayoutGroup* row = notes->Links->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 12;
    // Buttons keep their preferred width of 136 and are centred as a group: three of them take 3 *
    // 136 + 2 * 12 = 432 of the 600.
    row->childForceExpandWidth = false;
    row->childAlignment = TextAnchor::MiddleCenter;
    auto linkButton = [&](const std::string& name, const std::string& title, std::function<void()> onClick) {
        Button* b = ShellWidgets::TextButton(notes->Links, name, title, std::move(onClick));
        b->Owner()->GetComponent<Image>()->color = ShellColors::Bar();
        b->Owner()->AddComponent<LayoutElement>()->preferredWidth = 136;
        RectOf(b->Owner())->SetSizeDelta({136, 44});
        return b;
    };
    linkButton("Guide", "_guide", [notes] { notes->OnGuide(); });
    const std::pair<EChannel, void (UIReleaseNotes::*)()> channels[] = {
        {EChannel::TikTok, &UIReleaseNotes::OnTikTok},
        {EChannel::Kuaishou, &UIReleaseNotes::OnKuaishou},
        {EChannel::Bilibili, &UIReleaseNotes::OnBilibili},
        {EChannel::Youtube, &UIReleaseNotes::OnYoutube}};
    // The init capture copies the member pointer, since a C++17 lambda cannot capture a structured
    // binding by name. The copy also outlives the local table. Each button is kept by channel so
    // Activate can show or hide it.
    for (const auto& [channel, action] : channels)
        notes->ChannelBtns[channel] = linkButton(MakerChannels::Key(channel), MakerChannels::Title(channel),
                                                 [notes, action = action] { (notes->*action)(); });
    ShellWidgets::OkButton(box, [notes] { notes->OnClose(); });
    root->SetActive(false);
    g_instance = notes;
    return notes;
}

// An older panel being destroyed must not clear the pointer to a newer one.
void UIReleaseNotes::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
}

// The first character is a one-digit flag, the second is skipped whatever it is, and the rest is
// the text. So "2", a line break and "Hello" give flag 2 and "Hello", while "1" alone gives flag 1
// and an empty text.
std::optional<UIReleaseNotes::Notes> UIReleaseNotes::Parse(const std::string& text) {
    // The cast matters: isdigit is undefined for negative values, which a plain char can hold for
    // bytes of non-ASCII text.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    Notes n;
    n.flag = text[0] - '0';
    n.text = text.size() > 2 ? text.substr(2) : "";
    return n;
}

void UIReleaseNotes::CheckShowReleaseNotes() {
    const std::string version = Env::AppVersion.ToString();
    if (Engine::Prefs::GetString(kCheckKey, "0.0.0") == version) return;
    // Recorded before the start count is tested, so a version first met while the count is 2 or
    // lower is marked as seen and its notes are not brought up by later starts. "0.0.0" above
    // stands for no record yet.
    Engine::Prefs::SetString(kCheckKey, version);
    if (PlayerConfig::AppStartedCount() > 2) ShowReleaseNotes();
}

// Both files must be present and carry a flag above 0, though one language is shown. Flag 1 means
// text alone and a higher one adds that language's clip: with 2 for Chinese and 1 for English,
// only Chinese users get a video. False means nothing was opened.
bool UIReleaseNotes::ShowReleaseNotes() {
    const fs::path dir = Project::FileManager::ReadOnlyDataDir();
    const auto cn = ReadNotes(dir / "release_notes_cn.txt");
    const auto en = ReadNotes(dir / "release_notes_en.txt");
    if (!cn || !en || cn->flag == 0 || en->flag == 0 || !g_instance) return false;
    g_instance->Activate(cn->text, en->text, cn->flag > 1 ? (dir / "video_cn.mp4").string() : "",
                         en->flag > 1 ? (dir / "video_en.mp4").string() : "");
    return true;
}

void UIReleaseNotes::Activate(const std::string& cn, const std::string& en, const std::string& videoCN,
                              const std::string& videoEN) {
    Owner()->SetActive(true);
    // Drawn after its siblings, so it lies on top of them.
    RectOf(Owner())->SetAsLastSibling();
    const bool chinese = StringTable::Language() == ELanguage::Chinese;
    Header->SetText(chinese ? "更新日志" : "Release Notes");
    ShellWidgets::LocaliseTree(Links);
    const std::vector<EChannel> shown = MakerChannels::ForLanguage(chinese);
    for (const auto& [channel, button] : ChannelBtns)
        button->Owner()->SetActive(std::find(shown.begin(), shown.end(), channel) != shown.end());
    Content->SetMarkdown(chinese ? cn : en);
    video_ = chinese ? videoCN : videoEN;
    // A clip that cannot be read leaves the notes without one.
    if (!video_.empty() && VideoPlayer->Open(video_)) {
        // The size is read only after Open succeeded. The casts keep the fraction: 1920 by 1080
        // gives about 1.78, where whole numbers would give 1.
        VideoFitter->aspectRatio = static_cast<float>(VideoPlayer->Width()) / static_cast<float>(VideoPlayer->Height());
        VideoPlayer->Play();
    } else {
        // Also lets go of a clip from an earlier showing. Clearing video_ makes the lines below
        // hide the area and enlarge the notes.
        VideoPlayer->Release();
        video_.clear();
    }
    VideoArea->SetActive(!video_.empty());
    // The notes take the clip's place when there is none.
    ShellWidgets::PlaceTop(Scroll->Owner(), kTop, video_.empty() ? kNotesWithClip + 12 + kClip : kNotesWithClip);
    // Changes the width only; the height set by PlaceTop is read back. That is 210 with a clip and
    // 210 + 12 + 200 = 422 without, so the notes then end at 486, where the clip would have.
    RectOf(Scroll->Owner())->SetSizeDelta({-48, RectOf(Scroll->Owner())->SizeDelta().y});
    // Back to the top, as the scroll view keeps its position from the last showing.
    Scroll->SetVerticalNormalizedPosition(1.0f);
    Canvas::MarkDirty();
}

// Releases the clip as well as hiding the box, so no video stays open behind a closed panel.
void UIReleaseNotes::OnClose() {
    Owner()->SetActive(false);
    VideoPlayer->Release();
    video_.clear();
    Canvas::MarkDirty();
}

void UIReleaseNotes::OnGuide() {
    if (URLManager* url = AppServices::Get().URL()) url->Open("guide");
}

// These four take no arguments so that the table in Create can hold them as member pointers of one
// type.
void UIReleaseNotes::OnTikTok() { MakerChannels::Open(EChannel::TikTok); }
void UIReleaseNotes::OnKuaishou() { MakerChannels::Open(EChannel::Kuaishou); }
void UIReleaseNotes::OnBilibili() { MakerChannels::Open(EChannel::Bilibili); }
void UIReleaseNotes::OnYoutube() { MakerChannels::Open(EChannel::Youtube); }

bool UIReleaseNotes::IsShown() const { return Owner()->ActiveSelf(); }

} // namespace Quorvel::UI

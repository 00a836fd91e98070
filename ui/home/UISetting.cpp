/*
 * Builds the settings page hidden, then binds its rows to the saved settings each time it opens.
 * Create lays out the rows with the small builders at the top and keeps pointers to them. Activate
 * gives the switches and choices a getter and a setter over PlayerConfig, gives the link rows a
 * target, and paints the page in the current theme. A pick in a choice row runs its setter, then a
 * handler that calls Activate again, so the page redraws from the stored values. Create must come
 * first, as Activate uses the rows without null checks.
 */
#include "ui/home/UISetting.h"

#include "core/AppServices.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "core/StringTable/StringTable.h"
#include "core/URLManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/home/UICanvasHome.h"
#include "ui/home/UISettingBoolean.h"
#include "ui/home/UISettingEnum.h"
#include "ui/home/UISettingLink.h"
#include "ui/home/UIReleaseNotes.h"
#include "ui/account/ui2/UIManager.h"
#include "ui/editor/UIAdjust.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UICursor.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {

constexpr float kHeader = 72, kRow = 64;

// PlayerConfig is given an option's position in these lists, not its key: "_left_hand" is 1 and
// "_medium" is 4. Moving or inserting an entry changes what a saved number means, so new ones go
// at the end.
const std::vector<std::string> kLayouts = {"_right_hand", "_left_hand"};
const std::vector<std::string> kSizes = {"_original", "_big3",   "_big2",   "_big1",
                                         "_medium",   "_small3", "_small2", "_small1"};
const std::vector<std::string> kAutoSave = {"_never", "_15min", "_30min"};

// A row of the list: its background, its title on the left.
SceneObject* Row(SceneObject* list, const std::string& name, const std::string& title, Image** bkg, Label** text) {
    SceneObject* row = CreateUiObject(name, list);
    row->AddComponent<LayoutElement>()->preferredHeight = kRow;
    *bkg = row->AddComponent<Image>();
    *text = ShellWidgets::Text(row, "Title", title, 20);
    // The title stops 300 short of the right edge to leave room for the row's control: a value
    // label 260 wide, set 24 in, reaches 284.
    RectOf((*text)->Owner())->StretchToParent(glm::vec2(24, 0), glm::vec2(-300, 0));
    return row;
}

// A switch row. The small switch and the whole row each have a button with the same action, so a
// tap on either toggles it.
UISettingBoolean* Switch(SceneObject* list, const std::string& name, const std::string& title) {
    Image* bkg = nullptr;
    Label* text = nullptr;
    SceneObject* row = Row(list, name, title, &bkg, &text);
    auto* s = row->AddComponent<UISettingBoolean>();
    s->Bkg = bkg;
    s->Fronts = {text};
    SceneObject* sw = CreateUiObject("Switch", row);
    ShellWidgets::PlaceH(sw, -24, 100, 40);
    s->SwitchBkg = sw->AddComponent<Image>();
    sw->AddComponent<Button>()->onClick.AddListener([s] { s->OnClickSwitch(); });
    s->Circle = UiControls::CreateImage(sw, "Circle", glm::vec4(1.0f));
    // The knob takes no pointer hits, so a tap on it goes to the switch beneath.
    s->Circle->raycastTarget = false;
    RectTransform* c = RectOf(s->Circle->Owner());
    // UISettingBoolean::RefreshSwitchBtn moves the knob by offsets from the middle, 28 for on and
    // -26 for off, so the anchors must stay centred.
    c->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    c->SetPivot({0.5f, 0.5f});
    c->SetSizeDelta({34, 34});
    row->AddComponent<Button>()->onClick.AddListener([s] { s->OnClickSwitch(); });
    return s;
}

// A choice row, with the current option on the right, empty until UISettingEnum::Refresh fills it.
// `browser` is the object the option list opens under; Create passes the page's root, so the list
// is not confined to the row.
UISettingEnum* Choice(SceneObject* list, const std::string& name, const std::string& title, SceneObject* browser) {
    Image* bkg = nullptr;
    Label* text = nullptr;
    SceneObject* row = Row(list, name, title, &bkg, &text);
    auto* e = row->AddComponent<UISettingEnum>();
    e->Bkg = bkg;
    e->Fronts = {text};
    e->BrowserParent = browser;
    e->Text = ShellWidgets::Text(row, "Value", "", 20, HAlign::Right);
    ShellWidgets::PlaceH(e->Text->Owner(), -24, 260, kRow);
    row->AddComponent<Button>()->onClick.AddListener([e] { e->OnClickText(); });
    return e;
}

// A row with no action yet: UISettingLink decides what a tap does from the string given to its
// Activate. With `value` the row also gets a label on the right, handed back to the caller and
// added to Fronts so that it is recoloured with the title.
UISettingLink* Link(SceneObject* list, const std::string& name, const std::string& title, Label** value = nullptr) {
    Image* bkg = nullptr;
    Label* text = nullptr;
    SceneObject* row = Row(list, name, title, &bkg, &text);
    auto* l = row->AddComponent<UISettingLink>();
    l->Bkg = bkg;
    l->Fronts = {text};
    if (value) {
        *value = ShellWidgets::Text(row, "Value", "", 20, HAlign::Right);
        ShellWidgets::PlaceH((*value)->Owner(), -24, 260, kRow);
        l->Fronts.push_back(*value);
    }
    row->AddComponent<Button>()->onClick.AddListener([l] { l->OnClickLink(); });
    return l;
}

// Gives -1 for a key not in the list; the setters below clamp that to 0, so an unknown option is
// saved as the first one.
int IndexOf(const std::vector<std::string>& list, const std::string& key) {
    auto it = std::find(list.begin(), list.end(), key);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// An index outside the list, such as 3 with the three auto-save options, gives an empty key
// instead of reading past the end.
std::string At(const std::vector<std::string>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : "";
}

// A row of channel buttons, the maker's channels in the language of `chinese`.
SceneObject* Channels(SceneObject* list, UISetting* page, bool chinese, std::map<EChannel, Button*>& buttons) {
    Image* bkg = nullptr;
    Label* text = nullptr; // coloured by Activate
    SceneObject* row = Row(list, chinese ? "WebCN" : "WebEN", "_follow_us", &bkg, &text);
    // Buttons are placed from the right edge inwards, so the list is walked backwards to make them
    // read in its order from left to right. Each step is 120 of button and 12 of gap: -24, -156,
    // -288.
    float right = -24;
    const auto shown = MakerChannels::ForLanguage(chinese);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const EChannel channel = *it;
        Button* b = ShellWidgets::TextButton(row, MakerChannels::Key(channel), MakerChannels::Title(channel),
                                             [page, channel] {
                                                 switch (channel) {
                                                 case EChannel::TikTok: page->OnTikTok(); break;
                                                 case EChannel::Kuaishou: page->OnKuaishou(); break;
                                                 case EChannel::Bilibili: page->OnBilibili(); break;
                                                 case EChannel::Youtube: page->OnYoutube(); break;
                                                 }
                                             });
        ShellWidgets::PlaceH(b->Owner(), right, 120, kRow - 16);
        right -= 132;
        buttons[channel] = b;
    }
    return row;
}

// Empty when there is no URL manager; a link row given an empty target ignores taps.
std::string PageOf(const std::string& key) {
    URLManager* url = AppServices::Get().URL();
    return url ? url->Get(key) : "";
}

} // namespace

// Builds the whole page under `parent` and leaves it inactive. The rows carry string keys as
// titles and have no bindings until Activate runs.
UISetting* UISetting::Create(SceneObject* parent) {
    SceneObject* root = CreateUiObject("Setting", parent);
    RectOf(root)->StretchToParent();
    auto* s = root->AddComponent<UISetting>();
    Image* bkg = ShellWidgets::Panel(root, "Bkg", ShellColors::Bkg(), true);
    s->Bkgs.push_back(bkg);
    SceneObject* header = CreateUiObject("Header", root);
    ShellWidgets::PlaceTop(header, 0, kHeader);
    s->Header = header->AddComponent<Image>();
    Button* back = ShellWidgets::IconButton(header, "Back", "SVG/back", kHeader - 12, [s] { s->Deactivate(); });
    ShellWidgets::PlaceH(back->Owner(), 8, kHeader - 12, kHeader - 12);
    Label* title = ShellWidgets::Text(header, "Title", "_setting", 26, HAlign::Center);
    title->bold = true;
    RectOf(title->Owner())->StretchToParent();
    s->Fronts = {ShellWidgets::IconOf(back), title};

    ScrollRect* scroll = UiControls::CreateScrollView(root, "List", true);
    RectOf(scroll->Owner())->StretchToParent(glm::vec2(0.0f), glm::vec2(0.0f, -kHeader));
    // The scroll view's own image is made transparent so that the page background, which follows
    // the theme, shows through.
    if (auto* img = scroll->Owner()->GetComponent<Image>()) img->color = glm::vec4(0.0f);
    SceneObject* list = scroll->content->Owner();
    s->LockDeviceRotation = Switch(list, "LockDeviceRotation", "_lock_device_rotation");
    s->ShowTouches = Switch(list, "ShowTouches", "_show_touches");
    s->ColorTheme = Choice(list, "ColorTheme", "_color_theme", root);
    s->UILayout = Choice(list, "UILayout", "_landscape_layout", root);
    s->UISize = Choice(list, "UISize", "_ui_size", root);
    s->UIAutoSave = Choice(list, "UIAutoSave", "_auto_save", root);
    s->Feedback = Link(list, "Feedback", "_feedback");
    s->ExportBackup = Link(list, "ExportBackup", "_export_backup");
    s->ImportBackup = Link(list, "ImportBackup", "_import_backup");
    s->DeleteSettings = Link(list, "DeleteSettings", "_delete_settings");
    s->DeleteCustomFonts = Link(list, "DeleteCustomFonts", "_delete_custom_fonts");
    s->Privacy = Link(list, "Privacy", "_privacy");
    s->Terms = Link(list, "Terms", "_terms");
    s->OpenSourceLicense = Link(list, "OpenSourceLicense", "_open_source_license");
    s->Info = Link(list, "Info", "_guide");
    s->VersionInfo = Link(list, "VersionInfo", "_version", &s->Version);
    // A second listener on the row's button. Activate gives this link an empty target, so the
    // row's own handler does nothing and the tap only asks for the release notes.
    s->VersionInfo->Owner()->GetComponent<Button>()->onClick.AddListener([s] { s->OnClickVersion(); });
    s->NewestVersionInfo = Link(list, "NewestVersionInfo", "_newest_version", &s->NewestVersion);
    s->ManagePrivacy = Link(list, "ManagePrivacy", "_manage_privacy");
    s->InfoSys = Link(list, "InfoSys", "_info_sys");
    s->InfoPerson = Link(list, "InfoPerson", "_info_person");
    s->Info3rd = Link(list, "Info3rd", "_info_3rd");
    s->Beian = Link(list, "Beian", "_beian");
    // Both language groups are built here, so after a language change Activate only has to show
    // one and hide the other.
    s->WebCN = Channels(list, s, true, s->ChannelBtnsCN);
    s->WebEN = Channels(list, s, false, s->ChannelBtnsEN);
    root->SetActive(false);
    return s;
}

bool UISetting::IsShown() const { return Owner()->ActiveSelf(); }

// Opens the page and also refreshes it: the choice handlers and OnSettingsCleared call it while
// the page is open. Bindings, texts and colours are set anew each time.
void UISetting::Activate() {
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    ShellWidgets::LocaliseTree(Owner());
    const bool chinese = StringTable::Language() == ELanguage::Chinese;
    Beian->Activate(PageOf("beian"));
    Beian->Owner()->SetActive(chinese);
    WebCN->SetActive(chinese);
    WebEN->SetActive(!chinese);
    // Escape goes back as the back arrow does (after any option list open over the page).
    ModalStack::Push(this, [h = Engine::Handle<UISetting>(this)] {
        if (UISetting* s = h.Get()) s->Deactivate();
    });
    // On an iPhone the rotation lock has no row, and its getter answers false whatever is stored.
    const bool ios = Env::IsIphone();
    LockDeviceRotation->Owner()->SetActive(!ios);
    LockDeviceRotation->Activate(
        [](bool v) {
            PlayerConfig::SetLockScreenOrientation(v);
            AppServices::Get().LockDeviceRotation(PlayerConfig::LockScreenOrientation());
        },
        [ios] { return !ios && PlayerConfig::LockScreenOrientation(); });
    ShowTouches->Activate(
        [](bool v) {
            PlayerConfig::SetShowTouches(v);
            UICursor::Show = v;
        },
        [] { return PlayerConfig::ShowTouches(); });
    // Copied into the lambdas, because the row keeps them after this function returns. The
    // position in this list is the saved theme number.
    const std::vector<std::string> themes = UIStyle::Instance().GetThemeStrs();
    ColorTheme->Activate(
        "_color_theme", themes,
        [themes](const std::string& o) { PlayerConfig::SetColorTheme(std::max(0, IndexOf(themes, o))); },
        [themes] { return At(themes, PlayerConfig::ColorTheme()); },
        [this](const std::string& o) { OnClickThemeOption(o); });
    // The last argument runs after the setter, so the Activate it leads to reads the new value.
    UILayout->Activate(
        "_landscape_layout", kLayouts,
        [](const std::string& o) { PlayerConfig::SetLandscapeUILayout(std::max(0, IndexOf(kLayouts, o))); },
        [] { return At(kLayouts, PlayerConfig::LandscapeUILayout()); },
        [this](const std::string& o) { OnClickLayoutOption(o); });
    UISize->Activate(
        "_ui_size", kSizes,
        [](const std::string& o) {
            PlayerConfig::SetUISize(std::max(0, IndexOf(kSizes, o)));
            UIAdjust::Reset();
            // The second UI layer follows at once; one not made yet takes the size when it is.
            if (UI2::UIManager* second = UI2::UIManager::Existing()) second->AdjustUISize();
            // The home screen takes the new size at once; the editor when it opens next.
            if (UICanvasHome* home = UICanvasHome::Instance()) home->ResetLayout([] {});
        },
        [] { return At(kSizes, PlayerConfig::UISize()); }, [this](const std::string& o) { OnClickLayoutOption(o); });
    UIAutoSave->Activate(
        "_auto_save", kAutoSave,
        [](const std::string& o) { PlayerConfig::SetUIAutoSave(std::max(0, IndexOf(kAutoSave, o))); },
        [] { return At(kAutoSave, PlayerConfig::UIAutoSave()); },
        [this](const std::string& o) { OnClickAutoSaveOption(o); });
    // Targets with a leading underscore are action names that UISettingLink compares by exact
    // text, so a name changed here must change there too. The PageOf ones are addresses for the
    // browser.
    Feedback->Activate("_feedback");
    ExportBackup->Activate("_export_backup");
    ImportBackup->Activate("_import_backup");
    DeleteSettings->Activate("_delete_settings");
    DeleteCustomFonts->Activate("_delete_custom_fonts");
    Privacy->Activate(PageOf("privacy"));
    Terms->Activate(PageOf("terms"));
    OpenSourceLicense->Activate(PageOf("open_source_license"));
    Info->Activate(PageOf("guide"));
    // Neither version row has a target: the extra listener from Create serves the first, and a tap
    // on the second does nothing.
    VersionInfo->Activate("");
    NewestVersionInfo->Activate("");
    const bool storeRows = Env::Store() == EStore::Coolapk && !Env::IsWindows();
    for (UISettingLink* row : {ManagePrivacy, InfoSys, InfoPerson, Info3rd}) row->Owner()->SetActive(storeRows);
    ManagePrivacy->Activate("_manage_privacy");
    InfoSys->Activate(PageOf("info_sys"));
    InfoPerson->Activate(PageOf("info_person"));
    Info3rd->Activate(PageOf("info_3rd"));
    NewestVersionInfo->Owner()->SetActive(PlayerConfig::HasNewVersion());
    if (NewestVersion) NewestVersion->SetText("v" + PlayerConfig::NewestVersion());
    if (Version) Version->SetText("v" + Env::AppVersion.ToString());
    const UIStyle& style = UIStyle::Instance();
    // Only the page's own parts are painted here; the switch, choice and link rows paint
    // themselves in their Activate.
    for (Image* b : Bkgs) b->color = style.Bkg(0);
    for (Graphic* f : Fronts) f->color = style.Front(0);
    if (Header) Header->color = style.Bkg(2);
    // The channel rows look like the link rows.
    for (SceneObject* row : {WebCN, WebEN}) {
        // A channel row has no settings widget to paint it, so its parts are found by component
        // and by the name "Title" that Row gives.
        if (auto* bkg = row->GetComponent<Image>()) bkg->color = style.Bkg(1);
        if (auto* title = FindComponent<Label>(row, "Title")) title->color = style.Front(0);
    }
    // Cleared last, so a caller that wants the home screen activated on closing sets the flag
    // after this call.
    themeChanged_ = false;
    Canvas::MarkDirty();
}

// Takes the page off the modal stack before hiding it. If themeChanged_ is set, the home screen is
// activated too, and the flag is dropped first so that it is acted on once.
void UISetting::Deactivate() {
    ModalStack::Remove(this);
    Owner()->SetActive(false);
    Canvas::MarkDirty();
    if (themeChanged_) {
        themeChanged_ = false;
        if (UICanvasHome* home = UICanvasHome::Instance()) home->Activate();
    }
}

// The option is not needed, as the row's setter has already saved it. The flag goes after
// Activate, which would clear it.
void UISetting::OnClickThemeOption(const std::string&) {
    Activate();
    themeChanged_ = true;
}

// Serves both the layout and the size row; what a new size changes at once is done in that row's
// setter.
void UISetting::OnClickLayoutOption(const std::string&) { Activate(); }

void UISetting::OnClickAutoSaveOption(const std::string&) { Activate(); }

// Goes past CheckShowReleaseNotes and its once-per-version limit, so each tap asks for the notes
// again.
void UISetting::OnClickVersion() { UIReleaseNotes::ShowReleaseNotes(); }

// The buttons of both channel rows lead to these four, and the channel alone picks the page.
void UISetting::OnYoutube() { MakerChannels::Open(EChannel::Youtube); }
void UISetting::OnTikTok() { MakerChannels::Open(EChannel::TikTok); }
void UISetting::OnKuaishou() { MakerChannels::Open(EChannel::Kuaishou); }
void UISetting::OnBilibili() { MakerChannels::Open(EChannel::Bilibili); }

// Clearing the store runs no row's setter, so the rotation lock, the touch display and the layout
// are brought in line here from the getters. It ends in Activate, which would also open a closed
// page, so UISettingLink checks IsShown before calling it.
void UISetting::OnSettingsCleared() {
    AppServices::Get().LockDeviceRotation(PlayerConfig::LockScreenOrientation());
    UICursor::Show = PlayerConfig::ShowTouches();
    UIAdjust::Reset();
    if (UICanvasHome* home = UICanvasHome::Instance()) home->ResetLayout([] {});
    Activate();
    themeChanged_ = true; // the home screen takes the default colours when the page closes
}

} // namespace Quorvel::UI

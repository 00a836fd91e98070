/*
 * Builds the home screen in code and runs it: the mode tabs, the new-project and load buttons, the
 * project library, the help tree and the first-run chooser. Create makes the tree once and
 * registers the instance; Start translates the labels and calls Activate, which covers the screen,
 * lays it out and a frame later fills the library. The stored home mode steers nearly all of it,
 * so a change of mode is followed by RefreshBtn where the tabs stay in view. Slow work goes
 * through Behind and its loading cover, and a project that opens in the editor ends with
 * Deactivate.
 */
#include "ui/home/UICanvasHome.h"

#include "core/AppServices.h"
#include "core/Config.h"
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/StringTable/StringTable.h"
#include "core/URLManager.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "ui/hooks/AppHooks.h"
#include "engine/prefs/Prefs.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "media/EMedia.h"
#include "media/QVUI.h"
#include "mini/MINIHooks.h"
#include "model/OpenProject.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "project/ProjectLibrary.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/home/UIPermissionPurpose.h"
#include "ui/home/UIProjectManager.h"
#include "ui/home/UISetting.h"
#include "ui/kit/UIDlg.h"
#include "ui/editor/UIAdjust.h"
#include "ui/editor/UILayout.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIOverlayMenu.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/explorer/UIExplorer.h"
#include "ui/editor/panels/UICampaign.h"
#include "ui/editor/newnode/DroppedFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {
UICanvasHome* g_instance = nullptr;
// kTop is the height of the top row and kCampaign that of the banner. The offsets below the row
// are sums of these, so a change here moves the buttons and the library with it.
constexpr float kTop = 80, kRefW = 1280, kRefH = 720, kCampaign = 48;
// A portrait screen's reference width: what the top row needs with every mode button shown.
constexpr float kPortraitRefW = 1000;

// The three parts of a tab that change later: RefreshBtn dims or lights the text and shows one
// highlight at a time, and the root can be hidden as a whole.
struct ModeButton {
    SceneObject* root;
    Label* text;
    SceneObject* highlight;
};

// Makes one tab of the top row. Tabs are 150 wide and Create sets them 160 apart from x = 230, so
// the fourth spans 710 to 860.
ModeButton MakeMode(SceneObject* parent, const std::string& name, const std::string& key, float x,
                    std::function<void()> onClick) {
    Button* b = ShellWidgets::TextButton(parent, name, key, std::move(onClick));
    b->Owner()->GetComponent<Image>()->color = glm::vec4(0.0f);
    ShellWidgets::PlaceTopLeft(b->Owner(), x, 10, 150, kTop - 20);
    Label* text = ShellWidgets::LabelOf(b);
    text->fontSize = 24;
    Image* bar = ShellWidgets::Panel(b->Owner(), "Highlight", ShellColors::Accent(), false);
    RectTransform* r = RectOf(bar->Owner());
    // The anchors alone give the underline its width, since the size delta is 0 across: from 20%
    // to 80% of a 150-wide tab is 90 units, 4 tall on the bottom edge.
    r->SetAnchors({0.2f, 0.0f}, {0.8f, 0.0f});
    r->SetPivot({0.5f, 0.0f});
    r->SetSizeDelta({0.0f, 4.0f});
    r->SetAnchoredPosition({0.0f, 0.0f});
    return {b->Owner(), text, bar->Owner()};
}

// Does nothing when the overlay or its dialog is missing, so a caller must not count on the person
// having seen the message. The title is a text key; the text may also be plain, as the dropped
// path in OnDrop.
void Error(const std::string& title, const std::string& text) {
    if (UIOverlay* o = UIOverlay::Instance(); o && o->Dlg) o->Dlg->ActivateError(title, text, "_ok", nullptr);
}

// Runs the work under the loading cover, or at once when there is no overlay. Callers therefore
// cannot tell whether the work is done when this returns, and put whatever depends on it inside
// the work itself.
void Behind(float alpha, bool fadeout, std::function<void()> work) {
    UIOverlay* overlay = UIOverlay::Instance();
    if (overlay && overlay->Loading) overlay->Loading->Load(std::move(work), alpha, fadeout, ELoadAnim::Circle, 0.25f);
    else work();
}

// Puts the action off by some frames, or runs it at once without a main dispatcher. Code after a
// call must be right in both orders.
void Later(std::function<void()> action, int frames) {
    if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(std::move(action), frames);
    else action();
}

} // namespace

UICanvasHome* UICanvasHome::Instance() { return g_instance; }

std::function<void()>& UICanvasHome::FeedbackOpener() {
    static std::function<void()> opener;
    return opener;
}

// Has to be set before Create runs: the beta button is made only if an opener is there at that
// moment, and one set later adds no button.
std::function<void()>& UICanvasHome::BetaFeedbackOpener() {
    static std::function<void()> opener;
    return opener;
}

// Unlike the beta opener this is looked up each time the load menu opens, so it may be set at any
// time. While it is empty the menu has no QR entry.
std::function<void()>& UICanvasHome::QRCodeLoader() {
    static std::function<void()> loader;
    return loader;
}

std::function<void()>& UICanvasHome::TutorialOpener() {
    static std::function<void()> opener;
    return opener;
}

// Expects to run before the text table is read: labels get their keys as texts and Start
// translates them. The click handlers keep the raw pointer h, which holds because the buttons
// belong to the same object tree as the component.
UICanvasHome* UICanvasHome::Create() {
    SceneObject* root = CreateUiObject("HomeCanvas", nullptr);
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = glm::vec2(kRefW, kRefH);
    // The screen is laid out at fixed places across the reference width: a window narrower than
    // the reference's shape (a square one, say) scales it down rather than cutting its sides off.
    scaler->expand = true;
    auto* h = root->AddComponent<UICanvasHome>();
    h->Scaler = scaler;
    // Everything inside the screen's safe insets.
    SceneObject* frame = CreateUiObject("Frame", root);
    RectOf(frame)->StretchToParent();
    h->Frame = frame;
    ShellWidgets::Panel(frame, "Bkg", ShellColors::Bkg(), true);

    // The top row: logo, modes, feedback and settings.
    SceneObject* top = CreateUiObject("Top", frame);
    ShellWidgets::PlaceTop(top, 0, kTop);
    h->TopBkg = ShellWidgets::Panel(top, "TopBkg", ShellColors::Bar(), false);
    Button* logo = ShellWidgets::TextButton(top, "Logo", "Quorvel", [h] { h->OnClickLogo(); });
    logo->Owner()->GetComponent<Image>()->color = glm::vec4(0.0f);
    ShellWidgets::LabelOf(logo)->fontSize = 30;
    ShellWidgets::LabelOf(logo)->bold = true;
    ShellWidgets::PlaceTopLeft(logo->Owner(), 16, 10, 180, kTop - 20);
    ModeButton mini = MakeMode(top, "MINIBtn", "_mini_mode", 230, [h] { h->OnClickModeBtn(1); });
    ModeButton pro = MakeMode(top, "ProBtn", "_pro_mode", 390, [h] { h->OnClickModeBtn(2); });
    ModeButton help = MakeMode(top, "HelpBtn", "_help", 550, [h] { h->OnClickModeBtn(3); });
    ModeButton tut = MakeMode(top, "TutBtn", "_tutorial", 710, [h] { h->OnClickModeBtn(4); });
    h->MINIBtn = mini.root, h->MINIText = mini.text, h->MINIBkg = mini.highlight;
    h->ProBtn = pro.root, h->ProText = pro.text, h->ProBkg = pro.highlight;
    h->HelpBtn = help.root, h->HelpText = help.text, h->HelpBkg = help.highlight;
    h->TutBtn = tut.root, h->TutText = tut.text, h->TutBkg = tut.highlight;
    h->NewTut = ShellWidgets::Panel(tut.root, "NewTut", glm::vec4(0.95f, 0.25f, 0.25f, 1.0f), false)->Owner();
    ShellWidgets::PlaceTopRight(h->NewTut, 10, 8, 10, 10);
    Button* settings = ShellWidgets::IconButton(top, "SettingBtn", "SVG/setting", 56, [h] { h->OnSetting(); });
    ShellWidgets::PlaceTopRight(settings->Owner(), 16, 12, 56, 56);
    Button* feedback = ShellWidgets::IconButton(top, "FeedbackBtn", "SVG/feedback", 56, [h] { h->OnFeedback(); });
    ShellWidgets::PlaceTopRight(feedback->Owner(), 84, 12, 56, 56);
    // The beta button takes the third place from the right: settings covers 16 to 72 from the
    // edge, feedback 84 to 140, this one 152 to 208.
    if (BetaFeedbackOpener()) {
        Button* beta = ShellWidgets::IconButton(top, "BetaFeedbackBtn", "SVG/edit", 56,
                                                [h] { h->OnClickBetaFeedback(); });
        ShellWidgets::PlaceTopRight(beta->Owner(), 152, 12, 56, 56);
    }
    Label* badge = ShellWidgets::Text(top, "NewVersion", "_new_version", 14, HAlign::Center);
    badge->color = glm::vec4(0.95f, 0.35f, 0.3f, 1.0f);
    badge->bold = true;
    ShellWidgets::PlaceTopRight(badge->Owner(), 4, 60, 80, 18);
    h->NewVersion = badge->Owner();
    h->NewVersion->SetActive(false);

    // The new-project button and, beside it, the load button.
    h->NewProj = CreateUiObject("NewProj", frame);
    h->NewBkg = h->NewProj->AddComponent<Image>();
    h->NewBtn = h->NewProj->AddComponent<Button>();
    h->NewBtn->onClick.AddListener([h] { h->OnNewProject(); });
    h->NewIcon = ShellWidgets::Panel(h->NewProj, "NewIcon", glm::vec4(1.0f), false);
    h->NewIcon->SetIcon("SVG/add");
    h->NewIcon->preserveAspect = true;
    ShellWidgets::PlaceH(h->NewIcon->Owner(), 32, 64, 64);
    h->NewText = ShellWidgets::Text(h->NewProj, "NewText", "_new_project", 32);
    h->NewText->bold = true;
    // The text starts 16 units after the icon, which covers 32 to 96 from the left.
    RectOf(h->NewText->Owner())->StretchToParent(glm::vec2(112, 0), glm::vec2(-16, 0));
    h->BtnBottom = CreateUiObject("BtnBottom", frame);
    h->ImportBtn = ShellWidgets::IconTextButton(h->BtnBottom, "LoadBtn", "SVG/import", "_load",
                                                [h] { h->OnClickLoad(); });
    RectOf(h->ImportBtn->Owner())->StretchToParent();
    h->LoadBkg = h->ImportBtn->Owner()->GetComponent<Image>();
    ShellWidgets::LabelOf(h->ImportBtn)->fontSize = 24;

    h->ManagerRect = CreateUiObject("ManagerRect", frame);
    h->ProjectManager = UIProjectManager::Create(h->ManagerRect);
    h->Campaign = UICampaign::Create(frame);
    ShellWidgets::LabelOf(h->Campaign->Owner()->GetComponent<Button>())->fontSize = 20;

    // The first-run chooser in place of the library.
    h->ChooseBkg = ShellWidgets::Panel(h->ManagerRect, "ChooseBkg", ShellColors::Bkg(), true)->Owner();
    Label* ask = ShellWidgets::Text(h->ChooseBkg, "Ask", "_choose_mode", 28, HAlign::Center);
    ShellWidgets::PlaceTop(ask->Owner(), 20, 40);
    // The helper itself captures by reference because it is used only inside Create, but the click
    // handler outlives Create and so copies h and mode.
    auto choice = [&](const std::string& name, const std::string& key, const std::string& info, float x, int mode) {
        Button* b = ShellWidgets::TextButton(h->ChooseBkg, name, key, [h, mode] { h->OnChoose(mode); });
        RectTransform* r = RectOf(b->Owner());
        r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r->SetPivot({0.5f, 0.5f});
        r->SetSizeDelta({360, 220});
        r->SetAnchoredPosition({x, 0});
        Label* l = ShellWidgets::LabelOf(b);
        l->fontSize = 34;
        l->bold = true;
        RectOf(l->Owner())->StretchToParent(glm::vec2(10, 60), glm::vec2(-10, 0));
        Label* sub = ShellWidgets::Text(b->Owner(), "Info", info, 17, HAlign::Center);
        sub->wrap = true;
        // The box is 220 tall, so these insets leave the info text a strip of 60 units, from 10 to
        // 70 above the bottom edge, under the larger mode name.
        RectOf(sub->Owner())->StretchToParent(glm::vec2(16, 10), glm::vec2(-16, -150));
        return b->Owner();
    };
    // The boxes are 360 wide with their centres at -200 and 200, which leaves a gap of 40 between
    // them.
    h->ChooseMINI = choice("ChooseMINI", "_mini_mode", "_info_mini_mode", -200, 1);
    h->ChoosePro = choice("ChoosePro", "_pro_mode", "_info_pro_mode", 200, 2);

    h->Setting = UISetting::Create(frame);
    UIPermissionPurpose::Create(frame);
    h->Cover = ShellWidgets::Panel(frame, "Cover", ShellColors::Bkg(), true)->Owner();
    h->Cover->SetActive(false);
    // Set last, so Instance() never hands out this screen half built. A part created above that
    // asks for it during Create does not find it yet.
    g_instance = h;
    return h;
}

void UICanvasHome::OnDestroy() {
    // The check keeps a canvas that is destroyed late from clearing the pointer of one created
    // after it.
    if (g_instance == this) g_instance = nullptr;
}

bool UICanvasHome::IsShown() const { return Owner()->ActiveSelf(); }

// started_ is needed beside the cover: Create leaves the cover switched off, so without it the
// screen would count as ready before its first layout.
bool UICanvasHome::Ready() const { return IsShown() && started_ && Cover && !Cover->ActiveSelf(); }

// Help and Tutorial are not kept over a restart: a stored one becomes PRO before anything reads
// the mode, so the program starts on a library tab or, with no mode chosen yet, on the chooser.
void UICanvasHome::Start() {
    const EHomeMode mode = PlayerConfig::HomeMode();
    if (mode == EHomeMode::Help || mode == EHomeMode::Tutorial) PlayerConfig::SetHomeMode(EHomeMode::PRO);
    started_ = true;
    ShellWidgets::LocaliseTree(Owner());
    // The project named on the command line (or already loading) opens instead.
    if (IsShown()) Activate();
    const bool chinese = StringTable::Language() == ELanguage::Chinese;
    if (TutBtn) TutBtn->SetActive(chinese);
}

// Shows the screen in stages. The cover goes up first, ResetLayout places everything and one frame
// later calls _Activate to fill the library, and the cover comes down after ten frames. It may be
// called again while the screen is shown, as OpenProject does after a failed load.
void UICanvasHome::Activate() {
    auto& project = Quorvel::OpenProject::Current();
    if (project.Context) project.Context->SetUIState(EUIState::Home);
    ProjectConfig::Instance().FPSCahced = -1.0f;
    Owner()->SetActive(true);
    if (Cover) Cover->SetActive(true);
    // The new-project button in the theme's colours.
    const UIStyle& style = UIStyle::Instance();
    // Colour themes below 2 share one fixed blue; from 2 on the button takes the theme's own frame
    // colour.
    if (NewBkg)
        NewBkg->color = PlayerConfig::ColorTheme() < 2 ? glm::vec4(0.0f, 76 / 255.0f, 159 / 255.0f, 1.0f)
                                                       : style.FrameColor1();
    const glm::vec4 front = style.CurTheme().StatusFrontColor;
    if (NewIcon) NewIcon->color = front;
    if (NewText) NewText->color = front;
    showChooser(PlayerConfig::HomeMode() == EHomeMode::NotDetermined);
    // The delayed steps hold a handle and ask it again when they run, because the canvas may be
    // gone some frames later.
    Engine::Handle<UICanvasHome> self(this);
    ResetLayout([self] {
        UICanvasHome* h = self.Get();
        // The mode is read when the callback runs, not when it is queued. While no mode is chosen
        // the library stays unfilled, and OnChoose calls _Activate instead.
        if (h && PlayerConfig::HomeMode() != EHomeMode::NotDetermined) h->_Activate();
    });
    // Also queued here and not only in _Activate, which is skipped while the chooser is up:
    // without this the cover would stay over the chooser.
    Later(
        [self] {
            if (UICanvasHome* h = self.Get(); h && h->Cover) {
                h->Cover->SetActive(false);
                Canvas::MarkDirty();
            }
        },
        10);
    RefreshBtn();
    Canvas::MarkDirty();
}

void UICanvasHome::Deactivate() {
    if (ProjectManager) ProjectManager->Deactivate();
    if (Setting && Setting->IsShown()) Setting->Deactivate();
    // Only the help explorer goes, the stored mode stays. If it is Help, the next Activate builds
    // the tree again through _Activate.
    destroyHelp();
    Owner()->SetActive(false);
    Canvas::MarkDirty();
}

// Fits the screen to the present window size and calls cb a frame later, when the new places have
// had a frame to take effect.
void UICanvasHome::ResetLayout(std::function<void()> cb) {
    if (Campaign) Campaign->Refresh(); // its words and language need the text tables read at start
    // At least 1, so that a window reported with no width cannot cause a division by zero below.
    const float w = static_cast<float>(std::max(1, Engine::Application::ScreenWidth()));
    const float hgt = static_cast<float>(std::max(1, Engine::Application::ScreenHeight()));
    const bool landscape = w > hgt; // as the program's orientation: a square screen is portrait
    // A smaller reference makes everything larger on screen: with a multiplier of 1.25 the
    // landscape reference of 1280 x 720 becomes 1024 x 576.
    Scaler->referenceResolution = (landscape ? glm::vec2(kRefW, kRefH) : glm::vec2(kPortraitRefW, kRefW)) /
                                  UIAdjust::SizeMultiplier();
    // The new-project button's height follows the screen's shape, within what the row allows.
    const float x = std::clamp(hgt / w * (landscape ? 400.0f : 150.0f), 90.0f, 150.0f);
    // The screen's safe insets, as the editor keeps clear of them.
    UICanvasApp* editor = UICanvasApp::Instance();
    // Reset has to come before the offsets are read. Without an editor layout the frame keeps the
    // place it had. The left inset counts only in landscape.
    if (UILayout* layout = editor ? editor->Layout : nullptr) {
        layout->Reset();
        RectOf(Frame)->StretchToParent(glm::vec2(landscape ? layout->LeftOffset : 0.0f, layout->BottomOffset),
                                       glm::vec2(0.0f, -layout->TopOffset));
    }
    // The load button starts 16 units after the new-project button ends: 24 + 520 = 544 against
    // 560 in landscape, 24 + 420 = 444 against 460 in portrait.
    ShellWidgets::PlaceTopLeft(NewProj, 24, kTop + 20, landscape ? 520.0f : 420.0f, x);
    ShellWidgets::PlaceTopLeft(BtnBottom, landscape ? 560.0f : 460.0f, kTop + 20, 220, x);
    // The row starts at kTop + 20, so this is its lower edge plus a gap of 16: with x = 150 it is
    // 266.
    buttonsBottom_ = kTop + 36 + x;
    placeManager();
    Later(std::move(cb), 1);
}

// Places the banner and gives the library the rest of the frame. It needs buttonsBottom_ from
// ResetLayout: at 266 the library starts there without the banner and at 266 + 48 + 8 = 322 with
// it.
void UICanvasHome::placeManager() {
    // Remembers the state this layout was made for. Update compares against it, so without this
    // line it would lay out again in every frame after a change.
    campaignShown_ = Campaign && Campaign->Owner()->ActiveSelf();
    float top = buttonsBottom_;
    if (Campaign) {
        RectTransform* r = RectOf(Campaign->Owner());
        r->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        r->SetPivot({0.5f, 1.0f});
        // The width is the parent's less 32, and the centred pivot splits that into 16 on each
        // side, in line with the library below.
        r->SetSizeDelta({-32.0f, kCampaign});
        r->SetAnchoredPosition({0.0f, -top});
    }
    if (campaignShown_) top += kCampaign + 8;
    RectOf(ManagerRect)->StretchToParent(glm::vec2(16, 8), glm::vec2(-16, -top));
    Canvas::MarkDirty();
}

void UICanvasHome::Update() {
    // The remote settings may switch the banner on or off at any time.
    if (Campaign && Campaign->Owner()->ActiveSelf() != campaignShown_) placeManager();
}

// Fills the library for the stored mode and then lets the release notes have their turn. It needs
// a chosen mode, so its callers are OnChoose and the layout callback that checks for one.
void UICanvasHome::_Activate() {
    if (ProjectManager) {
        ProjectManager->Activate([this](const std::string& path) { OpenProject(path); });
        const EHomeMode mode = PlayerConfig::HomeMode();
        // The library is filled even in these modes and then hidden, so that it does not show
        // behind the help or the tutorial.
        if (mode == EHomeMode::Help || mode == EHomeMode::Tutorial) ProjectManager->Owner()->SetActive(false);
    }
    // Goes through the tab's own handler, which rebuilds the help explorer that Deactivate
    // destroyed.
    if (PlayerConfig::HomeMode() == EHomeMode::Help) OnClickModeBtn(3);
    Engine::Handle<UICanvasHome> self(this);
    Later(
        [self] {
            if (UICanvasHome* h = self.Get(); h && h->Cover) h->Cover->SetActive(false);
            if (auto& check = UICanvasHome::ReleaseNotesCheck()) check();
        },
        10);
}

std::function<void()>& UICanvasHome::ReleaseNotesCheck() {
    static std::function<void()> check;
    return check;
}

void UICanvasHome::showChooser(bool on) {
    if (ChooseBkg) ChooseBkg->SetActive(on);
}

// Brings the top row in line with the stored mode: all tabs are dimmed first, then one is lit.
// Call it after every change of mode that leaves the home screen visible.
void UICanvasHome::RefreshBtn() {
    struct Mode {
        SceneObject* btn;
        Label* text;
        // The order follows the button numbers less one: MINI is button 1 and index 0, PRO 2 and
        // 1, Help 3 and 2, the tutorial 4 and 3.
        SceneObject* bkg;
    } modes[] = {{MINIBtn, MINIText, MINIBkg},
                 {ProBtn, ProText, ProBkg},
                 {HelpBtn, HelpText, HelpBkg},
                 {TutBtn, TutText, TutBkg}};
    const UIStyle& style = UIStyle::Instance();
    for (const Mode& m : modes) {
        if (m.text) {
            m.text->bold = false;
            m.text->color = ShellColors::Dim(); // an opaque dim shade: the unchosen modes
        }
        if (m.bkg) m.bkg->SetActive(false);
    }
    const int tut = Engine::Prefs::GetInt("TUT_VERSION", 0);
    // The dot shows while the seen version is behind the offered one. With neither stored that is
    // -1 < 0, so a new installation shows it; with both at 3 it is hidden.
    if (NewTut) NewTut->SetActive(Engine::Prefs::GetInt("MY_TUT_VERSION", -1) < tut);
    // A negative TUT_VERSION takes the tutorial tab away even in the Chinese interface.
    if (TutBtn) TutBtn->SetActive(tut >= 0 && StringTable::Language() == ELanguage::Chinese);
    int index = 3;
    switch (PlayerConfig::HomeMode()) {
    case EHomeMode::MINI: index = 0; break;
    case EHomeMode::PRO: index = 1; break;
    case EHomeMode::Help: index = 2; break;
    default: break;
    }
    const Mode& cur = modes[index];
    if (cur.text) {
        cur.text->bold = true;
        cur.text->color = ShellColors::Front();
    }
    if (cur.bkg) {
        // The chosen mode's underline in the theme's colour, as the new-project button.
        if (auto* line = cur.bkg->GetComponent<Image>()) line->color = style.FrameColor1();
        cur.bkg->SetActive(true);
    }
    // Only MINI and PRO set the bar's colour. Help and the tutorial keep the one that was there,
    // so the bar does not change when they are opened.
    if (TopBkg && index == 0) TopBkg->color = style.FrameColor2() * glm::vec4(0.35f, 0.35f, 0.35f, 1.0f);
    if (TopBkg && index == 1) TopBkg->color = ShellColors::Bar();
    Canvas::MarkDirty();
}

void UICanvasHome::destroyHelp() {
    if (!helpExplorer_) return;
    UIExplorer* e = helpExplorer_;
    // Cleared before Destroy, so that a callback arriving while the explorer goes down finds none,
    // and OnClickTut returns at once.
    helpExplorer_ = nullptr;
    e->Destroy();
}

// Handles a tab, numbered 1 to 4. The number is cast straight to EHomeMode, so the enum's values
// must stay in step with the tabs. While no mode is chosen only 1 and 2 count, and they act as the
// chooser's buttons.
void UICanvasHome::OnClickModeBtn(int mode) {
    if (PlayerConfig::HomeMode() == EHomeMode::NotDetermined) {
        if (mode == 1 || mode == 2) OnChoose(mode);
        return;
    }
    if (mode < 1 || mode > 4) return;
    PlayerConfig::SetHomeMode(static_cast<EHomeMode>(mode));
    RefreshBtn();
    destroyHelp();
    // Clears the area for whichever mode comes next: help is loaded into the same ManagerRect,
    // while MINI and PRO switch the library on again at the end.
    if (ProjectManager) ProjectManager->DestroyExplorer(), ProjectManager->Owner()->SetActive(false);
    if (mode == 4) {
        if (auto& open = TutorialOpener()) open();
        return;
    }
    if (mode == 3) {
        helpExplorer_ = UIExplorer::Load(ManagerRect);
        if (!helpExplorer_) return;
        auto tree = ExplorerData::FromResource("explorer/help");
        // If the help resource cannot be read, an empty tree under the help title stands in, so
        // the tab still opens.
        if (!tree) {
            tree = std::make_shared<ExplorerData>();
            tree->Name = "_help";
        }
        tree->AutoDestroy = false;
        tree->CanSearch = true;
        for (const auto& page : tree->GetAllPages())
            if (page->PageType != ExplorerData::EPage::Help) page->CanSearch = true;
        helpExplorer_->ShowLoading(false);
        helpExplorer_->Activate(tree, [this](const std::string& p) { OnClickTut(p); });
        if (helpExplorer_->CloseArea) helpExplorer_->CloseArea->SetActive(false);
        return;
    }
    if (!ProjectManager) return;
    ProjectManager->Owner()->SetActive(true);
    // The tab is already lit when this starts; only the filling of the list waits behind the
    // cover.
    Behind(0.9f, true, [this] { ProjectManager->Activate([this](const std::string& path) { OpenProject(path); }); });
}

void UICanvasHome::OnChoose(int mode) {
    PlayerConfig::SetHomeMode(static_cast<EHomeMode>(mode));
    showChooser(false);
    RefreshBtn();
    _Activate();
}

// Opens the help entry with the given path by searching all leaves under the current page's root.
// The explorer it opens calls back here again, so the person can go on from entry to entry.
void UICanvasHome::OnClickTut(const std::string& path) {
    if (!helpExplorer_ || !helpExplorer_->CurrentPage()) return;
    for (const auto& leaf : const_cast<ExplorerData&>(helpExplorer_->CurrentPage()->Root()).GetAllLeaves())
        if (leaf->Path() == path) {
            helpExplorer_->Activate(leaf, [this](const std::string& p) { OnClickTut(p); });
            if (helpExplorer_->CloseArea) helpExplorer_->CloseArea->SetActive(false);
            // Returns right after Activate, which changes the page that the loop's leaves were
            // taken from.
            return;
        }
    if (path == "_Destroy" && helpExplorer_->CloseArea) helpExplorer_->CloseArea->SetActive(false);
}

void UICanvasHome::OpenProject(const std::string& path) {
    // The explorer's callback also reports its own closing, with a path that contains this marker;
    // that is no project.
    if (path.find("_Destroy") != std::string::npos) return;
    // The leaf's path ends with the project folder, whose last part is the project's GUID.
    const size_t slash = path.rfind('/');
    // A path such as "Folder/abc" gives "abc", and one without a slash is used whole.
    const std::string dir =
        Project::FileManager::ResolveProjectDir(slash == std::string::npos ? path : path.substr(slash + 1)).string();
    // Read before the work is handed over, so the load keeps the mode in which the person clicked.
    const bool mini = PlayerConfig::HomeMode() == EHomeMode::MINI;
    Engine::Handle<UICanvasHome> self(this);
    // Called with fadeout false: after a success nothing here takes the loading cover down, so the
    // failure branch has to fade it out itself before it shows the error.
    Behind(1.0f, false, [self, dir, mini] {
        const bool opened = Project::ProjectLibrary::IsProjectFolder(dir) &&
                            Project::FileManager::Main().LoadProjectByDir(dir, mini ? Project::ELoadMode::CreateMini
                                                                                    : Project::ELoadMode::LoadProject);
        if (!opened) {
            Engine::Log::Error("can't load project:" + dir);
            if (UIOverlay* o = UIOverlay::Instance(); o && o->Loading) o->Loading->FadeOut(0.25f);
            Error("_info_load_file_failed_title", "_info_load_file_failed_info");
            if (UICanvasHome* h = self.Get()) h->Activate();
            return;
        }
        // MINI mode opens over the home screen once loading ends.
        if (UICanvasHome* h = self.Get(); h && !mini) h->Deactivate();
    });
}

// Starts an editor project, or in MINI mode the import of a template video. With no mode chosen
// yet it settles on PRO, as this button works beside the chooser too.
void UICanvasHome::OnNewProject() {
    if (PlayerConfig::HomeMode() == EHomeMode::NotDetermined) {
        PlayerConfig::SetHomeMode(EHomeMode::PRO);
        showChooser(false);
    }
    // A MINI project is a template filled with the person's own media, never an empty editor
    // project: the MINI tab makes one from a template video, which opens in MINI mode.
    if (PlayerConfig::HomeMode() == EHomeMode::MINI) {
        withPermission([this] { OnImportProjCode(); });
        return;
    }
    Behind(1.0f, true, [this] {
        AppServices::Get().NewProject();
        const bool saved = Project::FileManager::Main().SaveNewProject();
        // The home screen ends even when saving failed: the new project is open in the editor, and
        // the message appears there.
        Deactivate();
        // Said now, not at the first save: the folder the project goes in cannot be written.
        if (saved) return;
        Engine::Log::Error("home: the new project could not be saved");
        if (auto& info = AppHooks::Get().Info) info("_save_failed", "_save_failed_info", "_ok");
    });
}

// Explains the permission the first time only. The flag is set before the panel opens, so from the
// second call on the action runs directly, however the panel was left.
void UICanvasHome::withPermission(std::function<void()> action) {
    if (PlayerConfig::PermissionRequested()) {
        action();
        return;
    }
    PlayerConfig::SetPermissionRequested(true);
    // The panel gets the action and may stay open under the system's picker, so the picker
    // callbacks close it through Existing().
    if (UIPermissionPurpose* panel = UIPermissionPurpose::Instance()) panel->Activate(0, std::move(action));
    else action();
}

void UICanvasHome::OnClickLoad() {
    if (PlayerConfig::HomeMode() == EHomeMode::NotDetermined) return;
    UIOverlay* overlay = UIOverlay::Instance();
    if (!overlay || !overlay->OverlayMenu) return;
    UIPopMenuList items;
    if (QRCodeLoader() && Config::ShareProjectAvailable())
        items.emplace_back(Extension::LocString("_load_qr_code"), "qr_code", [this] {
            withPermission([] {
                if (auto& load = QRCodeLoader()) load();
            });
        });
    items.emplace_back(Extension::LocString("_load_project"), "group",
                       [this] { withPermission([this] { OnLoadZip(); }); });
    items.emplace_back(Extension::LocString("_load_template"), "video",
                       [this] { withPermission([this] { OnImportProjCode(); }); });
    overlay->OverlayMenu->Activate(items, nullptr);
}

void UICanvasHome::OnLoadZip() {
    Native::QVUI::PickZipFile([this](std::vector<std::string> paths) {
        if (UIPermissionPurpose* panel = UIPermissionPurpose::Existing()) panel->Deactivate();
        // An empty list, or an empty first path, means that nothing was picked. Only the first
        // file is imported.
        if (paths.empty() || paths.front().empty()) return;
        ImportArchive(paths.front());
    });
}

// Imports a project archive and makes sure its entry can be seen. A normal project imported on the
// MINI tab switches to PRO; a MINI one there, or any archive on the PRO tab, only refreshes the
// list.
void UICanvasHome::ImportArchive(const std::string& zip) {
    Behind(0.9f, true, [this, zip] {
        bool mini = false;
        const std::string folder = Project::ProjectLibrary::ImportArchive(zip, &mini);
        if (folder.empty()) {
            Error("_info_load_file_failed_title", "_info_load_file_failed_info");
            return;
        }
        const EHomeMode mode = PlayerConfig::HomeMode();
        // The imported project must be visible: a normal project is not listed in MINI mode.
        if ((mode == EHomeMode::MINI && !mini) || mode == EHomeMode::Help || mode == EHomeMode::Tutorial ||
            mode == EHomeMode::NotDetermined) {
            if (mode == EHomeMode::NotDetermined) {
                PlayerConfig::SetHomeMode(EHomeMode::PRO);
                showChooser(false);
            }
            PlayerConfig::SetHomeMode(EHomeMode::PRO);
            RefreshBtn();
            destroyHelp();
            if (ProjectManager) ProjectManager->Activate([this](const std::string& p) { OpenProject(p); });
        } else if (ProjectManager) {
            ProjectManager->RefreshItems(true);
        }
    });
}

void UICanvasHome::OnImportProjCode() {
    Native::QVUI::PickMedia(
        Logic::EMedia::Video,
        [](std::vector<std::string> paths) {
            if (UIPermissionPurpose* panel = UIPermissionPurpose::Existing()) panel->Deactivate();
            if (paths.empty() || paths.front().empty()) return;
            // The importer shows its progress, asks again when the video holds no template, and
            // opens the template in MINI mode or in the template player.
            if (auto& open = MINI::MINIHooks::Get().OpenTemplateVideo) open(paths.front());
        },
        false, false);
}

void UICanvasHome::OnSetting() {
    if (Setting) Setting->Activate();
}

void UICanvasHome::OnFeedback() {
    if (auto& open = FeedbackOpener()) open();
}

void UICanvasHome::OnClickBetaFeedback() {
    if (auto& open = BetaFeedbackOpener()) open();
}

void UICanvasHome::OnClickLogo() {
    if (URLManager* url = AppServices::Get().URL()) url->Open("website");
}

// Takes a dropped file or folder: an archive is imported, a project copied into the library, a
// media file opened in a new project. True means that the drop was dealt with, if only by an error
// message; false, for a hidden screen or an empty path, leaves it to others.
bool UICanvasHome::OnDrop(const std::string& path) {
    if (!IsShown() || path.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string ext = fs::path(path).extension().string();
    // "Clip.MP4" must match as ".mp4". The parameter is an unsigned char because tolower is
    // undefined for negative values, which bytes of non-ASCII names can have.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".zip" && fs::is_regular_file(path, ec)) {
        ImportArchive(path);
        return true;
    }
    // Dropping the project file counts as dropping its folder: "/a/P/x.qv" gives "/a/P". The
    // error_code overloads return false for an unreadable path and do not throw.
    const fs::path folder = fs::is_directory(path, ec) ? fs::path(path) : fs::path(path).parent_path();
    if ((ext == ".qv" || fs::is_directory(path, ec)) && !Project::ProjectFiles::FindProjectFile(folder).empty()) {
        Behind(0.9f, true, [this, folder] {
            if (Project::FileManager::Main().DuplicateProject(folder.string()).empty()) {
                Error("_info_load_file_failed_title", "_info_load_file_failed_info");
                return;
            }
            // With no mode chosen, OnChoose(2) picks PRO and fills the library, which shows the
            // copy; otherwise a refresh of the visible list is enough.
            if (PlayerConfig::HomeMode() == EHomeMode::NotDetermined) OnChoose(2);
            else if (ProjectManager && ProjectManager->IsShown()) ProjectManager->RefreshItems(true);
        });
        return true;
    }
    bool media = false;
    for (Logic::EMedia m : {Logic::EMedia::Video, Logic::EMedia::Image, Logic::EMedia::Audio}) {
        const auto& exts = Native::QVUI::Extensions(m);
        // The lists hold extensions without the dot, so ".mp4" is looked up as "mp4". The test for
        // an empty one is needed because substr(1) throws on an empty string.
        media = media || std::find(exts.begin(), exts.end(), ext.empty() ? ext : ext.substr(1)) != exts.end();
    }
    if (!media) {
        // Nothing here opens it: said, rather than the drop doing nothing.
        Error("_info_not_media", path);
        return true;
    }
    // The order matters: the project must exist and the home screen must be closed before the file
    // is imported into it.
    Behind(1.0f, true, [this, path] {
        if (PlayerConfig::HomeMode() == EHomeMode::NotDetermined) PlayerConfig::SetHomeMode(EHomeMode::PRO);
        AppServices::Get().NewProject();
        Project::FileManager::Main().SaveProject(false, false);
        Deactivate();
        DroppedFiles::Import(path);
    });
    return true;
}

void UICanvasHome::ShowNewVersion(bool shown) {
    if (NewVersion) NewVersion->SetActive(shown);
    Canvas::MarkDirty();
}

} // namespace Quorvel::UI

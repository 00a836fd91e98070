#include "ui/account/ui2/FeedbackView.h"

#include "core/AppServices.h"
#include "core/Config.h"
#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "core/URLManager.h"
#include "core/StringTable/StringTable.h"
#include "core/report/FeedbackReport.h"
#include "engine/gpu/Texture.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "ui/account/AccountBuild.h"
#include "ui/export/UIFeedback.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI2 {
namespace {

using Engine::SceneObject;
using namespace UI::AccountBuild;
using Engine::UI::HAlign;

// The same consent as the first layer's feedback page: off until the user turns it on, then kept.
constexpr const char* kUploadLogKey = "UploadLog";
constexpr float kHeaderHeight = 64;

template <typename T>
T* find(UIDocument* doc, const std::string& name) {
    SceneObject* o = doc ? doc->Q(name) : nullptr;
    return o ? o->GetComponent<T>() : nullptr;
}

SceneObject* clickable(SceneObject* parent, const std::string& name, glm::vec4 color) {
    auto* img = Engine::UI::UiControls::CreateImage(parent, name, color);
    img->raycastTarget = true;
    return img->Owner();
}

SceneObject* icon(SceneObject* parent, const std::string& name, const char* svg, float size, bool raycast) {
    auto* img = Engine::UI::UiControls::CreateImage(parent, name, glm::vec4(1.0f));
    img->SetIcon(svg);
    img->raycastTarget = raycast;
    Place(img->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {size, size});
    return img->Owner();
}

void BuildFeedback(SceneObject& root, bool chinese) {
    const UI::UIStyle& style = UI::UIStyle::Instance();
    Engine::UI::RectOf(&root)->StretchToParent();
    // The view covers the screen: nothing behind it takes a tap.
    SceneObject* bg = clickable(&root, "Background", style.Bkg(0));
    Engine::UI::RectOf(bg)->StretchToParent();

    SceneObject* header = clickable(&root, "Header", style.Bkg(1.5f));
    Place(header, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kHeaderHeight});
    SceneObject* back = icon(header, "Back", "SVG/back", 30, false);
    Place(back, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {16, 0}, {30, 30});
    auto* title = Text(header, "Title", kTitleSize, HAlign::Center, {0, -14}, {600, 36}, true);
    title->SetText(Extension::LocString("_feedback"));

    SceneObject* body = Engine::UI::CreateUiObject("Body", &root);
    Place(body, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -(kHeaderHeight + 24)}, {760, 640});
    Engine::UI::InputField* field = Field(body, "TextField", Extension::LocString("_feedback_description"), {0, 0},
                                          {760, 220});
    field->lineType = Engine::UI::InputField::LineType::MultiLineNewline;
    if (auto* frame = field->Owner()->GetComponent<Engine::UI::Image>()) frame->color = style.Bkg(1.5f);

    SceneObject* sc = clickable(body, "SC", style.Bkg(1.5f));
    Place(sc, {0, 1}, {0, 1}, {0, 1}, {0, -240}, {160, 160});
    auto* shot = Engine::UI::CreateUiObject("SC_Image", sc)->AddComponent<Engine::UI::RawImage>();
    shot->raycastTarget = false;
    Engine::UI::RectOf(shot->Owner())->StretchToParent();
    icon(sc, "SC_Pick", "SVG/add", 64, false);
    // The close mark lies on the picture; its taps reach the screenshot area's handler.
    SceneObject* close = clickable(sc, "SC_Close", {0, 0, 0, 0.6f});
    Place(close, {1, 1}, {1, 1}, {1, 1}, {-4, -4}, {36, 36});
    icon(close, "Icon", "SVG/close", 28, false);
    auto* hint = Text(body, "SC_Hint", kSmallSize, HAlign::Left, {100, -300}, {540, 30});
    hint->SetText(Extension::LocString("_feedback_screenshot"));

    auto* upload = Engine::UI::UiControls::CreateToggle(body, "UploadLog", Extension::LocString("_upload_log"));
    Place(upload->Owner(), {0, 1}, {1, 1}, {0, 1}, {0, -416}, {0, 36});

    Btn(body, "Submit", Extension::LocString("_feedback_submit"), {0, -470}, {760, 56}, Grey(), nullptr);
    // The ways to reach support besides the report; the Chinese document has the QQ chat and the
    // change log too.
    std::vector<std::pair<const char*, const char*>> links = {{"Mail", "_feedback_email"}, {"FAQ", "_feedback_faq"}};
    if (chinese) {
        links.push_back({"QQ", "_qq_contact"});
        links.push_back({"ChangeLog", "_feedback_changelog"});
    }
    const float w = 760.0f / static_cast<float>(links.size());
    for (size_t i = 0; i < links.size(); ++i) {
        const float x = -380.0f + w * (static_cast<float>(i) + 0.5f);
        Btn(body, links[i].first, Extension::LocString(links[i].second), {x, -546}, {w - 12, 50}, style.Bkg(1.5f),
            nullptr);
    }
    root.AddComponent<UIDocument>()->Bind();
}

bool webAddress(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

void openPage(const char* key) {
    URLManager* urls = AppServices::Get().URL();
    const std::string url = urls ? urls->Get(key) : "";
    // Only web pages open from here.
    if (webAddress(url)) Engine::Platform::OpenURL(url);
}

} // namespace

void FeedbackView::RegisterTemplates() {
    Engine::Templates::Register(DocCN, [](SceneObject& root) { BuildFeedback(root, true); });
    Engine::Templates::Register(DocEN, [](SceneObject& root) { BuildFeedback(root, false); });
}

UIDocument* FeedbackView::document(bool chinese) {
    const char* name = chinese ? "DocCN" : "DocEN";
    if (SceneObject* o = Owner()->FindChild(name)) return o->GetComponent<UIDocument>();
    SceneObject* o = Engine::Templates::Instantiate(chinese ? DocCN : DocEN, Owner());
    if (!o) return nullptr;
    o->SetName(name);
    UIDocument* doc = o->GetComponent<UIDocument>();
    Engine::Handle<FeedbackView> self(this);
    if (auto* field = find<Engine::UI::InputField>(doc, "TextField"))
        field->onValueChanged.AddListener([self](const std::string&) {
            if (FeedbackView* view = self.Get()) view->RefreshSubmitButton();
        });
    if (auto* toggle = find<Engine::UI::Toggle>(doc, "UploadLog"))
        toggle->onValueChanged.AddListener([](bool v) { Engine::Prefs::SetInt(kUploadLogKey, v ? 1 : 0); });
    return doc;
}

void FeedbackView::Open() {
    screenshot_.Clear();
    isReporting_ = false;
    UIManager* manager = UIManager::Instance();
    Dispatcher* dispatcher = Dispatcher::Main();
    if (firstTime_ && manager && manager->Loading && dispatcher) {
        // The first build takes a moment: the busy indicator covers it.
        manager->Loading->Open();
        Engine::Handle<FeedbackView> self(this);
        dispatcher->Enqueue(
            [self] {
                FeedbackView* view = self.Get();
                if (!view) return;
                view->_Open();
                if (UIManager* m = UIManager::Instance(); m && m->Loading) m->Loading->Close();
            },
            FirstOpenDelayFrames);
    } else {
        _Open();
    }
    firstTime_ = false;
}

void FeedbackView::_Open() {
    show();
    UI::ModalStack::Push(this, [h = Engine::Handle<FeedbackView>(this)] {
        if (FeedbackView* v = h.Get()) v->Close();
    });
    if (UIManager* m = UIManager::Instance()) m->AdjustUISize();
    const bool chinese = StringTable::Language() == ELanguage::Chinese;
    for (bool cn : {true, false})
        if (SceneObject* other = Owner()->FindChild(cn ? "DocCN" : "DocEN"); other && cn != chinese)
            other->SetActive(false);
    document_ = document(chinese);
    if (!document_) return;
    document_->Owner()->SetActive(true);
    for (int id : clicks_) document_->UnregisterClick(id);
    clicks_.clear();
    auto on = [this](const char* element, void (FeedbackView::*fn)()) {
        if (!document_->Q(element)) return; // the English document has no QQ or change-log entry
        clicks_.push_back(
            document_->RegisterClick(element, [this, fn](const UIDocument::ClickEvent&) { (this->*fn)(); }));
    };
    on("QQ", &FeedbackView::OnQQContact);
    on("ChangeLog", &FeedbackView::OnChangeLog);
    on("FAQ", &FeedbackView::OnFAQ);
    on("Header", &FeedbackView::Close);
    on("Submit", &FeedbackView::OnSubmit);
    on("SC", &FeedbackView::OnScreenshot);
    on("Mail", &FeedbackView::OnMail);
    if (auto* toggle = find<Engine::UI::Toggle>(document_, "UploadLog"))
        toggle->SetIsOnWithoutNotify(Engine::Prefs::GetInt(kUploadLogKey, 0) != 0);
    // The safe area: beside a notch in landscape, under it in portrait.
    const bool portrait = Config::Instance().Orientation() == EOrientation::Portrait;
    if (SceneObject* header = document_->Q("Header"))
        Engine::UI::RectOf(header)->SetAnchoredPosition({0, portrait ? -PlayerConfig::UISafeAreaY() : 0.0f});
    if (SceneObject* body = document_->Q("Body"))
        Engine::UI::RectOf(body)->SetAnchoredPosition(
            {portrait ? 0.0f : PlayerConfig::UISafeAreaX() * 0.5f,
             -(kHeaderHeight + 24) - (portrait ? PlayerConfig::UISafeAreaY() : 0.0f)});
    RefreshScreenshotIcon();
    RefreshSubmitButton();
    if (!pinged_) {
        pinged_ = true;
        client_.Ping();
    }
    Engine::UI::Canvas::MarkDirty();
}

void FeedbackView::Close() {
    UI::ModalStack::Remove(this);
    if (document_)
        for (int id : clicks_) document_->UnregisterClick(id);
    clicks_.clear();
    hide();
    isReporting_ = false;
    Engine::UI::Canvas::MarkDirty();
}

std::string FeedbackView::Description() const {
    auto* field = find<Engine::UI::InputField>(document_, "TextField");
    return field ? field->Text() : "";
}

void FeedbackView::SetDescription(const std::string& text) {
    if (auto* field = find<Engine::UI::InputField>(document_, "TextField")) field->SetText(text);
}

bool FeedbackView::UploadLog() const {
    auto* toggle = find<Engine::UI::Toggle>(document_, "UploadLog");
    return toggle && toggle->IsOn();
}

void FeedbackView::SetUploadLog(bool on) {
    if (auto* toggle = find<Engine::UI::Toggle>(document_, "UploadLog")) toggle->SetIsOn(on);
}

void FeedbackView::RefreshSubmitButton() {
    if (auto* submit = find<Engine::UI::Image>(document_, "Submit"))
        submit->color = Description().empty() ? glm::vec4(0.5f, 0.5f, 0.5f, 1.0f)
                                              : glm::vec4(0.0f, 168 / 255.0f, 98 / 255.0f, 1.0f);
}

void FeedbackView::RefreshScreenshotIcon() {
    if (!document_) return;
    const bool shot = static_cast<bool>(screenshot_);
    for (const char* name : {"SC_Close", "SC_Image"})
        if (SceneObject* o = document_->Q(name)) o->SetActive(shot);
    if (SceneObject* pick = document_->Q("SC_Pick")) pick->SetActive(!shot);
    if (auto* image = find<Engine::UI::RawImage>(document_, "SC_Image")) image->texture = screenshot_.Texture();
    Engine::UI::Canvas::MarkDirty();
}

bool FeedbackView::SetScreenshot(const std::string& path) {
    if (!screenshot_.Load(path)) return false;
    RefreshScreenshotIcon();
    return true;
}

void FeedbackView::OnScreenshot() {
    if (screenshot_) {
        screenshot_.Clear();
        RefreshScreenshotIcon();
        return;
    }
    Engine::Handle<FeedbackView> self(this);
    auto pick = [self] {
        UI::FeedbackScreenshot::Pick([self](const std::string& path) {
            if (FeedbackView* view = self.Get()) view->SetScreenshot(path);
        });
    };
    if (PlayerConfig::PermissionRequested()) {
        pick();
        return;
    }
    PlayerConfig::SetPermissionRequested(true);
    UIManager* manager = UIManager::Instance();
    if (manager && manager->PermissionPurpose) manager->PermissionPurpose->Activate(0, pick);
    else pick();
}

void FeedbackView::OnSubmit() {
    if (isReporting_ || Description().empty()) return;
    if (UIManager* m = UIManager::Instance(); m && m->Loading) m->Loading->Open();
    _Submit();
}

void FeedbackView::_Submit() {
    isReporting_ = true;
    UserReport report = client_.CreateReport();
    FeedbackReport::Input input;
    input.Description = Description();
    input.Summary = FeedbackReport::VersionedSummary(input.Description);
    input.AttachLogs = UploadLog();
    input.ProjectsDir = Env::ProjectBaseDir();
    input.ScreenshotPng = screenshot_.Png();
    FeedbackReport::Fill(report, input);
    Engine::Handle<FeedbackView> self(this);
    client_.Send(report, [self](bool ok, const std::string&) {
        if (FeedbackView* view = self.Get()) view->answered(ok);
    });
}

void FeedbackView::answered(bool ok) {
    UIManager* manager = UIManager::Instance();
    if (manager && manager->Loading) manager->Loading->Close();
    isReporting_ = false;
    if (manager && manager->Dialog)
        manager->Dialog->Open(Extension::LocString(ok ? "_user_report_success_title" : "_user_report_error_title"),
                              Extension::LocString(ok ? "_user_report_success" : "_user_report_not_sent"));
    // A report that did not go keeps the view and its text, to send again or by e-mail.
    if (ok) Close();
}

void FeedbackView::OnMail() { UI::UIFeedback::OnOpenEmail(Description()); }
void FeedbackView::OnQQContact() { UI::UIFeedback::OnQQContact(); }
void FeedbackView::OnFAQ() { openPage("faq"); }
void FeedbackView::OnChangeLog() { openPage("changelog"); }

void FeedbackView::Update() {
    if (isReporting_ || client_.Sending()) client_.Pump();
    if (Shown() && document_) RefreshSubmitButton();
}

} // namespace Quorvel::UI2

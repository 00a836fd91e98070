/*
 * Shows the feedback page and sends what the user wrote as a report. Open builds the page on first
 * use under the overlay and activates it; after that the same page is hidden and shown again. A
 * report goes from OnSubmit, through the loading overlay if there is one, to _Submit, which fills
 * it and hands it to the client. Update pumps the client while it works, and its answer comes back
 * in answered, which tells the user and closes the page. isReporting_ spans that time and keeps a
 * second submit out.
 */
#include "ui/export/UIFeedback.h"

#include "core/AppServices.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "core/URLManager.h"
#include "core/report/FeedbackReport.h"
#include "core/StringTable/StringTable.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiControls.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/ShellWidgets.h"

namespace Quorvel::UI {
namespace {

using Engine::SceneObject;
using Engine::UI::RectOf;
using namespace ShellWidgets;
using Engine::UI::Image;
using Engine::UI::Label;

Engine::Handle<UIFeedback> g_page;

// Whether the user lets the logs of the latest projects go with a report (off until they say so).
constexpr const char* kUploadLogKey = "UploadLog";

// Null while there is no overlay. Callers need a way on without a dialog: answered() just closes
// the page and OnQQContact opens its link directly.
UIDlg* Dlg() {
    UIOverlay* o = UIOverlay::Existing();
    return o ? o->Dlg : nullptr;
}

void FadeLoading() {
    if (UIOverlay* o = UIOverlay::Existing(); o && o->Loading) o->Loading->FadeOut(0.25f);
}

// Fills the parent's width and hangs from its top edge, with `y` counted downwards as a negative
// number. The description is 220 high, so the contact field at -236 leaves a gap of 16.
Engine::UI::InputField* Field(SceneObject* parent, const std::string& name, const std::string& hint, float y, float h) {
    Engine::UI::InputField* f = Engine::UI::UiControls::CreateInputField(parent, name, Extension::LocString(hint));
    Place(f->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, h});
    return f;
}

SceneObject* TextButton(SceneObject* parent, const std::string& name, const std::string& key, glm::vec2 pos,
                        std::function<void()> onClick) {
    // The qualified name is needed: this function hides the ShellWidgets one of the same name, and
    // an unqualified call would find only this one.
    Engine::UI::Button* b = ShellWidgets::TextButton(parent, name, Extension::LocString(key), std::move(onClick));
    Place(b->Owner(), {0, 0}, {0, 0}, {0, 0}, pos, {260, 56});
    return b->Owner();
}

// Builds the whole page and leaves it hidden; Activate sets what depends on the language, the
// preferences and the last visit.
UIFeedback* Build(SceneObject* parent) {
    SceneObject* root = Engine::UI::CreateUiObject("Feedback", parent);
    RectOf(root)->StretchToParent();
    RectOf(root)->SetAsFirstSibling(); // under the dialogs and the loading overlay
    auto* page = root->AddComponent<UIFeedback>();
    g_page = page;
    Image* bkg = Img(root, "Bkg", ShellColors::Bkg(), true);
    RectOf(bkg->Owner())->StretchToParent();
    Image* header = Img(root, "Header", ShellColors::Bar(), true);
    Place(header->Owner(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 64});
    UIFeedback* self = page;
    IconAt(header->Owner(), "BackBtn", "SVG/back", {0, 0.5f}, {36, 0}, 40, [self] { self->Deactivate(); });
    Label* title = Caption(header->Owner(), "Title", kText);
    title->SetText(Extension::LocString("_feedback"));
    Place(title->Owner(), {0, 0}, {1, 1}, {0, 0.5f}, {72, 0}, {-100, 0});

    SceneObject* body = Child(root, "Body");
    Place(body, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -88}, {900, 640});
    page->DescriptionInput = Field(body, "DescriptionInput", "_feedback_description", 0, 220);
    page->DescriptionInput->lineType = Engine::UI::InputField::LineType::MultiLineNewline;
    page->DescriptionInput->onValueChanged.AddListener([self](const std::string&) { self->RefreshSubmitIcon(); });
    page->ContactInput = Field(body, "ContactInput", "_feedback_contact", -236, 56);

    SceneObject* shot = Child(body, "Screenshot");
    Place(shot, {0, 1}, {0, 1}, {0, 1}, {0, -308}, {160, 160});
    Img(shot, "Frame", ShellColors::Pane(), false);
    RectOf(shot->FindChild("Frame"))->StretchToParent();
    page->ScreenshotImage = Child(shot, "ScreenshotImage")->AddComponent<Engine::UI::RawImage>();
    RectOf(page->ScreenshotImage->Owner())->StretchToParent();
    // This icon and the closing one share a handler, which picks or removes by whether a
    // screenshot is held. RefreshScreenshotIcon shows just one of them at a time.
    page->PickIcon = IconAt(shot, "PickIcon", "SVG/add", {0.5f, 0.5f}, {0, 0}, 64,
                            [self] { self->OnPickScreenshot(); });
    page->CloseIcon = IconAt(shot, "CloseIcon", "SVG/close", {1, 1}, {-20, -20}, 36,
                             [self] { self->OnPickScreenshot(); });
    Label* shotHint = Caption(body, "ScreenshotHint", kSmall);
    shotHint->SetText(Extension::LocString("_feedback_screenshot"));
    Place(shotHint->Owner(), {0, 1}, {1, 1}, {0, 1}, {180, -308}, {-180, 30});

    page->UploadLog = Engine::UI::UiControls::CreateToggle(body, "UploadLog", Extension::LocString("_upload_log"));
    Place(page->UploadLog->Owner(), {0, 1}, {1, 1}, {0, 1}, {0, -492}, {0, 36});
    // Saved with each change, so the choice is remembered even if no report is sent.
    page->UploadLog->onValueChanged.AddListener([](bool on) { Engine::Prefs::SetInt(kUploadLogKey, on ? 1 : 0); });

    SceneObject* submit = Child(body, "SubmitButton");
    Place(submit, {1, 1}, {1, 1}, {1, 1}, {0, -540}, {260, 60});
    page->SubmitButton = submit->AddComponent<Image>();
    Label* submitText = Caption(submit, "Label", kText, Engine::UI::HAlign::Center);
    submitText->SetText(Extension::LocString("_feedback_submit"));
    RectOf(submitText->Owner())->StretchToParent();
    // The button takes clicks while it is grey too; OnSubmit itself turns an empty description
    // away.
    submit->AddComponent<Engine::UI::Button>()->onClick.AddListener([self] { self->OnSubmit(); });

    // The text is read at the click, not when the page is built, so the mail carries what has been
    // typed.
    page->Email = TextButton(body, "Email", "_feedback_email", {0, 20},
                             [self] { self->OnOpenEmail(self->DescriptionInput->Text()); });
    page->FAQ = TextButton(body, "FAQ", "_feedback_faq", {280, 20}, [self] { self->OnFAQ(); });
    // Placed on the same spot as the FAQ button. Activate shows one of the two, by language.
    page->QQ = TextButton(body, "QQ", "_qq_contact", {280, 20}, [self] { self->OnQQContact(); });
    root->SetActive(false);
    return page;
}

} // namespace

UIFeedback* UIFeedback::Existing() { return g_page.Get(); }

// Null if there is no overlay to build in. Opening a page that is already shown activates it
// again, which drops a picked screenshot.
UIFeedback* UIFeedback::Open() {
    UIFeedback* page = g_page.Get();
    if (!page) {
        UIOverlay* overlay = UIOverlay::Instance();
        page = overlay ? Build(overlay->Owner()) : nullptr;
    }
    if (page) page->Activate();
    return page;
}

void UIFeedback::OnCreated() {
    Widget::OnCreated();
    g_page = this;
}

void UIFeedback::OnDestroy() {
    // Left alone if the handle already names another page.
    if (g_page.Get() == this) g_page = nullptr;
}

bool UIFeedback::Shown() const { return Owner()->ActiveSelf(); }

// The two text fields are not touched, so a draft survives closing and opening the page. That is
// why the submit colour has to be worked out here and can't simply start as grey.
void UIFeedback::Activate() {
    Owner()->SetActive(true);
    ModalStack::Push(this, [h = Engine::Handle<UIFeedback>(this)] {
        if (UIFeedback* f = h.Get()) f->Deactivate();
    });
    // Cleared before the refresh, which takes its texture and the choice of icon from it.
    screenshot_.Clear();
    RefreshScreenshotIcon();
    RefreshSubmitIcon();
    const bool chinese = StringTable::Language() == ELanguage::Chinese;
    QQ->SetActive(chinese);
    FAQ->SetActive(!chinese);
    Email->SetActive(true);
    // Without notification, or loading the switch would write the same value back to the
    // preferences.
    UploadLog->SetIsOnWithoutNotify(Engine::Prefs::GetInt(kUploadLogKey, 0) != 0);
    isReporting_ = false;
    // One ping for the lifetime of the page object, however often it is opened.
    if (!pinged_) {
        pinged_ = true;
        client_.Ping();
    }
    Engine::UI::Canvas::MarkDirty();
}

void UIFeedback::Deactivate() {
    ModalStack::Remove(this);
    Owner()->SetActive(false);
    screenshot_.Clear();
    // The image holds a texture reference of its own. Without this reset the picture would stay in
    // memory behind the hidden page.
    ScreenshotImage->texture.reset();
    Engine::UI::Canvas::MarkDirty();
}

void UIFeedback::RefreshScreenshotIcon() {
    const bool shot = static_cast<bool>(screenshot_);
    ScreenshotImage->texture = screenshot_.Texture();
    ScreenshotImage->Owner()->SetActive(shot);
    CloseIcon->SetActive(shot);
    PickIcon->SetActive(!shot);
}

void UIFeedback::RefreshSubmitIcon() {
    // Only a wholly empty text counts as empty; a single space is enough to enable the colour, and
    // OnSubmit applies the same test.
    SubmitButton->color = DescriptionInput->Text().empty() ? glm::vec4(0.5f, 0.5f, 0.5f, 1.0f)
                                                           : UIStyle::Instance().PaletteColor(0);
}

// When the file can't be loaded, the icons are left as they are and the caller gets false.
bool UIFeedback::SetScreenshot(const std::string& path) {
    if (!screenshot_.Load(path)) return false;
    RefreshScreenshotIcon();
    return true;
}

// Works as a toggle: with a screenshot held it removes it and returns, otherwise it opens the
// chooser. Replacing a picture thus takes two clicks.
void UIFeedback::OnPickScreenshot() {
    if (screenshot_) {
        screenshot_.Clear();
        RefreshScreenshotIcon();
        return;
    }
    // A desktop asks no media permission: the purpose is marked as told and the chooser opens.
    if (!PlayerConfig::PermissionRequested()) PlayerConfig::SetPermissionRequested(true);
    // The choice can come after the page has been destroyed, so the callback goes through a
    // handle.
    Engine::Handle<UIFeedback> self(this);
    FeedbackScreenshot::Pick([self](const std::string& path) {
        if (UIFeedback* page = self.Get()) page->SetScreenshot(path);
    });
}

// Ignores the click while the description is empty or a report is under way. With a loading
// overlay the sending is handed to it as a callback, otherwise it starts at once.
void UIFeedback::OnSubmit() {
    if (DescriptionInput->Text().empty() || isReporting_) return;
    Engine::Handle<UIFeedback> self(this);
    auto submit = [self] {
        if (UIFeedback* page = self.Get()) page->_Submit();
    };
    UIOverlay* overlay = UIOverlay::Existing();
    if (overlay && overlay->Loading) overlay->Loading->Load(submit, 0.9f, false, ELoadAnim::Circle, 0.25f);
    else submit();
}

void UIFeedback::_Submit() {
    // Raised before Send, because answered() lowers it: raised afterwards, an answer that came
    // during the call would leave it up and block the next submit.
    isReporting_ = true;
    UserReport report = client_.CreateReport();
    FeedbackReport::Input input;
    input.Description = DescriptionInput->Text();
    input.Contact = ContactInput->Text();
    // The switch alone decides here about the logs; the projects folder is filled in either way.
    input.AttachLogs = UploadLog->IsOn();
    input.ProjectsDir = Env::ProjectBaseDir();
    input.ScreenshotPng = screenshot_.Png();
    FeedbackReport::Fill(report, input);
    Engine::Handle<UIFeedback> self(this);
    client_.Send(report, [self](bool ok, const std::string&) {
        if (UIFeedback* page = self.Get()) page->answered(ok);
    });
}

// The common end of every outcome. The loading overlay stays up behind the result dialog and fades
// only here.
void UIFeedback::closeAfterReport() {
    FadeLoading();
    Deactivate();
}

void UIFeedback::answered(bool ok) {
    isReporting_ = false;
    Engine::Handle<UIFeedback> self(this);
    UIDlg* dlg = Dlg();
    // With no dialog to show the result in, the page closes without a message, after a failure as
    // well.
    if (!dlg) {
        closeAfterReport();
        return;
    }
    if (ok) {
        dlg->ActivatInfo("_user_report_success_title", "_user_report_success", "_ok", [self] {
            if (UIFeedback* page = self.Get()) page->closeAfterReport();
        });
        return;
    }
    // Copied into the callback, as the dialog is answered later: the mail then holds the text as
    // it was at the failure, whatever the field says by then.
    const std::string description = DescriptionInput->Text();
    dlg->ActivateAsk(
        true, "_user_report_error_title", "_user_report_error", "_yes", "_no_tanks",
        [self, description] {
            UIFeedback* page = self.Get();
            if (!page) return;
            // Only hides the page and does not destroy it, so the pointer can still be used on the
            // next line.
            page->closeAfterReport();
            page->OnOpenEmail(description);
        },
        [self] {
            if (UIFeedback* page = self.Get()) page->closeAfterReport();
        });
}

void UIFeedback::OnOpenEmail(const std::string& content) {
    const std::string link = FeedbackReport::MailLink(FeedbackReport::SupportEmail(), FeedbackReport::MailSubject(),
                                                      content);
    // An empty link means there is no address to write to; the log gets a warning and nothing
    // opens.
    if (link.empty()) {
        Engine::Log::Warning("no support e-mail address is set");
        return;
    }
    Engine::Platform::OpenURL(link);
}

void UIFeedback::OnQQContact() {
    const std::string number = PlayerConfig::QQSupport();
    const std::string link = FeedbackReport::ChatLink(number);
    if (link.empty()) return;
    auto open = [link] { Engine::Platform::OpenURL(link); };
    // On Windows the number is shown in a dialog first, so that the user can add it by hand if the
    // link opens nothing; the link is opened from the first button. Without a dialog it opens
    // directly, as on the other platforms. The texts are fixed Chinese because the button leading
    // here is shown in that language only.
    if (Env::IsWindows()) {
        if (UIDlg* dlg = Dlg()) {
            std::string text = "如果未能正常打开QQ，请手动添加：" + number;
            dlg->ActivateAsk(false, "QQ咨询", text, "启动QQ", "取消", open, nullptr);
            return;
        }
    }
    open();
}

void UIFeedback::OnFAQ() {
    const std::string page = AppServices::Get().URL() ? AppServices::Get().URL()->Get("faq") : "";
    // Only web pages open from here.
    Engine::Platform::OpenWebURL(page);
}

void UIFeedback::Update() {
    // Either condition is enough: isReporting_ falls as soon as the answer is handled or the page
    // is activated again, while the client may still have something to send.
    if (isReporting_ || client_.Sending()) client_.Pump();
}

} // namespace Quorvel::UI

/*
 * Builds the second UI layer from templates and runs its views. InstallSecondLayer registers the
 * templates; the first UIManager::Instance call then instantiates the canvas with one view of each
 * kind, Awake finds the views by object name, and Init hides them and sets the scale. Opening the
 * dialog, notice or busy view activates its object and registers handlers on the document beside
 * it; closing takes the handlers off and deactivates the object. A stored handler id of 0 means
 * not registered, which keeps a second Open from registering twice.
 */
#include "ui/account/ui2/UIManager.h"

#include "engine/ui/EventSystem.h"
#include "ui/kit/ModalStack.h"
#include "ui/account/ui2/CustomerSupportView.h"
#include "ui/account/ui2/FeedbackView.h"

#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Logger.h"
#include "core/PlayerConfig.h"
#include "core/remote/RemoteSettingsHooks.h"
#include "engine/app/Application.h"
#include "engine/base/Text.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Templates.h"
#include "engine/serial/Version.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFind.h"
#include "ui/account/AccountBuild.h"
#include "ui/kit/UIOverlay.h"
#include "ui/kit/UIStyle.h"


namespace Quorvel::UI2 {
namespace {

using Engine::SceneObject;
using namespace UI::AccountBuild;

// Held by handle: once the manager is gone Get gives null, and the next Instance call builds
// another.
Engine::Handle<UIManager> s_manager;

// Does nothing when the document, the element or its Label is missing.
void setLabel(UIDocument* doc, const std::string& name, const std::string& text) {
    if (SceneObject* o = doc ? doc->Q(name) : nullptr)
        if (auto* l = o->GetComponent<Engine::UI::Label>()) l->SetText(text);
}

// A plain coloured rectangle. With alpha 0 and raycast on, it draws nothing yet still takes taps,
// which is how the close areas below are made.
SceneObject* area(SceneObject* parent, const std::string& name, glm::vec4 color, bool raycast) {
    auto* img = Engine::UI::UiControls::CreateImage(parent, name, color);
    img->raycastTarget = raycast;
    return img->Owner();
}

// A view's document: a full-screen background with a box in the middle.
SceneObject* box(SceneObject& root, glm::vec2 size) {
    Engine::UI::RectOf(&root)->StretchToParent();
    // Takes raycasts over the full screen, so a tap beside the box lands here; the dialog's click
    // handler knows it by this name.
    SceneObject* bg = area(&root, "Background", {0, 0, 0, 0.55f}, true);
    Engine::UI::RectOf(bg)->StretchToParent();
    SceneObject* body = area(bg, "Body", UI::UIStyle::Instance().Bkg(1), true);
    Place(body, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    Text(body, "Title", kTitleSize, Engine::UI::HAlign::Center, {0, -20}, {size.x - 40, 36}, true);
    // In the dialog's 520 by 260 box the content gets 480 by 160.
    Text(body, "Content", kTextSize, Engine::UI::HAlign::Center, {0, -70}, {size.x - 40, size.y - 100});
    return body;
}

void BuildDialog(SceneObject& root) {
    SceneObject* body = box(root, {520, 260});
    // A 40 by 40 tap area in the top right corner; insetting the icon by 8 on each side leaves it
    // 24 by 24.
    SceneObject* close = area(body, "Close", {0, 0, 0, 0}, true);
    Place(close, {1, 1}, {1, 1}, {1, 1}, {-8, -8}, {40, 40});
    Engine::UI::UiControls::CreateImage(close, "Icon", glm::vec4(1.0f))->SetIcon("SVG/close");
    Engine::UI::RectOf(close->FindChild("Icon"))->StretchToParent({8, 8}, {-8, -8});
    // Lets taps through to Close, the name DialogView's handler expects as the target.
    close->FindChild("Icon")->GetComponent<Engine::UI::Image>()->raycastTarget = false;
    root.AddComponent<UIDocument>()->Bind();
    // Works with the document added just before, which View::Document looks up on the same object.
    root.AddComponent<DialogView>();
}

void BuildNotice(SceneObject& root) {
    SceneObject* body = box(root, {600, 420});
    // Renamed before Bind, since NoticeView::Open writes its text to an element called NoticeText.
    if (SceneObject* content = body->FindChild("Content")) content->SetName("NoticeText");
    SceneObject* expand = area(body, "CloseBtnExpand", {0, 0, 0, 0}, true);
    Place(expand, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {64, 64});
    auto* icon = Engine::UI::UiControls::CreateImage(expand, "CloseButton", glm::vec4(1.0f));
    icon->SetIcon("SVG/close");
    icon->raycastTarget = false; // the enlarged area takes the taps
    Place(icon->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {28, 28});
    root.AddComponent<UIDocument>()->Bind();
    root.AddComponent<NoticeView>();
}

// A dimmed full-screen blocker and a circle. The document is not bound, as the loading view
// registers no click handler: it serves the circle's style class and its transition end.
void BuildLoading(SceneObject& root) {
    Engine::UI::RectOf(&root)->StretchToParent();
    area(&root, "Blocker", {0, 0, 0, 0.3f}, true);
    Engine::UI::RectOf(root.FindChild("Blocker"))->StretchToParent();
    auto* circle = Engine::UI::UiControls::CreateImage(&root, "LoadingCircle", glm::vec4(1.0f));
    circle->SetIcon("SVG/loading");
    circle->raycastTarget = false;
    Place(circle->Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64});
    root.AddComponent<UIDocument>();
    root.AddComponent<LoadingView>();
}

// Title and text are fixed here; PermissionPurposeView::Open takes both as arguments but uses
// neither.
void BuildPermission(SceneObject& root) {
    SceneObject* body = box(root, {560, 220});
    if (auto* t = Engine::UI::FindComponent<Engine::UI::Label>(body, "Title")) t->SetText("访问相册");
    if (auto* c = Engine::UI::FindComponent<Engine::UI::Label>(body, "Content"))
        c->SetText("为了导入视频、图片和音频，需要读取您的相册；我们只读取您选择的文件。");
    root.AddComponent<UIDocument>();
    root.AddComponent<PermissionPurposeView>();
}

void BuildFeedbackView(SceneObject& root) {
    Engine::UI::RectOf(&root)->StretchToParent();
    root.AddComponent<FeedbackView>(); // its documents, one per language, are made on first use
}

void BuildManager(SceneObject& root) {
    Engine::UI::RectOf(&root)->StretchToParent();
    auto* canvas = root.AddComponent<Engine::UI::Canvas>();
    canvas->sortingOrder = UI::UIOverlay::SortingOrder + 10;
    root.AddComponent<Engine::UI::CanvasScaler>();
    // The feedback view first: the dialog and the busy indicator lie over it.
    for (const char* t : {"UI2/Feedback", "UI2/Dialog", "UI2/Loading", "UI2/Notice", "UI2/PermissionPurpose"})
        Engine::Templates::Instantiate(t, &root);
    // Added after the views, so that they exist when its Awake looks for them by name.
    root.AddComponent<UIManager>();
}

// The app may show a notice up to its highest version; a field that is neither "all" nor a dotted
// version shows it nowhere.
bool versionAllows(const std::string& highest) {
    if (Engine::LowerAscii(highest) == "all") return true;
    const auto v = Engine::Serial::Version::Parse(highest);
    // Equal versions pass: with the app at 2.3, a highest version of 2.3 or 2.5 shows the notice
    // and 2.1 does not.
    return v && !(*v < Env::AppVersion);
}

} // namespace

// ---- views

void DialogView::Open(const std::string& title, const std::string& content) {
    show();
    // Over the view that opened it, Escape closes the message first: a field of that view being
    // edited lets go of the keys, as it would of a click elsewhere.
    UI::ModalStack::Push(this, [h = Engine::Handle<DialogView>(this)] {
        if (DialogView* d = h.Get()) d->Close();
    });
    if (Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current()) events->SetSelected(nullptr);
    UIDocument* doc = Document();
    // A click inside the body bubbles up through Background and runs that handler too, so the
    // target has to be tested and not just which handler ran.
    auto onClick = [this](const UIDocument::ClickEvent& e) {
        // Only the area around the dialog or its close button closes it, not its body.
        if (e.target == "Background" || e.target == "Close") Close();
    };
    // Ids start at 1, so 0 means none: opening a dialog that is already open adds no second
    // handler and replaces the texts.
    if (!close_) close_ = doc->RegisterClick("Close", onClick);
    if (!background_) background_ = doc->RegisterClick("Background", onClick);
    setLabel(doc, "Content", content);
    setLabel(doc, "Title", title);
}

// Reached from the click handlers and, through the modal stack, from Escape. It leaves the stack
// as well, or Escape would still be directed at a hidden dialog.
void DialogView::Close() {
    UI::ModalStack::Remove(this);
    if (UIDocument* doc = Document()) {
        doc->UnregisterClick(close_);
        doc->UnregisterClick(background_);
    }
    // Zero lets the next Open register again.
    close_ = background_ = 0;
    hide();
}

// The circle turns by repeating one class transition: adding loading_animation starts a turn, and
// the end handler takes the class off and adds it back a tick later. The handler is registered
// before the first add, so the end of the first turn is caught.
void LoadingView::Open() {
    show();
    // Captured below as a plain pointer: the callbacks are stored in this document itself.
    UIDocument* doc = Document();
    if (!transitionEnd_)
        transitionEnd_ = doc->RegisterTransitionEnd("LoadingCircle", [doc] {
            // Runs again at once, so the circle turns until the view closes.
            doc->RemoveFromClassList("LoadingCircle", "loading_animation");
            // The class has to come off first, because a turn starts when it is added, not while
            // it is present.
            doc->Schedule([doc] { doc->AddToClassList("LoadingCircle", "loading_animation"); }, 0);
        });
    doc->Schedule([doc] { doc->AddToClassList("LoadingCircle", "loading_animation"); }, 100);
}

void LoadingView::Close() {
    if (UIDocument* doc = Document()) {
        // This handler is what sets up each further turn.
        doc->UnregisterTransitionEnd(transitionEnd_);
        doc->RemoveFromClassList("LoadingCircle", "loading_animation");
    }
    transitionEnd_ = 0;
    hide();
}

// Compares the platform without regard to case. A name other than the four listed, such as "all"
// or an empty field, passes on every platform, so that only the version decides.
bool NoticeView::Passes(const std::string& platform, const std::string& highestVersion) {
    const std::string p = Engine::LowerAscii(platform);
    const bool platformOk = p == "iphone"    ? Env::IsIphone()
                            : p == "android" ? Env::IsAndroid()
                            : p == "windows" ? Env::IsWindows()
                            : p == "mac"     ? Env::IsMac()
                                             : true;
    return platformOk && versionAllows(highestVersion);
}

// Logs the text even when it is not shown, then splits and filters it and hands title and content
// to the other overload. "android|2.5|News|Hello" shows News on Android up to version 2.5.
void NoticeView::Open(const std::string& text) {
    Logger::Log(text);
    if (PlayerConfig::AppStartedCount() < 2) return;
    std::vector<std::string> fields;
    size_t start = 0;
    // Empty pieces are kept, so "mac||A|B" still counts as four fields; a bar inside the title or
    // content makes a fifth, and the notice is refused.
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        fields.push_back(text.substr(start, bar - start));
    fields.push_back(text.substr(start));
    if (fields.size() != 4) {
        Logger::LogError("Wrong notice format, should contains title and content and split by '|'");
        return;
    }
    if (!Passes(fields[0], fields[1])) return;
    Open(fields[2], fields[3]);
}

void NoticeView::Open(const std::string& title, const std::string& content) {
    show();
    // Escape and Enter close it as its close button does (a tap beside it still does not).
    auto close = [h = Engine::Handle<NoticeView>(this)] {
        if (NoticeView* n = h.Get()) n->Close();
    };
    UI::ModalStack::Push(this, close, close);
    UIDocument* doc = Document();
    // The cross icon takes no raycasts, so a tap on it has CloseBtnExpand as its target, the one
    // name that closes the notice.
    auto onClose = [this](const UIDocument::ClickEvent& e) {
        if (e.target == "CloseBtnExpand") Close();
    };
    if (!close_) close_ = doc->RegisterClick("CloseButton", onClose);
    // Registered for the capturing phase, so it runs on the way down from the root, ahead of the
    // bubbling handlers.
    if (!expand_) expand_ = doc->RegisterClick("CloseBtnExpand", onClose, true);
    if (!background_) background_ = doc->RegisterClick("Background", [](const UIDocument::ClickEvent&) {});
    setLabel(doc, "NoticeText", content);
    setLabel(doc, "Title", title);
}

void NoticeView::Close() {
    UI::ModalStack::Remove(this);
    if (UIDocument* doc = Document())
        for (int id : {close_, expand_, background_}) doc->UnregisterClick(id);
    // Cleared so that the next Open registers the three handlers afresh.
    close_ = expand_ = background_ = 0;
    hide();
}

// The type is not used, and an empty callback just shows the view. Activate does not hide the view
// again; that takes a call to Close.
void PermissionPurposeView::Activate(int, std::function<void()> cb) {
    show();
    // Four frames later, so the explanation is on screen before the system's prompt.
    if (Dispatcher* d = Dispatcher::Main(); d && cb) d->Enqueue(std::move(cb), 4);
}

void PermissionPurposeView::Open(const std::string&, const std::string&) { show(); }
void PermissionPurposeView::Close() { hide(); }

// ---- manager

UIManager* UIManager::Existing() { return s_manager.Get(); }

// Makes the manager on first use. Returns null when the template cannot be instantiated, so
// InstallSecondLayer must run first and callers should test the result.
UIManager* UIManager::Instance() {
    if (UIManager* m = s_manager.Get()) return m;
    SceneObject* o = Engine::Templates::Instantiate(Template, nullptr);
    if (!o) return nullptr;
    UIManager* m = o->GetComponent<UIManager>();
    s_manager = Engine::Handle<UIManager>(m);
    m->Init();
    return m;
}

// A view that is not found leaves its pointer null; Init and the notice hook test for that.
void UIManager::Awake() {
    SceneObject* root = Owner();
    PanelSettings = root->GetComponent<Engine::UI::CanvasScaler>();
    Dialog = Engine::UI::FindComponent<DialogView>(root, "Dialog");
    Loading = Engine::UI::FindComponent<LoadingView>(root, "Loading");
    Notice = Engine::UI::FindComponent<NoticeView>(root, "Notice");
    PermissionPurpose = Engine::UI::FindComponent<PermissionPurposeView>(root, "PermissionPurpose");
    Feedback = Engine::UI::FindComponent<FeedbackView>(root, "Feedback");
}

// Switches the freshly built views off until each is opened. It needs the pointers that Awake
// fills.
void UIManager::Init() {
    for (View* v : std::initializer_list<View*>{Dialog, Loading, Notice, PermissionPurpose, Feedback})
        if (v) v->Owner()->SetActive(false);
    AdjustUISize();
}

int UIManager::UISize() { return PlayerConfig::UISize(); }

void UIManager::AdjustUISize() {
    if (!PanelSettings) return;
    const float scale = PlayerConfig::UIScale();
    PanelSettings->uiScaleMode = Engine::UI::ScaleMode::ConstantPixelSize;
    // A positive user scale is applied as it is; otherwise the factor is worked out from the
    // screen.
    if (scale > 0) {
        PanelSettings->scaleFactor = scale;
        return;
    }
    // The automatic size: the 850 x 1000 reference area always fits on the screen.
    const float w = static_cast<float>(Engine::Application::ScreenWidth());
    const float h = static_cast<float>(Engine::Application::ScreenHeight());
    PanelSettings->referenceResolution = {850.0f, 1000.0f};
    // The smaller ratio wins: a 1700 by 1500 screen gives min(2, 1.5) = 1.5, so the reference area
    // takes 1275 by 1500. A screen size of zero falls back to 1.
    PanelSettings->scaleFactor = (w > 0 && h > 0) ? std::min(w / 850.0f, h / 1000.0f) : 1.0f;
}

// Registers builders without running them. BuildManager instantiates the view templates by name,
// so they must all be registered before the first Instance call.
void InstallSecondLayer() {
    Engine::Templates::Register("UI2/Dialog", BuildDialog);
    Engine::Templates::Register("UI2/Loading", BuildLoading);
    Engine::Templates::Register("UI2/Notice", BuildNotice);
    Engine::Templates::Register("UI2/PermissionPurpose", BuildPermission);
    Engine::Templates::Register("UI2/Feedback", BuildFeedbackView);
    FeedbackView::RegisterTemplates();
    Engine::Templates::Register(UIManager::Template, BuildManager);
    RegisterCustomerSupportTemplate(); // the prototype page: registered, opened by nothing
    // Builds the whole layer if it does not exist yet, even when the notice is then filtered out.
    RemoteSettingsHooks::Get().OpenNotice = [](const std::string& text) {
        if (UIManager* m = UIManager::Instance(); m && m->Notice) m->Notice->Open(text);
    };
}

} // namespace Quorvel::UI2

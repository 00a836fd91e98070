/*
 * Builds the help panel, lays the platform web view out under its header and turns addresses the
 * view starts to load into actions. Open makes the panel hidden and subscribes it to the view's
 * loading event; Show activates it, measures the header and loads a local page; Close ends both
 * view and panel. Every address reported by the event reaches OnLoadUrl, which either loads
 * another help page, calls one of the On... actions or hands the address to the system.
 */
#include "ui/editor/panels/UIWebview.h"

#include "core/AppServices.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/StringTable/StringTable.h"
#include "core/URLManager.h"
#include "core/webview/QVWebView.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 can be as plain char.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

UIWebview* UIWebview::Open(SceneObject* parent) {
    if (!parent) return nullptr;
    // Returning the child found by name also keeps a second listener from being added for the same
    // parent.
    if (SceneObject* existing = parent->FindChild("Webview")) return existing->GetComponent<UIWebview>();
    SceneObject* root = CreateUiObject("Webview", parent);
    RectOf(root)->StretchToParent();
    auto* w = root->AddComponent<UIWebview>();
    ShellWidgets::Panel(root, "Bkg", ShellColors::Bkg());
    w->Header = CreateUiObject("Header", root);
    RectTransform* h = RectOf(w->Header);
    h->SetAnchors(glm::vec2(0.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    h->SetPivot(glm::vec2(0.5f, 1.0f));
    h->SetSizeDelta(glm::vec2(0.0f, HeaderHeight));
    h->SetAnchoredPosition(glm::vec2(0.0f));
    ShellWidgets::Panel(w->Header, "HeaderBkg", ShellColors::Bar());
    w->Title = ShellWidgets::Text(w->Header, "Title", Extension::LocString("_help"), 24.0f, HAlign::Center);
    RectOf(w->Title->Owner())->StretchToParent();
    Button* close = ShellWidgets::IconButton(w->Header, "Close", "SVG/close", 52.0f, [w] { w->Close(); });
    ShellWidgets::PlaceH(close->Owner(), -8.0f, 52.0f, 52.0f);
    // The handler outlives a destroyed panel harmlessly: it goes through the handle.
    Engine::Handle<UIWebview> self(w);
    QVWebView::Ins()->onLoadingUrl.Add([self](const std::string& url) {
        if (UIWebview* v = self.Get()) v->OnLoadUrl(url);
    });
    root->SetActive(false);
    return w;
}

bool UIWebview::IsActive() const { return Owner()->ActiveInHierarchy(); }

// Canvas y grows upwards while the result counts down from the top, hence the subtraction. On a
// screen 1080 high with the header's lower edge at 1016 the result is 64; a fraction is rounded
// down, so the view meets the header without a gap.
int UIWebview::TopOffset() const {
    const UiRect r = RectOf(Header)->WorldRect();
    return static_cast<int>(std::floor(Canvas::ScreenSize().y - r.y));
}

void UIWebview::Show(const std::string& /*title*/, const std::string& path) {
    // The panel is activated and brought to the front before TopOffset measures its header for the
    // view's placement.
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    QVWebView* view = QVWebView::Ins();
    view->Show(TopOffset(), 0, 0, 0);
    view->LoadLocal(path);
}

void UIWebview::Close() {
    // The view is reached through its own singleton and not through the panel's objects, so it is
    // closed explicitly besides hiding the panel.
    QVWebView::Ins()->Close();
    Owner()->SetActive(false);
}

// Works byte by byte, so a UTF-8 character becomes several escapes. A literal plus is already
// "%2b" after the first pass, which leaves blanks as the sole source of "+" in the second: "a b+c"
// becomes "a+b%2bc" and then "a%20b%2bc".
std::string UIWebview::MyEscapeURL(const std::string& text) {
    // Form encoding (a blank becomes "+"), then every "+" becomes "%20" for mail clients.
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            out += hex;
        }
    }
    std::string escaped;
    for (char c : out) escaped += c == '+' ? std::string("%20") : std::string(1, c);
    return escaped;
}

void UIWebview::OnLoadUrl(const std::string& url) {
    Engine::Log::Error("open url:" + url);
    const size_t q = url.find('?');
    // An address without a query carries no command, so ordinary page loads pass through here
    // without effect.
    if (q == std::string::npos) return;
    const std::string command = lower(url.substr(0, q));
    // The argument keeps its case, since it may be a page name or a full address; just the command
    // part is lowered.
    const std::string arg = url.substr(q + 1);
    // Tested before "open", so a command holding both words is a jump. "x:jump?Intro" loads
    // "/Html/English/Intro.html" unless the interface is Chinese.
    if (contains(command, "jump")) {
        const char* language = StringTable::Language() == ELanguage::Chinese ? "Chinese" : "English";
        QVWebView::Ins()->LoadLocal(std::string("/Html/") + language + "/" + arg + ".html");
        return;
    }
    if (!contains(command, "open")) return;
    // The lowered copy serves the keyword tests alone; the fallback opens the untouched arg. The
    // first keyword found decides, in the order written.
    const std::string what = lower(arg);
    if (contains(what, "email")) OnOpenEmail();
    else if (contains(what, "rateus")) OnRateUs();
    else if (contains(what, "offical_site")) OnWebSite();
    else if (contains(what, "faq")) OnFAQ();
    else Engine::Platform::OpenURL(arg);
}

std::string UIWebview::SupportMailto() {
    // The subject is escaped as a whole, so the blanks, brackets and slash around the device
    // details cannot break the mail address's query.
    const std::string subject = MyEscapeURL("Quorvel " + Env::AppVersion.ToString() + " (" +
                                            Engine::Platform::DeviceModel() + "/" +
                                            Engine::Platform::OperatingSystem() + ")");
    return "mailto:" + Engine::Prefs::GetString(SupportEmailKey, DefaultSupportEmail) + "?subject=" + subject +
           "&body=" + MyEscapeURL("\r\n");
}

void UIWebview::OnOpenEmail() { Engine::Platform::OpenURL(SupportMailto()); }

// The store page exists only for the Android build; the desktop has nothing to rate.
void UIWebview::OnRateUs() {}

// The addresses by interface language come from the shipped address tables.
void UIWebview::OnWebSite() {
    if (URLManager* urls = AppServices::Get().URL()) urls->Open("website");
}

void UIWebview::OnFAQ() {
    if (URLManager* urls = AppServices::Get().URL()) urls->Open("faq");
}

} // namespace Quorvel::UI

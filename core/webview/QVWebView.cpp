/*
 * Keeps one bridge object per run between the program and the native web view, and decides which
 * page script calls reach the program. Ins finds or creates the bridge, and Init asks the
 * installed factory for a view; without one, LoadUrl goes to the system browser. The view's
 * callbacks meet in curUrl_: loading and navigation set it, closing clears it, and OnJsCall runs a
 * registered action only while it names a local help page. Install the factory before the first
 * Ins, because Init runs there for a new bridge.
 */
#include "core/webview/QVWebView.h"

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <atomic>
#include <cctype>
#include <exception>
#include <string_view>

namespace Quorvel {
namespace {

Engine::Handle<QVWebView>& instance() {
    // A static inside the function is built on first use, so it does not depend on the
    // initialisation order of other source files.
    static Engine::Handle<QVWebView> ins;
    return ins;
}

QVWebView::PlatformFactory& platformFactory() {
    static QVWebView::PlatformFactory factory;
    return factory;
}

bool destroyPending(const Engine::SceneObject* object) {
    // The parents count too, because an object goes away together with the parent that is being
    // destroyed.
    for (const Engine::SceneObject* o = object; o; o = o->Parent())
        if (o->IsDestroyPending()) return true;
    return false;
}

// A bridge already in the scene that is not on its way out.
QVWebView* findInScene() {
    for (Engine::SceneObject* root : Engine::Scene::Roots())
        for (QVWebView* found : root->GetComponentsInChildren<QVWebView>(true))
            if (!destroyPending(found->Owner())) return found;
    return nullptr;
}

// "..", also when its dots are escaped ("%2e").
bool isParentSegment(std::string_view segment) {
    std::string plain;
    for (size_t i = 0; i < segment.size(); ++i) {
        // An escape needs two characters after the "%", so a cut-off "%2" stays as text. "%2E."
        // becomes ".." and matches; "..." does not.
        if (segment[i] == '%' && i + 2 < segment.size() && segment[i + 1] == '2' &&
            std::tolower(static_cast<unsigned char>(segment[i + 2])) == 'e') {
            plain += '.';
            i += 2;
        } else {
            plain += segment[i];
        }
    }
    return plain == "..";
}

std::string fullName(const Engine::SceneObject* object) { return object ? object->Path() : std::string(); }

} // namespace

// ---------------------------------------------------------------- event

int QVWebView::UrlEvent::Add(std::function<void(const std::string&)> fn) {
    // Ids start at 1 and are not given out again after Remove, so an old id cannot remove a newer
    // handler.
    handlers_.emplace_back(next_, std::move(fn));
    return next_++;
}

void QVWebView::UrlEvent::Remove(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void QVWebView::UrlEvent::Invoke(const std::string& url) const {
    // The copy fixes who is called in this round: if handler 1 removes handler 2, handler 2 still
    // gets this address, and a handler added now waits for the next one.
    auto handlers = handlers_; // a handler may subscribe or leave while this runs
    for (auto& [id, fn] : handlers) {
        try {
            if (fn) fn(url);
        } catch (const std::exception& e) {
            Engine::Log::Error("web view address handler failed for " + url + ": " + e.what());
        }
    }
}

// ---------------------------------------------------------------- instance

QVWebView::QVWebView() {
    static std::atomic<int> nextID{1};
    instanceID_ = nextID++;
}

QVWebView* QVWebView::Ins() {
    // The cached handle comes first, then the scene, then a new object. A bridge due for
    // destruction is passed over at both lookups, so the caller does not get one that is about to
    // vanish.
    if (QVWebView* ins = instance().Get(); ins && !destroyPending(ins->Owner())) return ins;
    if (QVWebView* found = findInScene()) {
        instance() = found;
        return found;
    }
    QVWebView* created = Engine::SceneObject::Create("QVWebView")->AddComponent<QVWebView>();
    // Set before Init, so a factory that calls Ins gets this bridge.
    instance() = created;
    created->Init();
    return created;
}

void QVWebView::DisposeIns() {
    if (QVWebView* ins = instance().Get()) {
        if (Engine::SceneObject* object = ins->Owner(); object && !object->IsDestroyPending())
            Engine::SceneObject::Destroy(object);
        // Closes the view now, without waiting for OnDestroy. When OnDestroy calls Dispose again,
        // it finds no view and returns.
        ins->Dispose();
    }
    instance() = nullptr;
}

void QVWebView::SetPlatformFactory(PlatformFactory factory) { platformFactory() = std::move(factory); }

void QVWebView::Init() {
    if (ulite_) return;
    // The view gets this name once. Renaming or moving the object later would leave the view
    // reporting to the old name.
    const std::string name = fullName(Owner());
    Engine::Log::Info("ULiteWebView所在位置：" + name + "QVWebView:Android");
    const PlatformFactory& factory = platformFactory();
    if (!factory) return;
    try {
        ulite_ = factory(name);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("cannot create the web view: ") + e.what());
        ulite_.reset();
    }
}

void QVWebView::OnDestroy() { Dispose(); } // the native view must not outlive its bridge

// ---------------------------------------------------------------- view calls

// A failing native call is logged; the caller carries on as if the view were absent.
template <typename Call>
void QVWebView::forward(const char* what, Call&& call) {
    if (!ulite_) return;
    try {
        call(*ulite_);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("web view ") + what + " failed: " + e.what());
    }
}

void QVWebView::Show(int top, int bottom, int left, int right) {
    forward("show", [&](AULite4Platform& v) { v.Show(top, bottom, left, right); });
}

void QVWebView::LoadUrl(const std::string& url) {
    if (!ulite_) {
        Engine::Platform::OpenURL(url);
        return;
    }
    // Set before the native call, because the view may call back while it loads and OnJsCall
    // judges by this address.
    curUrl_ = url;
    forward("load", [&](AULite4Platform& v) { v.LoadUrl(url); });
}

// kHelpPageRoot is kLocalRoot plus "/Html/", so pages loaded here from "/Html/" can pass
// IsLocalHelpPage.
void QVWebView::LoadLocal(const std::string& filePath) { LoadUrl(kLocalRoot + filePath); }

void QVWebView::Close() {
    // Cleared first, so script calls that arrive during or after closing are refused, even when
    // the native close fails.
    curUrl_.clear();
    forward("close", [](AULite4Platform& v) { v.Close(); });
}

void QVWebView::CallJS(const std::string& funName, const std::string& msg) {
    forward("script call", [&](AULite4Platform& v) { v.CallJS(funName, msg); });
}

void QVWebView::Dispose() {
    if (!ulite_) return;
    // Close reaches the view through ulite_, so it must come before the reset.
    Close();
    ulite_.reset();
}

// ---------------------------------------------------------------- page script

void QVWebView::RegistJsInterfaceAction(const std::string& interfaceName, JsAction action) {
    jsActionsDic_[interfaceName] = std::move(action);
}

// The action is ignored because two std::function objects cannot be compared with each other.
void QVWebView::UnregistJsInterfaceAction(const std::string& interfaceName, const JsAction&) {
    jsActionsDic_.erase(interfaceName);
}

bool QVWebView::IsLocalHelpPage(const std::string& url) {
    const std::string_view root = kHelpPageRoot;
    if (!url.starts_with(root)) return false;
    std::string_view path(url);
    // The query and fragment are cut first, since ".." there does not climb:
    // "English/a.html?x=../b" is accepted, "English/../../b.html" is not. The root ends in "/", so
    // a sibling folder such as "Html2" does not match.
    path = path.substr(0, path.find_first_of("?#")).substr(root.size());
    size_t begin = 0;
    while (begin <= path.size()) {
        // A backslash also separates, as URL parsers commonly read it as a slash in file
        // addresses.
        size_t end = path.find_first_of("/\\", begin);
        if (end == std::string_view::npos) end = path.size();
        if (isParentSegment(path.substr(begin, end - begin))) return false;
        begin = end + 1;
    }
    return true;
}

void QVWebView::OnLoadingUrl(const std::string& url) {
    Engine::Log::Info("loading url: " + url + "  对象ID：" + std::to_string(instanceID_));
    // Updated before the handlers run, so they see the new address in CurrentUrl, and script calls
    // are judged by the page navigated to.
    curUrl_ = url;
    onLoadingUrl.Invoke(url);
}

void QVWebView::OnJsCall(const std::string& msg) {
    Engine::Log::Info(msg);
    // App actions are for the app's own help pages; a page reached by navigation gets none.
    if (!IsLocalHelpPage(curUrl_)) {
        Engine::Log::Warning("refused a page script call from " + (curUrl_.empty() ? std::string("no page") : curUrl_) +
                             ": " + msg);
        return;
    }
    try {
        // Only the first "?" splits: "open?a?b" gives "open" and "a?b", "open?" gives an empty
        // argument, and "open" gives none.
        const size_t mark = msg.find('?');
        const std::string name = msg.substr(0, mark);
        std::optional<std::string> arg;
        if (mark != std::string::npos) arg = msg.substr(mark + 1);
        auto it = jsActionsDic_.find(name);
        if (it == jsActionsDic_.end()) return;
        JsAction action = it->second; // the action may unregister itself while it runs
        // Thrown so that an empty action ends in the same log line as a failing one, whereas an
        // unknown name is ignored silently.
        if (!action) throw std::bad_function_call();
        action(arg);
    } catch (...) {
        Engine::Log::Error("ULiteWebView：Wrong JS Msg [" + msg + "]");
    }
}

} // namespace Quorvel

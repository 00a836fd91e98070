#pragma once
// The single bridge to the native web view that shows the help pages. The rest of the program
// shows, fills and closes the view through it; the view reports back every address it is about
// to load and the page script's calls of named actions (OnLoadingUrl, OnJsCall), addressed to
// this component's scene object by its full name.
//
// Desktop builds have no native view: LoadUrl opens the address in the system browser and the
// other calls do nothing. A build with a native view installs a PlatformFactory.
#include "core/webview/AULite4Platform.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvel {

class QVWebView : public Engine::Behaviour {
public:
    // A page script action gets the text after the first "?" of the call, or none without one.
    using JsAction = std::function<void(const std::optional<std::string>& arg)>;
    // Makes the native view for the bridge object of that full name; null where there is none.
    using PlatformFactory = std::function<std::unique_ptr<AULite4Platform>(const std::string& fullName)>;

    // Handlers taking one address; any number may subscribe.
    class UrlEvent {
    public:
        int Add(std::function<void(const std::string&)> fn);
        void Remove(int id);
        void Invoke(const std::string& url) const;

    private:
        std::vector<std::pair<int, std::function<void(const std::string&)>>> handlers_;
        int next_ = 1;
    };

    // Local pages are addressed below this root; help pages below its "/Html/" folder.
    static constexpr const char* kLocalRoot = "file:///android_asset";
    static constexpr const char* kHelpPageRoot = "file:///android_asset/Html/";

    QVWebView();

    // The bridge of the run: the one in the scene, else a new initialised object "QVWebView".
    // The engine keeps one scene for the whole run, so the object lasts until DisposeIns.
    static QVWebView* Ins();
    // Destroys the bridge's object, closes and drops its view; the next Ins makes a new bridge.
    static void DisposeIns();
    // Null: no native view (desktop).
    static void SetPlatformFactory(PlatformFactory factory);

    // Creates the native view unless there is one.
    void Init();
    void Show(int top, int bottom, int left, int right);
    void LoadUrl(const std::string& url);
    // `filePath` starts with "/", e.g. "/Html/English/index.html".
    void LoadLocal(const std::string& filePath);
    void Close();
    void CallJS(const std::string& funName, const std::string& msg);
    // Closes the native view and drops it; the bridge itself stays.
    void Dispose();

    // Sets or replaces the action of that name.
    void RegistJsInterfaceAction(const std::string& interfaceName, JsAction action);
    // Removes the name whatever action it holds.
    void UnregistJsInterfaceAction(const std::string& interfaceName, const JsAction& action);

    // ---- callbacks of the native view ----
    void OnLoadingUrl(const std::string& url);
    // "name?argument" or "name". Runs only while the view shows a local help page.
    void OnJsCall(const std::string& msg);

    UrlEvent onLoadingUrl;

    bool HasPlatformView() const { return ulite_ != nullptr; }
    int InstanceID() const { return instanceID_; }
    // The address the view shows or is loading; "" while it is closed.
    const std::string& CurrentUrl() const { return curUrl_; }
    // A page of the help folder, not one that climbs out of it with "..".
    static bool IsLocalHelpPage(const std::string& url);

    void OnDestroy() override;

private:
    template <typename Call>
    void forward(const char* what, Call&& call);

    std::unique_ptr<AULite4Platform> ulite_;
    std::unordered_map<std::string, JsAction> jsActionsDic_;
    std::string curUrl_;
    int instanceID_;
};

} // namespace Quorvel

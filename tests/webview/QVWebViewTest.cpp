/*
 * Checks the web view bridge against a fake native view and a fake system browser, so that both
 * the calls going out and the script messages coming in can be observed. The fixture installs a
 * view factory and an address opener before each test, and the fake view writes the calls it
 * receives into a record shared with the test. A second fixture also registers two script actions
 * and loads a help page, since the bridge refuses script calls from other pages. The bridge, the
 * scene and both hooks are global state, so teardown has to reset them between tests.
 */
#include "core/webview/QVWebView.h"
#include "core/LogCapture.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Quorvel;

namespace {

// What the native views made for the bridge were asked to do.
struct ViewRecord {
    // Counts factory runs, which tells a reused bridge (still 1) from a freshly made one (2).
    int made = 0;
    std::string fullName;
    // One entry per completed call in order of arrival, with the arguments joined by spaces, such
    // as "Show 120 0 4 8".
    std::vector<std::string> calls;
    bool failShow = false;
};

// The bridge owns this object and may destroy it in the middle of a test. The record is therefore
// shared, so what was called can still be read afterwards.
class FakeView : public AULite4Platform {
public:
    explicit FakeView(std::shared_ptr<ViewRecord> record) : record_(std::move(record)) {}
    void Show(int top, int bottom, int left, int right) override {
        // Throwing before the push keeps a failed Show out of the recorded calls.
        if (record_->failShow) throw std::runtime_error("no window");
        record_->calls.push_back("Show " + std::to_string(top) + " " + std::to_string(bottom) + " " +
                                 std::to_string(left) + " " + std::to_string(right));
    }
    void LoadUrl(const std::string& url) override { record_->calls.push_back("LoadUrl " + url); }
    void Close() override { record_->calls.push_back("Close"); }
    void CallJS(const std::string& funName, const std::string& msg) override {
        record_->calls.push_back("CallJS " + funName + " " + msg);
    }

private:
    std::shared_ptr<ViewRecord> record_;
};

constexpr const char* kHelpPage = "file:///android_asset/Html/English/index.html";

struct WebView : ::testing::Test {
    // All views made during one test append to this same record, so calls to an old and a new view
    // appear in one sequence.
    std::shared_ptr<ViewRecord> view = std::make_shared<ViewRecord>();
    std::vector<std::string> opened; // addresses handed to the system browser

    void SetUp() override {
        // The factory holds its own copy of the shared pointer rather than the fixture, so the
        // record lives as long as the factory or a view needs it.
        QVWebView::SetPlatformFactory([rec = view](const std::string& fullName) -> std::unique_ptr<AULite4Platform> {
            ++rec->made;
            rec->fullName = fullName;
            return std::make_unique<FakeView>(rec);
        });
        // This lambda does capture the fixture, so it must be uninstalled before the fixture is
        // destroyed. Returning true reports the address as opened.
        Engine::Platform::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The bridge goes first, then whatever a test left in the scene, including objects still
        // waiting for the end of the frame. The hooks are cleared last, so none outlives the
        // fixture.
        QVWebView::DisposeIns();
        Engine::Scene::Clear();
        QVWebView::SetPlatformFactory(nullptr);
        Engine::Platform::SetURLOpener(nullptr);
    }

    // Counts top-level objects only: each comparison adds 0 or 1, and a bridge placed under a
    // parent is not counted.
    static int RootsNamed(const std::string& name) {
        int n = 0;
        for (Engine::SceneObject* root : Engine::Scene::Roots()) n += root->Name() == name;
        return n;
    }
};

// Runs every action call of the page into `calls` as "name:arg" ("name:<null>" without one).
struct JsCalls : WebView {
    std::vector<std::string> calls;
    QVWebView* web = nullptr;

    void SetUp() override {
        // The base hooks must be in place before Ins() below, because creating the bridge already
        // runs the view factory.
        WebView::SetUp();
        web = QVWebView::Ins();
        // `name` is copied into the action as a pointer to a string literal, so it stays valid
        // after the loop ends.
        for (const char* name : {"play", "stop"})
            web->RegistJsInterfaceAction(name, [this, name](const std::optional<std::string>& arg) {
                calls.push_back(std::string(name) + ":" + (arg ? *arg : "<null>"));
            });
        // Without a help page as the current address, OnJsCall would refuse the messages and no
        // action would run.
        web->LoadUrl(kHelpPage);
    }
};

} // namespace

TEST_F(WebView, InsCreatesOneInitialisedBridgeObject) {
    // The capture has to start before Ins(), since the line checked below is logged while the
    // bridge is being set up.
    LogCapture log;
    QVWebView* web = QVWebView::Ins();
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(QVWebView::Ins(), web);
    ASSERT_NE(web->Owner(), nullptr);
    EXPECT_EQ(web->Owner()->Name(), "QVWebView");
    EXPECT_EQ(web->Owner()->Parent(), nullptr);
    EXPECT_EQ(RootsNamed("QVWebView"), 1);

    EXPECT_TRUE(web->HasPlatformView());
    EXPECT_EQ(view->made, 1);
    EXPECT_EQ(view->fullName, "QVWebView");
    EXPECT_TRUE(log.Contains("ULiteWebView所在位置：QVWebViewQVWebView:Android"));

    web->Init(); // a view exists: nothing happens
    EXPECT_EQ(view->made, 1);
}

TEST_F(WebView, InsTakesTheBridgeFoundInTheSceneWithoutInitialisingIt) {
    Engine::SceneObject* canvas = Engine::SceneObject::Create("Canvas");
    Engine::SceneObject* help = Engine::SceneObject::Create("Help", canvas);
    // Adding the component does not create a native view; that takes Init, which Ins() runs only
    // on a bridge it creates itself.
    QVWebView* placed = help->AddComponent<QVWebView>();

    EXPECT_EQ(QVWebView::Ins(), placed);
    EXPECT_EQ(view->made, 0);
    // No root of that name means Ins() did not add a second bridge beside the placed one.
    EXPECT_EQ(RootsNamed("QVWebView"), 0);

    placed->Init(); // the native view is told the full name, outermost first
    EXPECT_EQ(view->fullName, "Canvas/Help");
}

TEST_F(WebView, ViewCallsAreForwardedInOrder) {
    QVWebView* web = QVWebView::Ins();
    // The bottom, left and right values differ from each other and from top, so swapped arguments
    // would change the recorded text.
    web->Show(120, 0, 4, 8);
    web->LoadUrl("https://example.com/guide");
    web->CallJS("setTheme", "dark");
    web->LoadLocal("/Html/English/index.html");
    web->Close();
    EXPECT_EQ(view->calls,
              (std::vector<std::string>{"Show 120 0 4 8", "LoadUrl https://example.com/guide", "CallJS setTheme dark",
                                        std::string("LoadUrl ") + kHelpPage, "Close"}));
    // While a native view exists, addresses go to it and not to the system browser.
    EXPECT_TRUE(opened.empty());
}

TEST_F(WebView, CurrentAddressFollowsLoadsAndClosing) {
    QVWebView* web = QVWebView::Ins();
    EXPECT_EQ(web->CurrentUrl(), "");
    web->LoadLocal("/Html/English/index.html");
    EXPECT_EQ(web->CurrentUrl(), kHelpPage);
    // An address reported through OnLoadingUrl replaces the one set by the load, so the current
    // address follows navigation inside the page.
    web->OnLoadingUrl("https://example.com/");
    EXPECT_EQ(web->CurrentUrl(), "https://example.com/");
    web->Close();
    EXPECT_EQ(web->CurrentUrl(), "");
}

TEST_F(WebView, DisposeDropsTheViewButKeepsTheBridge) {
    QVWebView* web = QVWebView::Ins();
    web->Dispose();
    EXPECT_EQ(view->calls, std::vector<std::string>{"Close"});
    EXPECT_FALSE(web->HasPlatformView());

    // With the view gone these calls must neither throw nor add entries; in particular the second
    // Dispose must not record another "Close".
    web->Show(10, 0, 0, 0);
    web->Close();
    web->CallJS("f", "m");
    web->Dispose();
    EXPECT_EQ(view->calls, std::vector<std::string>{"Close"}) << "nothing reaches a dropped view";
    EXPECT_EQ(QVWebView::Ins(), web);

    // Loading still works without a view: the full address is handed to the browser instead.
    web->LoadLocal("/Html/English/index.html");
    EXPECT_EQ(opened, std::vector<std::string>{kHelpPage});
}

TEST_F(WebView, DisposeInsLetsTheNextInsMakeAFreshBridge) {
    QVWebView* first = QVWebView::Ins();
    // The ID is kept as a number because `first` is gone after EndOfFrame() and can no longer be
    // asked.
    const int firstID = first->InstanceID();
    QVWebView::DisposeIns();
    EXPECT_EQ(view->calls, std::vector<std::string>{"Close"});
    // Reading `first` is still possible here, since its object is only removed at the end of the
    // frame.
    EXPECT_FALSE(first->HasPlatformView());

    // Same frame: the old object is still waiting for its end, yet it is not taken again.
    QVWebView* second = QVWebView::Ins();
    EXPECT_NE(second->InstanceID(), firstID);
    EXPECT_TRUE(second->HasPlatformView());
    EXPECT_EQ(view->made, 2);

    // Now the disposed object really goes, which must leave the second bridge in place and must
    // not close the first view again.
    Engine::Scene::EndOfFrame();
    EXPECT_EQ(RootsNamed("QVWebView"), 1);
    EXPECT_EQ(QVWebView::Ins(), second);
    EXPECT_EQ(view->calls, std::vector<std::string>{"Close"}) << "the old view is closed once";

    QVWebView::DisposeIns();
    QVWebView::DisposeIns(); // nothing left to dispose
    Engine::Scene::EndOfFrame();
    EXPECT_EQ(RootsNamed("QVWebView"), 0);
}

TEST_F(WebView, BridgeDestroyedWithTheSceneClosesItsView) {
    QVWebView::Ins();
    // The bridge is destroyed without DisposeIns, so Ins() must notice that its object is gone and
    // build a new one rather than return the old pointer.
    Engine::Scene::Clear();
    EXPECT_EQ(view->calls, std::vector<std::string>{"Close"});
    QVWebView* next = QVWebView::Ins();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(view->made, 2);
}

TEST_F(WebView, DesktopHasNoViewAndOpensAddressesInTheBrowser) {
    // The factory has to be removed before the first Ins(), which is when the view would be made.
    QVWebView::SetPlatformFactory(nullptr);
    LogCapture log;
    QVWebView* web = QVWebView::Ins();
    EXPECT_FALSE(web->HasPlatformView());
    EXPECT_TRUE(log.Contains("ULiteWebView所在位置：QVWebViewQVWebView:Android"));

    web->Show(120, 0, 0, 0);
    web->CallJS("f", "m");
    web->Close();
    web->LoadLocal("/Html/Chinese/faq.html");
    web->LoadUrl("https://example.com/guide");
    EXPECT_EQ(opened,
              (std::vector<std::string>{"file:///android_asset/Html/Chinese/faq.html", "https://example.com/guide"}));
    EXPECT_EQ(web->CurrentUrl(), "") << "the browser's page is not the view's";
}

TEST_F(WebView, DesktopLoadUrlGoesThroughTheSafeOpener) {
    QVWebView::SetPlatformFactory(nullptr);
    // The leading dashes make this look like a command-line option rather than an address, and it
    // has to be stopped before the opener.
    QVWebView::Ins()->LoadUrl("--help");
    EXPECT_TRUE(opened.empty()) << "text without a scheme never reaches the opener";
}

TEST_F(WebView, FailingNativeCallIsLogged) {
    view->failShow = true;
    LogCapture log;
    QVWebView* web = QVWebView::Ins();
    EXPECT_NO_THROW(web->Show(1, 2, 3, 4));
    EXPECT_TRUE(log.Contains("web view show failed: no window"));
    // The bridge keeps its view after the failed Show, so Close still reaches it and is the only
    // recorded call.
    web->Close();
    EXPECT_EQ(view->calls, std::vector<std::string>{"Close"});
}

TEST_F(WebView, LoadingUrlIsLoggedAndRaisedToEverySubscriber) {
    QVWebView* web = QVWebView::Ins();
    std::vector<std::string> a, b;
    int idA = web->onLoadingUrl.Add([&](const std::string& url) { a.push_back(url); });
    // The throwing handler sits between the two recording ones, so `b` is filled only if the event
    // carries on past the exception.
    web->onLoadingUrl.Add([&](const std::string&) { throw std::runtime_error("bad handler"); });
    web->onLoadingUrl.Add([&](const std::string& url) { b.push_back(url); });

    LogCapture log;
    web->OnLoadingUrl("jump?index");
    EXPECT_TRUE(log.Contains("loading url: jump?index  对象ID：" + std::to_string(web->InstanceID())));
    EXPECT_TRUE(log.Contains("bad handler")) << "a failing handler is logged and the others still run";
    EXPECT_EQ(a, std::vector<std::string>{"jump?index"});
    EXPECT_EQ(b, std::vector<std::string>{"jump?index"});

    // Removing by ID affects that one handler: `a` stays at one entry while `b` receives the
    // second address.
    web->onLoadingUrl.Remove(idA);
    web->OnLoadingUrl("open?faq");
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b, (std::vector<std::string>{"jump?index", "open?faq"}));
}

TEST_F(WebView, SubscriberMayLeaveWhileTheEventRuns) {
    QVWebView* web = QVWebView::Ins();
    int calls = 0;
    int id = 0;
    // `id` is captured by reference because Add returns it only after the lambda has been built;
    // the handler reads it later, when the event runs.
    id = web->onLoadingUrl.Add([&](const std::string&) {
        ++calls;
        web->onLoadingUrl.Remove(id);
    });
    web->OnLoadingUrl(kHelpPage);
    // The handler removed itself during the first event, so this one finds no subscriber and the
    // count stays at 1.
    web->OnLoadingUrl(kHelpPage);
    EXPECT_EQ(calls, 1);
}

TEST_F(JsCalls, MessagesSplitAtTheFirstQuestionMark) {
    struct Case {
        const char* msg;
        std::vector<std::string> runs;
    };
    // Names are matched exactly as cut: "play ?intro" yields "play " with its trailing space and
    // "?intro" yields an empty name, so neither finds an action.
    const Case cases[] = {
        {"play?intro", {"play:intro"}},
        {"play?a?b", {"play:a?b"}}, // everything after the first "?"
        {"play", {"play:<null>"}},  // no "?": no argument at all
        {"play?", {"play:"}},       // an empty argument is still one
        {"stop?x=1&y=2", {"stop:x=1&y=2"}},
        {"Play?intro", {}}, // names are case-sensitive
        {"unknown?intro", {}},
        {"?intro", {}},
        {"", {}},
        {"play ?intro", {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        // A fresh capture for each case keeps one message's log lines from counting against the
        // next.
        LogCapture log;
        web->OnJsCall(c.msg);
        EXPECT_EQ(calls, c.runs) << c.msg;
        EXPECT_TRUE(log.Errors().empty()) << c.msg << ": unknown names are ignored silently";
        EXPECT_TRUE(log.Of(Engine::LogType::Warning).empty()) << c.msg;
    }
}

TEST_F(JsCalls, EveryMessageIsLogged) {
    LogCapture log;
    web->OnJsCall("play?intro");
    // Comparing the whole list shows that the message is logged once and as received, before it is
    // split into name and argument.
    EXPECT_EQ(log.Of(Engine::LogType::Log), std::vector<std::string>{"play?intro"});
}

TEST_F(JsCalls, RegisteringReplacesAndUnregisteringRemovesByName) {
    // The fixture already registered "play". The single "replaced:1" below shows that the old
    // action is dropped, not run alongside the new one.
    web->RegistJsInterfaceAction("play", [this](const std::optional<std::string>& arg) {
        calls.push_back("replaced:" + arg.value_or("<null>"));
    });
    web->OnJsCall("play?1");
    EXPECT_EQ(calls, std::vector<std::string>{"replaced:1"});

    // The action passed along is not compared: the name goes whatever it holds.
    web->UnregistJsInterfaceAction("play", [](const std::optional<std::string>&) {});
    // Removing a name that was never registered, even with a null action, has no effect; "stop"
    // still runs afterwards.
    web->UnregistJsInterfaceAction("never-registered", nullptr);
    web->OnJsCall("play?2");
    web->OnJsCall("stop?3");
    EXPECT_EQ(calls, (std::vector<std::string>{"replaced:1", "stop:3"}));
}

TEST_F(JsCalls, FailingActionIsReportedWithTheMessage) {
    web->RegistJsInterfaceAction("boom", [](const std::optional<std::string>&) { throw std::runtime_error("x"); });
    // A null action can be registered without an exception; the error appears when a message calls
    // it.
    web->RegistJsInterfaceAction("empty", nullptr);
    LogCapture log;
    EXPECT_NO_THROW(web->OnJsCall("boom?1?2"));
    EXPECT_NO_THROW(web->OnJsCall("empty"));
    // The error quotes the whole message, "boom?1?2", not just the action's name, and one failure
    // does not keep the next message from being handled.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"ULiteWebView：Wrong JS Msg [boom?1?2]",
                                                      "ULiteWebView：Wrong JS Msg [empty]"}));
}

TEST_F(JsCalls, ActionMayUnregisterItselfWhileRunning) {
    std::string seen;
    // The action erases its own entry while it runs, so the bridge must keep the callable alive
    // until it returns. Otherwise the write through `seen` would use destroyed captures.
    web->RegistJsInterfaceAction("once", [this, &seen](const std::optional<std::string>& arg) {
        web->UnregistJsInterfaceAction("once", nullptr);
        seen = arg.value_or("<null>"); // its own captures are still alive
    });
    web->OnJsCall("once?first");
    // The entry is gone by now, so this message is ignored and `seen` keeps "first".
    web->OnJsCall("once?second");
    EXPECT_EQ(seen, "first");
}

TEST_F(JsCalls, OnlyLocalHelpPagesMayCallActions) {
    // The fixture loaded a help page, but permission follows the current address, so moving to a
    // web page withdraws it.
    web->OnLoadingUrl("https://example.com/page.html");
    LogCapture log;
    web->OnJsCall("play?1");
    EXPECT_TRUE(calls.empty());
    // Fatal on purpose: the next check indexes element 0, which must exist.
    ASSERT_EQ(log.Of(Engine::LogType::Warning).size(), 1u);
    EXPECT_EQ(log.Of(Engine::LogType::Warning)[0],
              "refused a page script call from https://example.com/page.html: play?1");

    // Returning to a help page restores permission, and the "#top" fragment does not get in the
    // way.
    web->OnLoadingUrl("file:///android_asset/Html/English/faq.html#top");
    web->OnJsCall("play?2");
    EXPECT_EQ(calls, std::vector<std::string>{"play:2"});

    // Closing empties the current address, which is why the refusal below says "no page".
    web->Close();
    web->OnJsCall("play?3");
    EXPECT_EQ(calls, std::vector<std::string>{"play:2"}) << "a closed view shows no page";
    EXPECT_TRUE(log.Contains("refused a page script call from no page: play?3"));
}

TEST(WebViewHelpPages, WhichAddressesAreLocalHelpPages) {
    struct Case {
        const char* url;
        bool local;
    };
    // A ".." path segment is refused wherever it stands, with slashes or backslashes and with its
    // dots written as %2e in either case. The path is not resolved first: "Html/English/.." would
    // still lie inside Html, yet it is refused. Dots inside a longer name, as in "a..b.html", are
    // allowed, and the scheme must be in lower case.
    const Case cases[] = {
        {"file:///android_asset/Html/English/index.html", true},
        {"file:///android_asset/Html/Chinese/faq.html?jump=..#a", true}, // query and fragment are not the path
        {"file:///android_asset/Html/", true},
        {"file:///android_asset/Html/a..b.html", true},
        {"file:///android_asset/Html/../secret.html", false},
        {"file:///android_asset/Html/English/../../x.html", false},
        {"file:///android_asset/Html/English/..", false},
        {"file:///android_asset/Html/%2e%2E/x.html", false},
        {"file:///android_asset/Html/.%2e/x.html", false},
        {"file:///android_asset/Html\\..\\x.html", false},
        {"file:///android_asset/Html/English\\..\\..\\x.html", false},
        {"file:///android_asset/Other/index.html", false},
        {"file:///android_asset/Htmlx/index.html", false},
        {"file:///sdcard/Html/index.html", false},
        {"https://example.com/Html/index.html", false},
        {"FILE:///android_asset/Html/index.html", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(QVWebView::IsLocalHelpPage(c.url), c.local) << c.url;
}

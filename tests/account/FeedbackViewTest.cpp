// The second layer's feedback view against a report server of the test's own on 127.0.0.1: the
// first opening behind the busy indicator, the report's summary and logs (only with the user's
// consent), a second send while one is under way, the answers, the two language documents and the
// links, and the submit button's colour.
#include "engine/ui/EventSystem.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "core/report/UserReportClient.h"
#include "editor/EditorFixture.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PngFile.h"
#include "media/QVUI.h"
#include "support/NoShippedSamples.h"
#include "support/ReportServer.h"
#include "support/ScratchDataFolder.h"
#include "ui/UiShots.h"
#include "ui/account/AccountScreens.h"
#include "ui/account/ui2/FeedbackView.h"
#include "ui/account/ui2/UIManager.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace QvTest {
namespace {

using namespace Quorvel;
using namespace Quorvel::UI2;
using nlohmann::json;
namespace fs = std::filesystem;

// Fixture with a report server of its own, a URL opener that only records, and a locale chosen by
// `chinese`. Tests drive the view through OpenView, Click and Submit, then read what reached the
// server and `opened`.
class FeedbackViewTest : public EditorTestBase {
protected:
    void SetUp() override {
        const char* lang = std::getenv("LC_ALL");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned. An
        // unset variable is kept as an empty string, which tells TearDown to unset it again.
        savedLang_ = lang ? lang : "";
        // Set before the base SetUp, so the locale is in place when the editor starts; `chinese`
        // must have its value by now.
        setenv("LC_ALL", chinese ? "zh_CN.UTF-8" : "en_US.UTF-8", 1);
        EditorTestBase::SetUp();
        StartWithoutShippedSamples(); // the newest projects are the ones the tests write
        ASSERT_NE(Open(), nullptr);
        UserReportClient::SetServiceURL(server.Url());
        // This ID is part of the paths under which the tests look up reports and pings on the
        // server.
        UserReportClient::SetProjectID("qv-desktop");
        Engine::Prefs::SetString("support_email", "help@quorvel.example");
        // Records the link and reports success, so no browser or mail program starts.
        Engine::Platform::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        InstallSecondLayer();
        manager = UIManager::Instance();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->Feedback, nullptr);
    }
    void TearDown() override {
        // The opener captured `this`, so it is taken away before the fixture is destroyed.
        Engine::Platform::SetURLOpener(nullptr);
        EditorTestBase::TearDown();
        if (savedLang_.empty()) unsetenv("LC_ALL");
        else setenv("LC_ALL", savedLang_.c_str(), 1);
    }
    FeedbackView* View() { return manager->Feedback; }
    // Opens the view and waits for its first build.
    FeedbackView* OpenView() {
        UI::OpenFeedbackView();
        // Two frames beyond the delay, so the view is built and shown on return.
        ui->Step(FeedbackView::FirstOpenDelayFrames + 2);
        return View();
    }
    void Click(const std::string& element) {
        // A failed ASSERT here leaves only Click, not the calling test: the tap is skipped and the
        // test goes on with a failure recorded.
        ASSERT_NE(View()->Doc()->Q(element), nullptr) << element;
        ui->Tap(View()->Doc()->Q(element));
        ui->Step(2);
    }
    static void WriteProject(const std::string& guid, const std::string& log, int age) {
        const fs::path dir = fs::path(Env::ProjectBaseDir()) / guid;
        fs::create_directories(dir);
        std::ofstream(dir / "p.qv") << "{}";
        std::ofstream(dir / "applog.txt") << log;
        // The time is set after writing, since a write would renew it; each temporary stream is
        // closed at the end of its statement. Ages 300 and 100 put the second project 200 seconds
        // later than the first, whatever the speed of the test.
        fs::last_write_time(dir / "p.qv", fs::file_time_type::clock::now() - std::chrono::seconds(age));
    }
    size_t Reports() const { return server.Hits("/projects/qv-desktop/reports").size(); }
    // Taps submit and waits until the view has its answer.
    json Submit() {
        // Counted before the click, so reports from earlier in the same test do not matter.
        const size_t before = Reports();
        Click("Submit");
        // The answer comes over a socket, so the limit is wall-clock time, not frames. Each round
        // steps the interface so that the view can take up the answer.
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             View()->Reporting() && std::chrono::steady_clock::now() < until;) {
            ui->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(View()->Reporting());
        auto hits = server.Hits("/projects/qv-desktop/reports");
        // Anything but exactly one new report yields a null value, which callers check before they
        // index into it.
        if (hits.size() != before + 1) return json();
        return json::parse(hits.back().body);
    }
    std::string DialogTitle() {
        auto* l = manager->Dialog->Document()->Q("Title")->GetComponent<Engine::UI::Label>();
        return l ? l->Text() : "";
    }

    bool chinese = false;
    ReportServer server;
    // Links in the order they were opened.
    std::vector<std::string> opened;
    UIManager* manager = nullptr;

private:
    std::string savedLang_;
};

TEST_F(FeedbackViewTest, TheFirstOpeningWaitsBehindTheBusyIndicatorLaterOnesShowAtOnce) {
    UI::OpenFeedbackView();
    // Two frames are meant to fall within the delay, so the indicator is up and the view is not.
    // The further steps below bring the total to the same count OpenView uses.
    ui->Step(2);
    EXPECT_TRUE(manager->Loading->Shown());
    EXPECT_FALSE(View()->Shown()) << "built some frames later";
    ui->Step(FeedbackView::FirstOpenDelayFrames);
    EXPECT_TRUE(View()->Shown());
    EXPECT_FALSE(manager->Loading->Shown());
    ASSERT_NE(View()->Doc(), nullptr);
    // The ping goes once, from its own thread.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         server.Hits("/projects/qv-desktop/ping").empty() && std::chrono::steady_clock::now() < until;) {
        ui->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server.Hits("/projects/qv-desktop/ping").size(), 1u);

    // A screenshot taken, the view closed by its header, then opened again: at once, without it.
    const fs::path shot = ScratchFile("feedback2/shot.png");
    // Four bytes for each of 64 by 32 pixels, 8192 in all, every one at 255.
    std::vector<unsigned char> red(64 * 32 * 4, 255);
    ASSERT_TRUE(Engine::UI::WritePngFile(shot.string(), 64, 32, red));
    ASSERT_TRUE(View()->SetScreenshot(shot.string()));
    EXPECT_TRUE(View()->Doc()->Q("SC_Image")->ActiveSelf());
    EXPECT_TRUE(View()->Doc()->Q("SC_Close")->ActiveSelf());
    EXPECT_FALSE(View()->Doc()->Q("SC_Pick")->ActiveSelf());
    EXPECT_TRUE(ui->SavePng(ShotPath("feedback-view.png")));
    Click("Header");
    EXPECT_FALSE(View()->Shown());
    UI::OpenFeedbackView();
    // Checked with no frame stepped since the opening, which is what shows that there is no delay
    // this time.
    EXPECT_TRUE(View()->Shown()) << "no second wait";
    EXPECT_FALSE(View()->HasScreenshot());
    EXPECT_FALSE(View()->Doc()->Q("SC_Image")->ActiveSelf());
    EXPECT_TRUE(View()->Doc()->Q("SC_Pick")->ActiveSelf());
    // Gives the second opening some frames in which a further ping would be sent, if it sent one.
    ui->Step(4);
    EXPECT_EQ(server.Hits("/projects/qv-desktop/ping").size(), 1u);
}

TEST_F(FeedbackViewTest, AReportCarriesTheVersionAndTheLogsOnlyWithConsent) {
    // Ages are in seconds, so p-new is the latest and p-old the earliest; the attachment checks
    // below depend on this order.
    WriteProject("p-old", "oldest log", 300);
    WriteProject("p-mid", "second log", 200);
    WriteProject("p-new", "newest log", 100);
    OpenView();
    EXPECT_FALSE(View()->UploadLog()) << "off until the user turns it on";
    // Uses Click rather than Submit, which waits for a report and is meant for taps that send one.
    Click("Submit");
    EXPECT_EQ(Reports(), 0u) << "nothing goes without a description";

    View()->SetDescription("Export stops");
    json report = Submit();
    ASSERT_FALSE(report.is_null());
    // The version stands in brackets directly before the description: one printed as 1.2.3 would
    // give "[1.2.3]Export stops".
    EXPECT_EQ(report["summary"], "[" + Env::AppVersion.ToString() + "]Export stops");
    EXPECT_TRUE(report["attachments"].empty()) << "no logs without consent";
    ASSERT_EQ(report["fields"].size(), 2u);
    EXPECT_EQ(report["fields"][1]["value"], "Export stops");
    EXPECT_EQ(report["dimensions"][0]["name"], "Platform.Version");
    EXPECT_EQ(report["dimensions"][1]["name"], "Quorvel");
    // Success: the thank-you dialog, and the view is gone.
    EXPECT_EQ(DialogTitle(), Extension::LocString("_user_report_success_title"));
    EXPECT_FALSE(View()->Shown());
    EXPECT_FALSE(manager->Loading->Shown());

    // With the switch on (and kept), the two newest projects' logs go along.
    manager->Dialog->Close();
    OpenView();
    View()->SetUploadLog(true);
    View()->SetDescription("Crash");
    report = Submit();
    ASSERT_FALSE(report.is_null());
    // Three projects have logs but two are attached, newest first; p-old is left out.
    ASSERT_EQ(report["attachments"].size(), 2u);
    EXPECT_EQ(report["attachments"][0]["dataBase64"], UserReport::Base64("newest log"));
    EXPECT_EQ(report["attachments"][1]["dataBase64"], UserReport::Base64("second log"));
    OpenView();
    EXPECT_TRUE(View()->UploadLog()) << "the choice is kept";
}

// The switch turns on and off wherever it is clicked: its box as well as its label.
TEST_F(FeedbackViewTest, TheLogSwitchTogglesFromItsBoxAndItsLabel) {
    OpenView();
    ASSERT_FALSE(View()->UploadLog());
    Engine::SceneObject* uploadLog = View()->Doc()->Q("UploadLog");
    ASSERT_NE(uploadLog, nullptr);
    // The two taps cover both directions: the box turns the switch on, then the label turns it
    // off. If one tap toggled it twice, the value would be unchanged and the check would fail.
    for (const char* part : {"Background", "Label"}) {
        SCOPED_TRACE(part);
        Engine::SceneObject* o = uploadLog->FindChild(part);
        ASSERT_NE(o, nullptr);
        const bool before = View()->UploadLog();
        ui->Tap(o);
        ui->Step(2);
        EXPECT_NE(View()->UploadLog(), before);
        // The stored number counts as on when it is not zero; with nothing stored, the default 0
        // means off.
        EXPECT_EQ(Engine::Prefs::GetInt("UploadLog", 0) != 0, View()->UploadLog()) << "the choice is kept";
    }
}

TEST_F(FeedbackViewTest, AFailedReportKeepsTheViewAndASecondTapWhileSendingDoesNothing) {
    server.SetStatus(500);
    OpenView();
    View()->SetDescription("It broke");
    // Sent while the description is still being edited, as a click on Send leaves it.
    Engine::UI::EventSystem::Current()->SetSelected(View()->Doc()->Q("TextField"));
    // Called directly instead of through Submit, so that the second call can follow with no frame
    // in between. Reporting must already be true when the first call returns.
    View()->OnSubmit();
    ASSERT_TRUE(View()->Reporting());
    View()->OnSubmit(); // under way: ignored
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         View()->Reporting() && std::chrono::steady_clock::now() < until;) {
        ui->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The server counts a request even when it answers 500, so a second send would show up here.
    EXPECT_EQ(Reports(), 1u) << "one report for two taps";
    EXPECT_EQ(DialogTitle(), Extension::LocString("_user_report_error_title"));
    EXPECT_TRUE(View()->Shown()) << "the text stays to send again";
    EXPECT_EQ(View()->Description(), "It broke");
    EXPECT_FALSE(manager->Loading->Shown());

    // Escape closes the message first; the view and its text stay.
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_FALSE(manager->Dialog->Shown());
    EXPECT_TRUE(View()->Shown());
    EXPECT_EQ(View()->Description(), "It broke");

    // Sent again, now that the service answers.
    server.SetStatus(200);
    // No description is set again: since an empty one sends nothing, a report arriving here shows
    // that the kept text was used.
    EXPECT_FALSE(Submit().is_null());
    EXPECT_FALSE(View()->Shown());
}

TEST_F(FeedbackViewTest, EscapeClosesTheViewAsItsHeaderDoes) {
    OpenView();
    ASSERT_TRUE(View()->Shown());
    ui->Key(Engine::Key::Escape);
    ui->Step(2);
    EXPECT_FALSE(View()->Shown());
    // With the view already closed, a further Escape must neither fail nor bring it back.
    ui->Key(Engine::Key::Escape); // nothing more to close
    EXPECT_FALSE(View()->Shown());
}

TEST_F(FeedbackViewTest, TheSubmitButtonIsGreyUntilThereIsADescription) {
    OpenView();
    auto* submit = View()->Doc()->Q("Submit")->GetComponent<Engine::UI::Image>();
    EXPECT_EQ(submit->color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    View()->SetDescription("x");
    // The colour is read after a frame, once the view has had a chance to react to the new
    // description.
    ui->Step();
    // Compared exactly, not within a tolerance, so the view must arrive at the same float values,
    // about 0.659 for green and 0.384 for blue.
    EXPECT_EQ(submit->color, glm::vec4(0.0f, 168 / 255.0f, 98 / 255.0f, 1.0f));
}

TEST_F(FeedbackViewTest, TheEnglishDocumentHasNoQQOrChangeLogAndItsLinksOpen) {
    OpenView();
    EXPECT_EQ(View()->Doc()->Q("QQ"), nullptr);
    EXPECT_EQ(View()->Doc()->Q("ChangeLog"), nullptr);
    View()->SetDescription("a&b");
    Click("Mail");
    Click("FAQ");
    ASSERT_EQ(opened.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // subject's wording open.
    EXPECT_EQ(opened[0].rfind("mailto:help@quorvel.example?subject=", 0), 0u) << opened[0];
    // The body starts with an encoded line break, %0D%0A. The ampersand of "a&b" must become %26,
    // or it would end the body parameter after "a".
    EXPECT_NE(opened[0].find("&body=%0D%0Aa%26b"), std::string::npos) << opened[0];
    EXPECT_EQ(opened[1], "https://www.quorvel.com/en/faq/");
    View()->Close(); // no QQ or change-log handler to take away
    EXPECT_FALSE(View()->Shown());
}

// Runs the same fixture under a Chinese locale.
class ChineseFeedbackViewTest : public FeedbackViewTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which reads it to choose LC_ALL; set afterwards it
        // would change nothing.
        chinese = true;
        FeedbackViewTest::SetUp();
    }
};

TEST_F(ChineseFeedbackViewTest, TheChineseDocumentAddsQQAndTheChangeLog) {
    Engine::Prefs::SetString("qq_chat_link", "https://qq.example/chat?uin={0}");
    OpenView();
    ASSERT_NE(View()->Doc()->Q("QQ"), nullptr);
    Click("ChangeLog");
    // One tap must open exactly one link; the same count is checked again after the view is
    // closed.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.quorvel.com/cn/changelog/");
    EXPECT_TRUE(ui->SavePng(ShotPath("feedback-view-cn.png")));
    Click("Header");
    EXPECT_FALSE(View()->Shown());
    // Closed, its handlers are gone: a click reaches nothing.
    View()->Doc()->Click("ChangeLog");
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace
} // namespace QvTest

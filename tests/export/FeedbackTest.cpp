// The feedback page against a report server of the test's own on 127.0.0.1: the report's
// summary, screenshot, the two newest projects' logs (only with the user's consent), dimensions
// and fields; the ping; the failure dialog's fall-back to e-mail with an escaped body; and the
// address rules of the client.
#include "ExportFixture.h"

#include "core/report/FeedbackReport.h"
#include "core/report/UserReportClient.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PngFile.h"
#include "engine/ui/Toggle.h"
#include "ui/export/UIFeedback.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIOverlay.h"
#include "support/ReportServer.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace QvTest {
namespace fs = std::filesystem;
using nlohmann::json;
using Quorvel::FeedbackReport;
using Quorvel::UserReportClient;
using Quorvel::UI::UIFeedback;

// Each test gets its own server and its own list of opened links. The client's address and project
// id are static and one test leaves them changed, so SetUp writes them again every time.
class Feedback : public ExportTestBase {
protected:
    void SetUp() override {
        ExportTestBase::SetUp();
        ASSERT_NE(Open(), nullptr);
        UserReportClient::SetServiceURL(server.Url());
        UserReportClient::SetProjectID("qv-desktop");
        Engine::Prefs::SetString("support_email", "help@quorvel.example");
        // Links are recorded here instead of being opened, and true tells the caller that the
        // opening worked. The lambda holds this fixture's address, which is why TearDown has to
        // take it out again.
        Engine::Platform::SetURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        Engine::Platform::SetURLOpener(nullptr);
        ExportTestBase::TearDown();
    }
    // A saved project under the projects folder with a log, written `age` seconds ago.
    static void WriteProject(const std::string& guid, const std::string& log, int age) {
        const fs::path dir = fs::path(Quorvel::Env::ProjectBaseDir()) / guid;
        fs::create_directories(dir);
        std::ofstream(dir / "p.qv") << "{}";
        // An empty log writes no file at all, which stands for a project that has none.
        if (!log.empty()) std::ofstream(dir / "applog.txt") << log;
        // Stamped last, since the write above sets the time to now. In these tests the age ranks
        // the projects, so 100 is newer than 300 whatever the order of the calls.
        fs::last_write_time(dir / "p.qv", fs::file_time_type::clock::now() - std::chrono::seconds(age));
    }
    UIFeedback* Page(const std::string& description, const std::string& contact, bool uploadLog) {
        UIFeedback* page = UIFeedback::Open();
        page->DescriptionInput->SetText(description);
        page->ContactInput->SetText(contact);
        // A tap flips the switch, and its state is kept in the preferences, so it is tapped only
        // when it differs from the wanted one.
        if (page->UploadLog->IsOn() != uploadLog) ui->Tap(page->UploadLog->Owner());
        ui->Step(2);
        return page;
    }
    // Submits and waits for the report's answer dialog.
    json Submit(UIFeedback* page) {
        const size_t before = server.Hits("/projects/qv-desktop/reports").size();
        ui->Tap(page->SubmitButton->Owner());
        // The dialog alone is not enough: the page must also have finished reporting before a test
        // looks at it. EXPECT is used because ASSERT cannot return from a function that has a
        // result.
        EXPECT_TRUE(StepUntil([&] { return Dialog()->Shown() && !page->Reporting(); }, 600));
        auto hits = server.Hits("/projects/qv-desktop/reports");
        // No new request, or more than one, gives a null value, which callers can test with
        // is_null().
        if (hits.size() != before + 1) return json();
        EXPECT_EQ(hits.back().contentType, "application/json");
        return json::parse(hits.back().body);
    }
    static Quorvel::UI::UIDlg* Dialog() { return Quorvel::UI::UIOverlay::Instance()->Dlg; }
    static std::map<std::string, std::string> Pairs(const json& list) {
        std::map<std::string, std::string> out;
        for (const auto& p : list) out[p["name"]] = p["value"];
        return out;
    }

    ReportServer server;
    std::vector<std::string> opened;
};

TEST(FeedbackSummary, TheFirstCharactersOfTheDescriptionAndTheContact) {
    // At most ten characters are kept, as in "The export", and a shorter description loses its
    // last one, so "Crash" gives "Cras" and "x" gives nothing. The contact follows in brackets
    // even when it is empty.
    struct {
        std::string description, contact, summary;
    } cases[] = {
        {"Crash", "me", "Cras(me)"},
        {"The export stops at 50 percent", "",
         "The export("
         ")"},
        {"x", "a@b.c", "(a@b.c)"},
        {"", "", "()"},
        {"导出时程序崩溃了", "qq", "导出时程序崩溃(qq)"}, // whole characters, never half of one
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedbackReport::Summary(c.description, c.contact), c.summary) << c.description;
}

TEST(FeedbackMail, TheLinkEscapesSubjectAndBody) {
    // A raw & or # would cut the body short when the link is read, so both are escaped: "a&b #c"
    // becomes a%26b%20%23c. The body starts with an added line break, %0D%0A, while its own
    // newline stays %0A.
    EXPECT_EQ(FeedbackReport::MailLink("help@quorvel.example", "Quorvel 7.7.1 (PC/Linux)", "a&b #c=d\n"),
              "mailto:help@quorvel.example?subject=Quorvel%207.7.1%20%28PC%2FLinux%29&body=%0D%0Aa%26b%20%23c%3Dd%0A");
    // An address that is not one plain name@host yields no link. The second one would otherwise
    // add a recipient through its own query.
    for (const char* bad : {"", "help@x.example?cc=other@y.example", "two@@x", "a b@x.example", "no-at-sign"})
        EXPECT_EQ(FeedbackReport::MailLink(bad, "s", "b"), "") << bad;
}

TEST_F(Feedback, AReportReachesTheServerWithEverythingTheUserGave) {
    WriteProject("p-old", "oldest log", 300);
    WriteProject("p-mid", "second log", 200);
    WriteProject("p-new", "newest log", 100);
    const fs::path shot = ScratchFile("feedback/shot.png");
    std::vector<unsigned char> red(64 * 32 * 4, 255);
    // Starts at the green byte of the first pixel and steps by four, clearing green and blue. Red
    // and alpha stay 255, so the picture is opaque red.
    for (size_t i = 1; i < red.size(); i += 4) red[i] = red[i + 1] = 0;
    ASSERT_TRUE(Engine::UI::WritePngFile(shot.string(), 64, 32, red));

    UIFeedback* page = Page("Crash", "me", true);
    ASSERT_TRUE(page->SetScreenshot(shot.string()));
    EXPECT_TRUE(page->CloseIcon->ActiveSelf());
    EXPECT_FALSE(page->PickIcon->ActiveSelf());
    EXPECT_TRUE(ui->SavePng(ShotPath("feedback.png")));
    const json report = Submit(page);
    ASSERT_FALSE(report.is_null());
    EXPECT_EQ(report["projectId"], "qv-desktop");
    EXPECT_EQ(report["summary"], "Cras(me)");
    // Sizes are asserted before indexing, because operator[] past the end of a const json array is
    // undefined behaviour.
    ASSERT_EQ(report["screenshots"].size(), 1u);
    EXPECT_EQ(report["screenshots"][0]["frameNumber"], 0);
    // Searching backwards from position 0 can match only there, so the result 0 means that the
    // text starts with this prefix.
    EXPECT_EQ(report["screenshots"][0]["pngBase64"].get<std::string>().rfind("iVBORw0KGgo", 0), 0u) << "a PNG";
    ASSERT_EQ(report["attachments"].size(), 2u) << "the two newest projects only";
    // The numbers follow age, newest first, and the attachment is named after its number, not
    // after applog.txt on disk.
    EXPECT_EQ(report["attachments"][0]["name"], "applog1.txt");
    EXPECT_EQ(report["attachments"][0]["fileName"], "applog1.txt");
    EXPECT_EQ(report["attachments"][0]["contentType"], "text/plain");
    EXPECT_EQ(report["attachments"][0]["dataBase64"], Quorvel::UserReport::Base64("newest log"));
    EXPECT_EQ(report["attachments"][1]["name"], "applog2.txt");
    EXPECT_EQ(report["attachments"][1]["dataBase64"], Quorvel::UserReport::Base64("second log"));
    ASSERT_EQ(report["dimensions"].size(), 2u);
    EXPECT_EQ(report["dimensions"][0]["name"], "Platform.Version");
    EXPECT_EQ(report["dimensions"][0]["value"], "Linux.7.7.1");
    EXPECT_EQ(report["dimensions"][1]["name"], "Quorvel");
    ASSERT_EQ(report["fields"].size(), 2u);
    EXPECT_EQ(report["fields"][0]["name"], "Quorvel");
    EXPECT_EQ(report["fields"][1]["name"], "Description");
    EXPECT_EQ(report["fields"][1]["value"], "Crash");
    EXPECT_EQ(Pairs(report["deviceMetadata"])["Platform"], "Linux");

    // The ping went once, as a JSON string.
    auto pings = server.Hits("/projects/qv-desktop/ping");
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings[0].body, "\"Ping\"");
    EXPECT_EQ(pings[0].contentType, "application/json");

    // Success: the thank-you dialog; its OK closes the page.
    EXPECT_EQ(Dialog()->Title->Text(), Quorvel::Extension::LocString("_user_report_success_title"));
    Dialog()->OnOK();
    ui->Step(30);
    EXPECT_FALSE(page->Shown());
    // The checks below still use the old pointer, so they count on Open() handing back the same
    // page object.
    UIFeedback::Open();
    EXPECT_FALSE(page->HasScreenshot()) << "opened again, without the screenshot";
    EXPECT_EQ(server.Hits("/projects/qv-desktop/ping").size(), 1u) << "one ping per run";
}

TEST_F(Feedback, LogsGoOnlyWithTheSwitchOnAndAMissingLogKeepsItsNumber) {
    WriteProject("p-mid", "second log", 200);
    WriteProject("p-new", "", 100); // newest, without a log
    WriteProject("p-old", "oldest log", 300);
    json report = Submit(Page("Stops at half", "", false));
    ASSERT_FALSE(report.is_null());
    EXPECT_TRUE(report["attachments"].empty()) << "nothing of the user's projects without consent";
    EXPECT_TRUE(report["screenshots"].empty());
    // Submit waits for a shown dialog, so the first one has to be gone before the second report
    // starts.
    Dialog()->OnOK();
    ui->Step(30);

    report = Submit(Page("Stops at half", "", true));
    // Only the two newest projects are looked at. The first has no log and the third, p-old, does
    // not move up to fill the gap, so one attachment is left.
    ASSERT_EQ(report["attachments"].size(), 1u);
    EXPECT_EQ(report["attachments"][0]["name"], "applog2.txt") << "the newest has none; the second keeps its number";
    EXPECT_EQ(Engine::Prefs::GetInt("UploadLog"), 1) << "the choice is kept";
}

TEST_F(Feedback, AnEmptyDescriptionSendsNothingAndARemovedScreenshotIsNotSent) {
    UIFeedback* page = Page("", "", false);
    EXPECT_EQ(page->SubmitButton->color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    // The grey button is tapped all the same, so the test covers the page refusing to send and not
    // only its colour.
    ui->Tap(page->SubmitButton->Owner());
    ui->Step(20);
    EXPECT_TRUE(server.Hits("/projects/qv-desktop/reports").empty());
    EXPECT_FALSE(page->Reporting());

    const fs::path shot = ScratchFile("feedback/s.png");
    ASSERT_TRUE(Engine::UI::WritePngFile(shot.string(), 4, 4, std::vector<unsigned char>(64, 200)));
    page->DescriptionInput->SetText("Wrong colours");
    // No frame is stepped in between, so the button's colour must follow the text at once.
    EXPECT_NE(page->SubmitButton->color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    ASSERT_TRUE(page->SetScreenshot(shot.string()));
    ui->Tap(page->CloseIcon);
    ui->Step(2);
    EXPECT_FALSE(page->HasScreenshot());
    // A refused file must leave nothing behind; the report sent next still has no screenshot.
    EXPECT_FALSE(page->SetScreenshot(ScratchFile("feedback/not-an-image.txt").string()));
    const json report = Submit(page);
    ASSERT_FALSE(report.is_null());
    EXPECT_TRUE(report["screenshots"].empty());
}

TEST_F(Feedback, AFailedReportOffersTheMailWithTheDescription) {
    server.SetStatus(500);
    UIFeedback* page = Page("Export & share #2", "", false);
    Submit(page);
    EXPECT_EQ(Dialog()->Title->Text(), Quorvel::Extension::LocString("_user_report_error_title"));
    Dialog()->OnOK(); // "_yes"
    ui->Step(30);
    EXPECT_FALSE(page->Shown());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("mailto:help@quorvel.example?subject=Quorvel%207.7.1%20", 0), 0u) << opened[0];
    // The escaped description follows the line break directly: & turns into %26 and # into %23.
    // The search leaves open what else the link holds after it.
    EXPECT_NE(opened[0].find("&body=%0D%0AExport%20%26%20share%20%232"), std::string::npos) << opened[0];
}

TEST_F(Feedback, OnlyHttpsOrLoopbackAddressesAreUsed) {
    // SERVER marks the rows that use the test's own server, whose address is filled in at run
    // time.
    struct {
        std::string url, id;
        bool sent;
    } cases[] = {
        {"http://reports.quorvel.example", "qv-desktop", false}, // plain http to another host
        {"", "qv-desktop", false},
        {"SERVER", "../admin", false}, // the id never reaches another path
        {"SERVER", "qv-desktop", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " " + c.id);
        UserReportClient::SetServiceURL(c.url == "SERVER" ? server.Url() : c.url);
        UserReportClient::SetProjectID(c.id);
        UserReportClient client;
        bool done = false, ok = false;
        client.Send(client.CreateReport(), [&](bool o, const std::string&) {
            done = true;
            ok = o;
        });
        // The answer is awaited by pumping the client for at most 500 rounds of 2 ms, so a report
        // without an answer fails the test rather than holding it up for good.
        for (int i = 0; i < 500 && !done; ++i) {
            client.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(done) << "every report gets its answer";
        EXPECT_EQ(ok, c.sent);
    }
    EXPECT_EQ(UserReportClient::ReportsURL(), server.Url() + "/projects/qv-desktop/reports");
    // The slash at the end of the address is dropped, so the path does not get two in a row.
    UserReportClient::SetServiceURL("https://reports.quorvel.example/");
    EXPECT_EQ(UserReportClient::ReportsURL(), "https://reports.quorvel.example/projects/qv-desktop/reports");
}

} // namespace QvTest

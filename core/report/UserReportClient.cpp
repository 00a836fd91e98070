/*
 * Sends user reports and pings to the configured service and hands the outcome back on the thread
 * that calls Pump. CreateReport supplies a report with project id and device metadata, Send starts
 * the POST or stores a reason for refusal, and a later Pump calls the callback. There is one slot
 * for a report and its callback, so check Sending() before another Send, which would replace them.
 */
#include "core/report/UserReportClient.h"

#include "core/Env.h"
#include "core/remote/WebRequest.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"

#include <cctype>

namespace Quorvel {
namespace {

const char* PlatformName() {
    switch (Env::Platform()) {
    case EPlatform::Windows: return "Windows";
    case EPlatform::Mac: return "Mac";
    case EPlatform::Android: return "Android";
    case EPlatform::Iphone: return "IPhonePlayer";
    default: return "Linux";
    }
}

std::string ProjectURL(const std::string& tail) {
    // Joins the parts with single slashes: a base ending in "/api//", the id "p1" and the tail
    // "/ping" give an address ending in "/api/projects/p1/ping". An empty result means that no
    // request may be made.
    std::string base = UserReportClient::ServiceURL();
    const std::string id = UserReportClient::ProjectID();
    if (base.empty() || id.empty()) return "";
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The id is a path segment: nothing in it may reach another path or a query.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return "";
    // Both pass the character check, but URL parsers resolve them as path steps: ".." would turn
    // "/projects/../ping" into "/ping".
    if (id == "." || id == "..") return "";
    return base + "/projects/" + id + tail;
}

} // namespace

std::string UserReportClient::ServiceURL() { return Engine::Prefs::GetString("user_report_url"); }
void UserReportClient::SetServiceURL(const std::string& url) { Engine::Prefs::SetString("user_report_url", url); }
std::string UserReportClient::ProjectID() { return Engine::Prefs::GetString("user_report_project"); }
void UserReportClient::SetProjectID(const std::string& id) { Engine::Prefs::SetString("user_report_project", id); }

std::string UserReportClient::ReportsURL() { return ProjectURL("/reports"); }
std::string UserReportClient::PingURL() { return ProjectURL("/ping"); }

UserReport UserReportClient::CreateReport() const {
    UserReport report;
    report.ProjectId = ProjectID();
    // FeedbackReport::Fill looks up "Platform" and "Version" by these exact names, so a renamed
    // key would make it use its fallback values.
    report.DeviceMetadata = {{"Platform", PlatformName()},
                             {"Version", Env::AppVersion.ToString()},
                             {"DeviceModel", Engine::Platform::DeviceModel()},
                             {"OperatingSystem", Engine::Platform::OperatingSystem()}};
    return report;
}

void UserReportClient::Send(const UserReport& report, Done done) {
    done_ = std::move(done);
    const std::string url = ReportsURL();
    std::string why = url.empty() ? "no user-report address or project id is set" : WebRequest::RefusalReason(url);
    if (!why.empty()) {
        // The failure is kept for Pump instead of calling done here, so the callback does not run
        // inside Send and Sending() stays true until it is delivered.
        failure_ = std::make_shared<std::string>(std::move(why));
        return;
    }
    request_ = WebRequest::Post(url, report.ToJson(), "application/json");
}

void UserReportClient::Ping() {
    const std::string url = PingURL();
    if (url.empty() || !WebRequest::RefusalReason(url).empty()) return;
    ping_ = WebRequest::Post(url, "\"Ping\"", "application/json");
}

void UserReportClient::Pump() {
    if (ping_ && ping_->Done()) ping_.reset();
    std::string error;
    bool finished = false, ok = false;
    if (failure_) {
        error = *failure_;
        failure_.reset();
        finished = true;
    } else if (request_ && request_->Done()) {
        // The result belongs to the request, so it is copied before reset() may free it.
        ok = request_->Result().Ok;
        error = request_->Result().Error;
        request_.reset();
        finished = true;
    }
    if (!finished) return;
    // The address is a setting, not a secret, but only the reason is logged, never the body.
    if (!ok) Engine::Log::Error("user report not sent: " + error);
    // The callback is moved out and the request slot is already empty, so done may call Send again
    // without its new callback being wiped. A moved-from std::function has no specified content,
    // hence the explicit nullptr.
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) done(ok, error);
}

} // namespace Quorvel

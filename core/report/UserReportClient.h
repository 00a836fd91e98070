#pragma once
// The client of the user-report service, an HTTP peer: reports are POSTed as JSON to
// <address>/projects/<project id>/reports and a ping to <address>/projects/<project id>/ping.
// The address and the project id are settings ("user_report_url", "user_report_project"); the
// address must be https (certificates checked), plain http only to a loopback address. Sending
// runs on a worker; Pump, called once per frame on the main thread, delivers the answer.
#include "core/report/UserReport.h"

#include <functional>
#include <memory>
#include <string>

namespace Quorvel {

class WebRequest;

class UserReportClient {
public:
    using Done = std::function<void(bool ok, const std::string& error)>;

    static std::string ServiceURL();
    static void SetServiceURL(const std::string& url);
    static std::string ProjectID();
    static void SetProjectID(const std::string& id);

    // A new report for the configured project with this device's metadata ("Platform",
    // "Version", "DeviceModel", "OperatingSystem").
    UserReport CreateReport() const;
    // Sends `report`; `done` runs from Pump once the service answered (a 2xx status is
    // success). A report that cannot leave (no address, refused address) fails at the next Pump.
    void Send(const UserReport& report, Done done);
    // Posts the JSON string "Ping"; the answer is ignored.
    void Ping();
    void Pump();
    bool Sending() const { return static_cast<bool>(request_) || static_cast<bool>(failure_); }

    static std::string ReportsURL();
    static std::string PingURL();

private:
    std::shared_ptr<WebRequest> request_;
    std::shared_ptr<WebRequest> ping_;
    std::shared_ptr<std::string> failure_;
    Done done_;
};

} // namespace Quorvel

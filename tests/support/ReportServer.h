#pragma once
// A user-report service of the test's own on 127.0.0.1 (a port it picks), stopped with the object.
#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QvTest {

// Takes POSTs on 127.0.0.1 and keeps each (path, content type, body); answers `status`.
class ReportServer {
public:
    struct Hit {
        std::string path, contentType, body;
    };
    ReportServer() {
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            hits_.push_back({req.path, req.get_header_value("Content-Type"), req.body});
            res.status = status_;
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReportServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void SetStatus(int s) {
        std::lock_guard lock(mutex_);
        status_ = s;
    }
    std::vector<Hit> Hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        std::vector<Hit> out;
        for (const auto& h : hits_)
            if (h.path == path) out.push_back(h);
        return out;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    int status_ = 200;
    mutable std::mutex mutex_;
    std::vector<Hit> hits_;
};

} // namespace QvTest

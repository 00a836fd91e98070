#pragma once
// A GET of one address into memory, polled once per frame: "file://" addresses read a local
// file; any other address goes through the program's web request (https, or http to a loopback
// address). Main thread only.
#include "core/remote/WebRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halvane::Common::Utilities {

class UrlRequest {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError };

    static std::shared_ptr<UrlRequest> Get(std::string url);

    // Starts the transfer; a second call does nothing.
    void SendWebRequest();
    // Polls the transfer; true once it has ended (in success or not).
    bool IsDone();

    const std::string& Url() const { return url_; }
    Result GetResult() const { return result_; }
    long ResponseCode() const { return code_; }
    const std::string& Error() const { return error_; }
    const std::vector<std::uint8_t>& Data() const { return data_; }
    float DownloadProgress() const { return result_ == Result::InProgress ? 0.0f : 1.0f; }
    std::uint64_t DownloadedBytes() const { return data_.size(); }
    float UploadProgress() const { return sent_ ? 1.0f : 0.0f; } // a GET uploads nothing
    std::uint64_t UploadedBytes() const { return 0; }

    // Frees the downloaded bytes and the transfer.
    void Dispose();
    bool IsDisposed() const { return disposed_; }

private:
    explicit UrlRequest(std::string url) : url_(std::move(url)) {}
    void readFile(const std::string& path);

    std::string url_;
    bool sent_ = false;
    bool disposed_ = false;
    Result result_ = Result::InProgress;
    long code_ = 0;
    std::string error_;
    std::vector<std::uint8_t> data_;
    std::shared_ptr<Quorvel::WebRequest> web_;
};

} // namespace Halvane::Common::Utilities

/*
 * Fetches one address and keeps the outcome for polling. SendWebRequest finishes a file read or a
 * refused address on the spot, while a web transfer ends only when IsDone finds it done and copies
 * its result, so the caller has to keep polling.
 */
#include "props/text/extrudo/UrlRequest.h"

#include <fstream>
#include <iterator>

namespace Halvane::Common::Utilities {

namespace {
constexpr const char* kFileScheme = "file://";
}

std::shared_ptr<UrlRequest> UrlRequest::Get(std::string url) {
    return std::shared_ptr<UrlRequest>(new UrlRequest(std::move(url)));
}

void UrlRequest::SendWebRequest() {
    if (sent_ || disposed_) return;
    sent_ = true;
    if (url_.rfind(kFileScheme, 0) == 0) {
        // Cuts off the 7 characters of the scheme, so a third slash stays as the root of the path.
        readFile(url_.substr(std::char_traits<char>::length(kFileScheme)));
        return;
    }
    if (const std::string why = Quorvel::WebRequest::RefusalReason(url_); !why.empty()) {
        result_ = Result::ConnectionError;
        error_ = why;
        return;
    }
    web_ = Quorvel::WebRequest::Get(url_);
}

void UrlRequest::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result_ = Result::ConnectionError;
        error_ = "Cannot read " + path;
        return;
    }
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        // A partial read is dropped, so data is kept only on success.
        data_.clear();
        result_ = Result::ConnectionError;
        error_ = "Cannot read " + path;
        return;
    }
    result_ = Result::Success;
}

bool UrlRequest::IsDone() {
    if (result_ != Result::InProgress) return true;
    if (!web_ || !web_->Done()) return false;
    const auto& r = web_->Result();
    code_ = r.Status;
    if (r.Ok) {
        data_.assign(r.Text.begin(), r.Text.end());
        result_ = Result::Success;
    } else {
        // A 404 counts as a protocol error, a failure with a status below 400 as a connection
        // error.
        result_ = r.Status >= 400 ? Result::ProtocolError : Result::ConnectionError;
        error_ = r.Error;
    }
    // Released last, because r may refer into the transfer.
    web_.reset();
    return true;
}

void UrlRequest::Dispose() {
    disposed_ = true;
    data_.clear();
    data_.shrink_to_fit();
    web_.reset();
}

} // namespace Halvane::Common::Utilities

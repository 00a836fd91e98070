/*
 * Runs one blocking HTTP exchange through the dynamically obtained curl table and turns its
 * outcome into an HttpResponse. HttpSend checks the address, opens the files, sets the options and
 * then hands control to curl, which calls back into the handlers here for body bytes, headers,
 * upload data and progress. Those handlers share one Transfer on HttpSend's stack, and the flags
 * they leave in it later decide the error text. A file reply is collected beside its target and
 * renamed over it only after success. The stall limit is process-wide state, read by every
 * exchange.
 */
#include "account/net/Http.h"

#include "core/remote/CurlLibrary.h"
#include "core/remote/WebRequest.h"
#include "engine/base/Text.h"


#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace Quorvel::Account {
namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr size_t kLogBodyChars = 160;
constexpr long kDefaultStallSeconds = 30;

// Atomic because a transfer's thread reads it while another thread may set it.
std::atomic<long> gStallSeconds{kDefaultStallSeconds};

// State of one exchange, passed to each curl callback as its user pointer. It must outlive
// easy_perform, as curl keeps only the address.
struct Transfer {
    const HttpRequest* req = nullptr;
    HttpResponse* res = nullptr;
    std::FILE* out = nullptr; // the response file while the status is 2xx
    std::FILE* in = nullptr;  // the body file
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // Initialised from `start`, so it has to be declared after it.
    std::chrono::steady_clock::time_point lastMove = start;
    std::uint64_t moved = 0;
    long limitSeconds = 0; // the overall limit that ended the transfer, when one did
    bool stalled = false;  // ... while nothing had moved for the stall limit
};

bool success(long status) { return status >= 200 && status < 300; }

// Returning anything but `n` makes curl stop with a write error, so the flag set before each
// `return 0` is what later tells an oversized answer from a failed disk write.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->received += n;
    // Counted over the whole body and checked before storing, so neither memory nor the file ever
    // holds more than MaxResponseBytes.
    if (t->received > t->req->MaxResponseBytes) {
        t->tooLarge = true;
        return 0;
    }
    long status = 0;
    (void)status;
    if (t->out) {
        if (std::fwrite(data, 1, n, t->out) != n) {
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->res->Body.append(data, n);
    }
    return n;
}

// Curl hands over one header line per call. Names are stored in lower case for
// HttpResponse::Header, and a repeated name keeps its last value.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        t->res->Headers.clear(); // a new answer (after a 100 Continue or a redirect)
        return n;
    }
    const size_t colon = line.find(':');
    // The blank line that ends the headers has no colon; it still returns `n`, since a smaller
    // count would abort the transfer.
    if (colon == std::string::npos) return n;
    std::string name = Engine::LowerAscii(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(value.begin());
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.pop_back();
    t->res->Headers[name] = value;
    return n;
}

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    return std::fread(buffer, 1, size * count, t->in);
}

// Called by curl throughout the transfer, also while no bytes flow; a non-zero return aborts it. A
// cancel leaves `limitSeconds` at 0, which is how HttpSend tells it from an expired limit.
int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* t = static_cast<Transfer*>(user);
    if (t->req->Cancel && t->req->Cancel->load()) return 1;
    // A peer that keeps sending a little (past the stall guard) still ends: the whole exchange
    // may take the time its size needs at the slowest rate accepted. Before the size is known it
    // is the most the reply may hold.
    const std::uint64_t expected = std::max<std::uint64_t>(ulTotal > 0 ? static_cast<std::uint64_t>(ulTotal) : 0,
                                                           dlTotal > 0 ? static_cast<std::uint64_t>(dlTotal)
                                                                       : (ulTotal > 0 ? 0 : t->req->MaxResponseBytes));
    const long limit = TransferLimitSeconds(expected);
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t moved = static_cast<std::uint64_t>(dlNow) + static_cast<std::uint64_t>(ulNow);
    if (moved != t->moved) {
        t->moved = moved;
        t->lastMove = now;
    }
    if (now - t->start > std::chrono::seconds(limit)) {
        t->limitSeconds = limit;
        // Only picks the wording of the error. With a stall limit of 30, a last byte 40 seconds
        // ago reads as a silent server, one 5 seconds ago as a transfer that took too long.
        t->stalled = now - t->lastMove >= std::chrono::seconds(StallLimitSeconds());
        return 1;
    }
    if (t->req->Progress) {
        // Upload bytes are reported until the reply announces a size, then download bytes are, so
        // the fraction can start again from a low value within one exchange.
        if (ulTotal > 0 && dlTotal == 0)
            t->req->Progress(static_cast<std::uint64_t>(ulNow), static_cast<std::uint64_t>(ulTotal));
        else if (dlTotal > 0 || dlNow > 0)
            t->req->Progress(static_cast<std::uint64_t>(dlNow), static_cast<std::uint64_t>(dlTotal));
    }
    return 0;
}

} // namespace

long StallLimitSeconds() { return gStallSeconds.load(); }

long TransferLimitSeconds(std::uint64_t expectedBytes) {
    // With the default stall limit, a 4 MiB reply gets 2 * 30 + 4194304 / 16384 = 316 seconds. The
    // division truncates, so anything under 16 KiB gets just the 60.
    return 2 * StallLimitSeconds() + static_cast<long>(expectedBytes / MinBytesPerSecond);
}
// Zero or a negative value restores the default, so the limit stays positive; HttpSend relies on
// that when it takes `limitSeconds > 0` to mean a limit expired.
void SetStallLimitSeconds(long seconds) { gStallSeconds.store(seconds > 0 ? seconds : kDefaultStallSeconds); }

// The lookup is exact, so "etag" finds a header that "ETag" would not. An absent header and an
// empty one both give "".
std::string HttpResponse::Header(const std::string& lowerName) const {
    auto it = Headers.find(lowerName);
    return it == Headers.end() ? "" : it->second;
}

HttpResponse HttpSend(const HttpRequest& req) {
    HttpResponse res;
    if (std::string why = WebRequest::RefusalReason(req.Url); !why.empty()) {
        res.Error = why;
        return res;
    }
    const CurlLibrary* lib = CurlLibrary::Get();
    CURL* curl = lib ? lib->easy_init() : nullptr;
    if (!curl) {
        res.Error = "cannot start an HTTP request";
        return res;
    }
    Transfer t;
    t.req = &req;
    t.res = &res;
    std::string partFile;
    // The part file sits in the target's own folder, so the final rename stays within one file
    // system, and a failed exchange leaves an earlier target untouched.
    if (!req.ResponseFile.empty()) {
        partFile = req.ResponseFile + ".part";
        t.out = std::fopen(partFile.c_str(), "wb");
        if (!t.out) {
            lib->easy_cleanup(curl);
            res.Error = "cannot write " + req.ResponseFile;
            return res;
        }
    }
    std::uint64_t bodySize = 0;
    if (!req.BodyFile.empty()) {
        std::error_code ec;
        bodySize = std::filesystem::file_size(req.BodyFile, ec);
        t.in = ec ? nullptr : std::fopen(req.BodyFile.c_str(), "rb");
        if (!t.in) {
            if (t.out) std::fclose(t.out);
            if (!partFile.empty()) std::remove(partFile.c_str());
            lib->easy_cleanup(curl);
            res.Error = "cannot read " + req.BodyFile;
            return res;
        }
    }

    char errbuf[CURL_ERROR_SIZE] = {0};
    lib->easy_setopt(curl, CURLOPT_URL, req.Url.c_str());
    lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to an address RefusalReason has not seen, so a 3xx goes back to the
    // caller as the answer, with Ok() false.
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    if (req.TimeoutSeconds > 0) lib->easy_setopt(curl, CURLOPT_TIMEOUT, req.TimeoutSeconds);
    // Read once, so the error text below names the same number of seconds that curl was given.
    const long stall = StallLimitSeconds();
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall);
    // Keeps curl from using signals for its timeouts, which would not suit transfers on worker
    // threads.
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    lib->easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Curl calls onProgress only with this at 0; without it neither the cancel flag nor the
    // size-based limit would work.
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // A method other than these three leaves curl's default, a GET.
    if (req.Method == "HEAD") {
        lib->easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (req.Method == "PUT") {
        lib->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        if (t.in) {
            lib->easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
            lib->easy_setopt(curl, CURLOPT_READDATA, &t);
            lib->easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bodySize));
        } else {
            // A memory body goes through a file-like reader over the string.
            t.in = fmemopen(const_cast<char*>(req.Body.data()), req.Body.size(), "rb");
            lib->easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
            lib->easy_setopt(curl, CURLOPT_READDATA, &t);
            lib->easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(req.Body.size()));
        }
    } else if (req.Method == "POST") {
        lib->easy_setopt(curl, CURLOPT_POST, 1L);
        // Curl keeps this pointer without copying, so the request must stay unchanged until
        // easy_perform returns. The explicit size lets the body contain zero bytes.
        lib->easy_setopt(curl, CURLOPT_POSTFIELDS, req.Body.data());
        lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.Body.size()));
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : req.Headers) headers = lib->slist_append(headers, (name + ": " + value).c_str());
    headers = lib->slist_append(headers, "Expect:"); // no 100-continue round trip
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = lib->easy_perform(curl);
    // Has to come before easy_cleanup, which destroys the handle; the header list likewise had to
    // live until easy_perform was over.
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &res.Status);
    lib->slist_free_all(headers);
    lib->easy_cleanup(curl);
    if (t.in) std::fclose(t.in);
    bool fileOk = true;
    // fclose comes first in the test so the file is closed even after a failed write. Its result
    // counts because buffered bytes may reach the disk only here.
    if (t.out) fileOk = std::fclose(t.out) == 0 && !t.writeFailed;

    if (code != CURLE_OK) {
        // The flags are tested before curl's code, which is too coarse: an oversized answer shows
        // up as a write error, and an expired limit as the same callback abort a cancel gives.
        if (t.tooLarge) res.Error = "answer larger than " + std::to_string(req.MaxResponseBytes) + " bytes";
        else if (t.stalled) res.Error = "the server sent nothing for " + std::to_string(stall) + " seconds";
        else if (t.limitSeconds > 0)
            res.Error = "the transfer took longer than " + std::to_string(t.limitSeconds) + " seconds";
        else if (code == CURLE_ABORTED_BY_CALLBACK) res.Error = "cancelled";
        else if (code == CURLE_OPERATION_TIMEDOUT && (req.TimeoutSeconds <= 0 || req.TimeoutSeconds > stall))
            res.Error = "the server sent nothing for " + std::to_string(stall) + " seconds";
        else res.Error = errbuf[0] ? std::string(errbuf) : std::string(lib->easy_strerror(code));
        // A status line may have arrived before the body failed; the exchange still failed.
        res.Transported = false;
        res.Body.clear();
    } else {
        res.Transported = true;
        if (!fileOk) res.Error = "cannot write " + req.ResponseFile;
    }
    if (!partFile.empty()) {
        std::error_code ec;
        if (res.Ok()) {
            std::filesystem::rename(partFile, req.ResponseFile, ec);
            if (ec) res.Error = "cannot write " + req.ResponseFile;
        }
        // A second test instead of an else, because a failed rename has just set Error and the
        // part file must then be removed too.
        if (!res.Ok()) {
            // An error answer's body (the store's XML) went to the file; keep it readable in memory.
            if (res.Transported && !success(res.Status) && res.Body.empty()) {
                std::FILE* f = std::fopen(partFile.c_str(), "rb");
                if (f) {
                    char buf[1024];
                    size_t n;
                    // Blocks of 1024 bytes are added while the body is below 64 KiB, so it ends at
                    // 65536 bytes at most.
                    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && res.Body.size() < 64 * 1024)
                        res.Body.append(buf, n);
                    std::fclose(f);
                }
            }
            std::filesystem::remove(partFile, ec);
        }
    }
    return res;
}

// Works on the first 160 characters. Runs of six or more letters and digits keep two characters,
// so "code=abc123xyz" becomes "code=ab***": "code" is short enough to stay. Bytes outside ASCII go
// through the unsigned cast because isalnum is undefined for negative values.
std::string MaskForLog(const std::string& body) {
    std::string cut = body.substr(0, kLogBodyChars);
    std::string out;
    size_t i = 0;
    while (i < cut.size()) {
        if (!std::isalnum(static_cast<unsigned char>(cut[i]))) {
            out += cut[i++];
            continue;
        }
        size_t j = i;
        while (j < cut.size() && std::isalnum(static_cast<unsigned char>(cut[j]))) ++j;
        const size_t len = j - i;
        if (len >= 6) out += cut.substr(i, 2) + "***";
        else out += cut.substr(i, len);
        i = j;
    }
    if (body.size() > kLogBodyChars) out += "... (" + std::to_string(body.size()) + " bytes)";
    return out;
}

} // namespace Quorvel::Account

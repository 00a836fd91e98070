#pragma once
// One blocking HTTP exchange for the cloud peers (account server, object store), run on a worker
// thread. The address policy is the remote settings' one: https with certificate and host checks,
// plain http only to a loopback address. A body can come from memory or a file, a reply can go
// to memory or a file; replies are size-capped, progress is reported as bytes, and a cancel flag
// ends a running transfer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quorvel::Account {

struct HttpRequest {
    std::string Method = "GET"; // GET, HEAD, PUT, POST
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;         // sent unless BodyFile is set
    std::string BodyFile;     // a file sent as the body
    std::string ResponseFile; // when set, a 2xx body is written here (replaced) instead of memory
    std::uint64_t MaxResponseBytes = 4u << 20;
    // (transferred, total) of the upload or the download; total is 0 when unknown.
    std::function<void(std::uint64_t, std::uint64_t)> Progress;
    const std::atomic<bool>* Cancel = nullptr;
    // A fixed overall limit; 0: the one its size gives (TransferLimitSeconds). Connecting is
    // always limited.
    long TimeoutSeconds = 0;
};

// How long an exchange may move no byte before it is given up (a peer that stopped answering,
// or a body that stopped half-way), so no transfer waits for ever; 30 seconds unless a test
// shortens it.
long StallLimitSeconds();
void SetStallLimitSeconds(long seconds);

// The slowest rate a transfer may keep up for its whole length.
inline constexpr std::uint64_t MinBytesPerSecond = 16u << 10;
// How long a whole exchange of `expectedBytes` may take: twice the stall limit (a silent peer
// is caught by that first) plus its size at the slowest rate, so a peer that trickles a byte now
// and then cannot hold a transfer for ever.
long TransferLimitSeconds(std::uint64_t expectedBytes);

struct HttpResponse {
    bool Transported = false; // an answer arrived (any status)
    long Status = 0;
    std::map<std::string, std::string> Headers; // names in lower case
    std::string Body;                           // in memory (also error bodies when a file was asked for)
    std::string Error;                          // why no answer came, or why the body was dropped
    bool Ok() const { return Transported && Status >= 200 && Status < 300 && Error.empty(); }
    std::string Header(const std::string& lowerName) const;
};

HttpResponse HttpSend(const HttpRequest& request);

// A reply body fit for a log line: cut short, long runs of letters and digits (tokens, codes,
// numbers, addresses) masked.
std::string MaskForLog(const std::string& body);

} // namespace Quorvel::Account

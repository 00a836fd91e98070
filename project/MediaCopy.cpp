#include "project/MediaCopy.h"

#include "engine/log/Log.h"
#include "project/ProjectFiles.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Quorvel::Project {

namespace {

constexpr size_t kChunk = 1 << 20;

MediaCopy::SpaceProbe& Probe() {
    static MediaCopy::SpaceProbe probe;
    return probe;
}

std::uintmax_t FreeBytes(const fs::path& folder) {
    if (Probe()) return Probe()(folder);
    std::error_code ec;
    const fs::space_info s = fs::space(folder, ec);
    return ec ? UINTMAX_MAX : s.available; // unknown: the writes will tell
}

bool NoRoomErrno(int e) { return e == ENOSPC || e == EDQUOT; }

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// "clip.mp4", "clip (2).mp4", "clip (3).mp4", ...: the n-th name a copy of `file` may take.
fs::path NameFor(const fs::path& file, int n) {
    const std::string stem = file.stem().string(), ext = file.extension().string();
    const std::string name = n <= 1 ? stem + ext : stem + " (" + std::to_string(n) + ")" + ext;
    return ProjectFiles::FitFileName(name);
}

// The two files hold the same bytes (their sizes are known to be equal).
bool SameBytes(const fs::path& a, const fs::path& b, const std::atomic<bool>& cancel) {
    Fd fa{::open(a.c_str(), O_RDONLY | O_CLOEXEC)}, fb{::open(b.c_str(), O_RDONLY | O_CLOEXEC)};
    if (fa.fd < 0 || fb.fd < 0) return false;
    std::vector<char> ba(kChunk), bb(kChunk);
    for (;;) {
        if (cancel) return false;
        const ssize_t na = ::read(fa.fd, ba.data(), ba.size());
        if (na < 0) return false;
        ssize_t nb = 0;
        while (nb < na) {
            const ssize_t r = ::read(fb.fd, bb.data() + nb, static_cast<size_t>(na - nb));
            if (r <= 0) return false;
            nb += r;
        }
        if (na == 0) return ::read(fb.fd, bb.data(), 1) == 0;
        if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(na)) != 0) return false;
    }
}

} // namespace

void MediaCopy::SetSpaceProbe(SpaceProbe probe) { Probe() = std::move(probe); }

MediaCopy::MediaCopy(std::vector<std::string> sources, fs::path medias)
    : sources_(std::move(sources)), medias_(std::move(medias)) {
    worker_ = std::thread([this] { run(); });
}

MediaCopy::~MediaCopy() {
    cancel_ = true;
    Wait();
}

MediaCopy::EResult MediaCopy::Wait() {
    std::lock_guard lock(waitMutex_);
    if (worker_.joinable()) worker_.join();
    return Result();
}

float MediaCopy::Progress() const {
    if (Finished()) return 1.0f;
    const std::uintmax_t total = total_.load();
    if (total == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(done_.load()) / static_cast<double>(total));
}

void MediaCopy::fail(EResult result, const std::string& file, const std::string& error) {
    failedFile_ = file;
    error_ = error;
    std::error_code ec;
    for (const auto& f : made_) fs::remove(f, ec);
    made_.clear();
    copies_.clear();
    if (result != EResult::Cancelled)
        Engine::Log::Error("copy file failed:" + file + "\n" + medias_.string() + "\n" + error);
    result_ = result;
}

void MediaCopy::run() {
    std::error_code ec;
    fs::create_directories(medias_, ec);
    if (ec) {
        fail(NoRoomErrno(ec.value()) ? EResult::NoRoom : EResult::Failed, medias_.string(), ec.message());
        return;
    }
    // What each source becomes: itself when inside already, an identical file there, or a new copy.
    std::map<std::string, std::string> known;
    std::vector<std::string> toCopy;
    std::uintmax_t total = 0;
    for (const auto& s : sources_) {
        if (known.count(s)) continue;
        if (cancel_) return fail(EResult::Cancelled, s, "cancelled");
        if (ProjectFiles::IsInside(medias_, s)) {
            known[s] = s;
            continue;
        }
        const fs::path from(s);
        const std::uintmax_t size = fs::file_size(from, ec);
        if (ec || !fs::is_regular_file(from, ec)) return fail(EResult::Failed, s, ec ? ec.message() : "not a file");
        for (int n = 1; n < 1000; ++n) {
            const fs::path candidate = medias_ / NameFor(from, n);
            if (!fs::exists(candidate, ec)) break;
            if (fs::is_regular_file(candidate, ec) && fs::file_size(candidate, ec) == size && !ec &&
                SameBytes(from, candidate, cancel_)) {
                known[s] = candidate.string();
                break;
            }
        }
        if (known.count(s)) continue;
        known[s] = "";
        toCopy.push_back(s);
        total += size;
    }
    total_ = total;
    if (total > 0 && FreeBytes(medias_) < total) return fail(EResult::NoRoom, toCopy.front(), std::strerror(ENOSPC));
    for (size_t i = 0; i < toCopy.size(); ++i) {
        current_ = static_cast<int>(i + 1);
        std::string copy;
        const EResult r = copyOne(toCopy[i], copy);
        if (r != EResult::Done) return;
        known[toCopy[i]] = copy;
    }
    for (const auto& s : sources_) copies_.push_back(known[s]);
    result_ = EResult::Done;
}

MediaCopy::EResult MediaCopy::copyOne(const fs::path& from, std::string& copy) {
    std::random_device rd;
    const fs::path temp = medias_ / (NameFor(from, 1).string() + ".tmp" + std::to_string(rd()));
    Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        fail(EResult::Failed, from.string(), std::strerror(errno));
        return Result();
    }
    int error = 0;
    {
        Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
        if (out.fd < 0) error = errno;
        std::vector<char> buf(kChunk);
        while (!error) {
            if (cancel_) break;
            const ssize_t n = ::read(in.fd, buf.data(), buf.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            if (n == 0) break;
            for (ssize_t w = 0; w < n && !error;) {
                const ssize_t k = ::write(out.fd, buf.data() + w, static_cast<size_t>(n - w));
                if (k < 0 && errno != EINTR) error = errno;
                else if (k > 0) w += k;
            }
            done_ += static_cast<std::uintmax_t>(n);
        }
        if (out.fd >= 0 && ::close(out.fd) != 0 && !error) error = errno;
        out.fd = -1;
    }
    std::error_code ec;
    if (error || cancel_) {
        fs::remove(temp, ec);
        if (cancel_) fail(EResult::Cancelled, from.string(), "cancelled");
        else fail(NoRoomErrno(error) ? EResult::NoRoom : EResult::Failed, from.string(), std::strerror(error));
        return Result();
    }
    // A second name that fails when taken, so a file that appeared meanwhile is never replaced.
    for (int n = 1; n < 10000; ++n) {
        const fs::path target = medias_ / NameFor(from, n);
        if (::link(temp.c_str(), target.c_str()) == 0) {
            fs::remove(temp, ec);
            made_.push_back(target);
            copy = target.string();
            return EResult::Done;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: a rename onto a name found free.
        if (fs::exists(target, ec)) continue;
        fs::rename(temp, target, ec);
        if (ec) break;
        made_.push_back(target);
        copy = target.string();
        return EResult::Done;
    }
    const std::string why = ec ? ec.message() : std::string("no free name");
    fs::remove(temp, ec);
    fail(EResult::Failed, from.string(), why);
    return Result();
}

} // namespace Quorvel::Project

#include "project/ProjectFingerprint.h"

#include "engine/serial/Serializer.h"
#include "model/nodes/NodeGroup.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Quorvel::Project {

namespace {
// A 64-bit hash fed the text in parts, as if in one piece: 32 bytes a step in four lanes (the
// rounds of xxHash64), since a project's text runs to tens of megabytes and a save with nothing
// edited hashes it whole. It lives in memory only, for the open project.
class TextHash {
public:
    void Add(std::string_view part) {
        const char* p = part.data();
        size_t n = part.size();
        total_ += n;
        if (used_ > 0) {
            const size_t take = std::min(n, kBlock - used_);
            std::memcpy(buffer_ + used_, p, take);
            used_ += take;
            p += take;
            n -= take;
            if (used_ < kBlock) return;
            Block(buffer_);
            used_ = 0;
        }
        for (; n >= kBlock; p += kBlock, n -= kBlock) Block(p);
        std::memcpy(buffer_, p, n);
        used_ = n;
    }
    std::uint64_t Finish() const {
        std::uint64_t h = Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18);
        h ^= total_;
        for (size_t i = 0; i < used_; ++i) h = (h ^ static_cast<unsigned char>(buffer_[i])) * kPrime1;
        h ^= h >> 33;
        h *= kPrime2;
        h ^= h >> 29;
        return h;
    }

private:
    static constexpr size_t kBlock = 32;
    static constexpr std::uint64_t kPrime1 = 11400714785074694791ull, kPrime2 = 14029467366897019727ull;
    static std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
    void Block(const char* p) {
        for (int i = 0; i < 4; ++i) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            lanes_[i] = Rotl(lanes_[i] + w * kPrime2, 31) * kPrime1;
        }
    }
    std::uint64_t lanes_[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    char buffer_[kBlock] = {};
    size_t used_ = 0;
    std::uint64_t total_ = 0;
};

// Where `needle` next occurs in `text` from `from`, or npos (memmem: the needle's first
// character, a quote, is on every other word of the text).
size_t FindFrom(std::string_view text, std::string_view needle, size_t from) {
    if (from >= text.size()) return std::string_view::npos;
    const void* at = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

// The rows the property panel shows open are stored with the project but are no edit: opening a
// project opens its selected layer's rows, and that alone must not make the quit write it. Fed
// the text whole or in parts as the serializer makes it, the hash is the same.
class Fingerprint final : public Engine::Serial::JsonSink {
public:
    void Write(std::string_view part) override {
        if (pending_.empty()) {
            pending_.assign(part.substr(Feed(part, false)));
            return;
        }
        pending_.append(part);
        pending_.erase(0, Feed(pending_, false));
    }
    std::uint64_t Finish() {
        Feed(pending_, true);
        pending_.clear();
        return hash_.Finish();
    }
    static std::uint64_t Of(std::string_view text) {
        Fingerprint f;
        f.Feed(text, true);
        return f.hash_.Finish();
    }

private:
    static constexpr std::string_view kOpen = "\"Expanded\":true"; // then ',' (more members) or '}' (the last)
    // Hashes `text` but the open rows and gives how much of it is done; the rest, where a row may
    // begin, is fed again with what follows. A row within the last kOpen.size() + 1 bytes was
    // already judged by the step before (its end was in view), with the comma before it in view.
    size_t Feed(std::string_view text, bool last) {
        // The text between the open rows is hashed as it is; the search is what keeps this quick.
        size_t from = 0;
        for (size_t at = FindFrom(text, kOpen, 0); at != std::string_view::npos; at = FindFrom(text, kOpen, at + 1)) {
            const size_t end = at + kOpen.size();
            if (end >= text.size()) break;
            if (text[end] == ',') { // "Expanded":true, left out
                hash_.Add(text.substr(from, at - from));
                from = end + 1;
                at = end;
            } else if (text[end] == '}' && at > from && text[at - 1] == ',') { // ,"Expanded":true left out
                hash_.Add(text.substr(from, at - 1 - from));
                from = end;
                at = end - 1;
            }
        }
        constexpr size_t keep = kOpen.size() + 1;
        const size_t done = last ? text.size() : std::max(from, text.size() >= keep ? text.size() - keep : 0);
        hash_.Add(text.substr(from, done - from));
        return done;
    }
    TextHash hash_;
    std::string pending_;
};
} // namespace

std::uint64_t TextFingerprint(std::string_view text) { return Fingerprint::Of(text); }

std::uint64_t ProjectFingerprint(const Logic::NodeGroup& root) {
    Fingerprint streamed;
    if (Engine::Serial::SerializeTo(root, streamed)) return streamed.Finish();
    return TextFingerprint(Engine::Serial::Serialize(root));
}

} // namespace Quorvel::Project

#include "engine/serial/ObjectTemplate.h"

#include "engine/serial/JsonIn.h"

#include <charconv>
#include <climits>
#include <stdexcept>

namespace Engine::Serial {

namespace {
constexpr std::string_view kIdKey = "\"$id\":\"";
}

ObjectTemplate::ObjectTemplate(std::string_view text) {
    size_t from = 0;
    int expected = 1;
    for (size_t at = text.find(kIdKey); at != std::string_view::npos; at = text.find(kIdKey, from)) {
        const size_t digits = at + kIdKey.size();
        int id = 0;
        auto r = std::from_chars(text.data() + digits, text.data() + text.size(), id);
        if (r.ec != std::errc() || id != expected++) throw std::invalid_argument("template ids are not 1, 2, ...");
        pieces_.emplace_back(text.substr(from, digits - from));
        from = static_cast<size_t>(r.ptr - text.data());
    }
    pieces_.emplace_back(text.substr(from));
}

void ObjectTemplate::Write(Writer& w) const {
    JsonWriter& json = w.Json();
    json.Raw(pieces_[0]);
    char digits[16];
    for (size_t i = 1; i < pieces_.size(); ++i) {
        auto r = std::to_chars(digits, digits + sizeof digits, w.NewId());
        json.Continue(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
        json.Continue(pieces_[i]);
    }
}

size_t ObjectTemplate::Match(std::string_view text, int& firstId) const {
    size_t at = 0;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const std::string& piece = pieces_[i];
        if (text.size() - at < piece.size() || text.compare(at, piece.size(), piece) != 0) return 0;
        at += piece.size();
        if (i + 1 == pieces_.size()) break;
        // Ids as writers make them: no sign, no leading zero, each one more than the last.
        if (at >= text.size() || text[at] < '1' || text[at] > '9') return 0;
        int id = 0;
        auto r = std::from_chars(text.data() + at, text.data() + text.size(), id);
        if (r.ec != std::errc()) return 0;
        if (i == 0) {
            if (id > INT_MAX - Count()) return 0;
            firstId = id;
        } else if (id != firstId + static_cast<int>(i)) return 0;
        at = static_cast<size_t>(r.ptr - text.data());
    }
    return at;
}

bool ObjectTemplate::Read(Reader& r, JsonIn& in, Object& owner, DeferredMaker make) const {
    int first = 0;
    const size_t length = Match(in.TextFromHere(), first);
    if (length == 0) return false;
    if (in.TakeRaw().size() != length) throw JsonSyntaxError("invalid JSON at " + in.Where());
    r.DeferIds(first, Count(), owner, make);
    return true;
}

} // namespace Engine::Serial

/*
 * Records GPU work as a byte string that can be compared for equality. Begin opens the one shared
 * record, the calls for draws, clears, copies and acquired targets add to it, and End hands it out
 * and closes it. Textures an operation reads are put down before its write is counted, so one that
 * reads its own target refers to the earlier pixels. Work that cannot be described marks the
 * record as failed, and End then returns nothing.
 */
#include "engine/gpu/WorkDescription.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unordered_map>

namespace Engine {

namespace {
struct Open {
    bool on = false;
    bool ok = true;
    int writes = 0;
    WorkDescription out;
    std::unordered_map<const Texture*, int> written; // texture -> the write that made it ours
};
Open& S() {
    static Open s;
    return s;
}

template <typename T>
void Put(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    S().out.text.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void PutText(const std::string& t) {
    // The length goes first, so "ab" then "c" does not read the same as "a" then "bc".
    Put(t.size());
    S().out.text += t;
}

// A texture by where its pixels come from.
void Name(const std::shared_ptr<Texture>& tex) {
    Open& s = S();
    if (!tex) return PutText("none");
    // Tested first: once the work has written a target, its pixels follow from the text, not from
    // the outside write count.
    if (auto it = s.written.find(tex.get()); it != s.written.end()) {
        PutText("ours");
        Put(it->second);
        return;
    }
    auto* rt = dynamic_cast<RenderTexture*>(tex.get());
    if (!rt) return WorkDescription::Fail(); // an upload may change it unseen
    PutText("outside");
    Put(static_cast<const void*>(rt));
    Put(rt->Writes());
    s.out.read.push_back(tex);
}

// The map keeps the number of the first write. Later writes need no new name, since the text
// already holds them in order.
void Wrote(const std::shared_ptr<RenderTexture>& target, std::optional<glm::vec4> clearedTo) {
    Open& s = S();
    if (!target) return WorkDescription::Fail(); // the window
    const int n = s.writes++;
    auto& list = s.out.written;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& w) { return w.target == target; });
    // A target in neither the list nor the map was outside until now. One known from Acquired is
    // the work's own temporary and is not reported.
    if (it != list.end()) it->clearedTo = clearedTo;
    else if (!s.written.count(target.get())) list.push_back({target, clearedTo});
    // Later reads see what this work drew there.
    s.written.try_emplace(target.get(), n);
}

void Value(const PropertyValue* v) {
    if (!v) return PutText("default");
    // The type index keeps values of different types with equal bytes apart.
    Put(v->index());
    std::visit(
        [](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) Name(x);
            else if constexpr (std::is_same_v<T, std::vector<float>> || std::is_same_v<T, std::vector<glm::vec4>>) {
                Put(x.size());
                S().out.text.append(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(x[0]));
            } else if constexpr (std::is_trivially_copyable_v<T>) Put(x);
            else WorkDescription::Fail(); // a buffer
        },
        *v);
}
} // namespace

void WorkDescription::Begin() { S() = Open{true}; }

std::optional<WorkDescription> WorkDescription::End() {
    Open& s = S();
    const bool ok = s.on && s.ok;
    std::optional<WorkDescription> out = ok ? std::optional(std::move(s.out)) : std::nullopt;
    s = Open{};
    return out;
}

bool WorkDescription::Active() { return S().on; }

// Recording goes on after this; End looks at the flag.
void WorkDescription::Fail() { S().ok = false; }

void WorkDescription::Acquired(const std::shared_ptr<RenderTexture>& target) {
    Open& s = S();
    // Overwrites an earlier number, so a target taken again is not confused with its former use:
    // taken as 0 and drawn by write 1 it is still named 0, but taken again it is named 2.
    if (s.on && target) s.written[target.get()] = s.writes++;
}

void WorkDescription::Draw(const std::string& passName, const std::shared_ptr<RenderTexture>& target,
                           const std::vector<std::pair<std::string, const PropertyValue*>>& uniforms,
                           const int state[8], bool readsTarget, const glm::ivec4& viewport,
                           const std::optional<glm::ivec4>& area) {
    PutText("draw");
    PutText(passName);
    for (const auto& [name, value] : uniforms) {
        PutText(name);
        Value(value);
    }
    for (int i = 0; i < 8; ++i) Put(state[i]);
    Put(viewport);
    Put(area.has_value());
    if (area) Put(*area);
    // A draw that blends or covers part of its target keeps what was there.
    if (readsTarget || area ||
        viewport != glm::ivec4(0, 0, target ? target->Width() : 0, target ? target->Height() : 0))
        Name(target);
    // A draw leaves no single known colour, so an earlier clear of the target no longer counts.
    Wrote(target, std::nullopt);
}

void WorkDescription::Clear(const std::shared_ptr<RenderTexture>& target, const glm::vec4& colour) {
    PutText("clear");
    Put(colour);
    Wrote(target, colour);
}

void WorkDescription::Copy(const std::shared_ptr<Texture>& src, const std::shared_ptr<Texture>& dst) {
    PutText("copy");
    Name(src);
    auto rt = std::dynamic_pointer_cast<RenderTexture>(dst);
    if (!rt) return Fail();
    Wrote(rt, std::nullopt);
}

} // namespace Engine

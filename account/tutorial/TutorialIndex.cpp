/*
 * Turns the index text into groups of entries and loads the entries' thumbnails from the cache
 * folder. Parse fills the tree leniently: a member of the wrong kind falls back to a default and
 * an element that is not an object is skipped, so one bad entry doesn't lose the rest. The lookups
 * then work on that tree, either as copies by group name or as pointers into it. Those pointers
 * last only as long as Subs is left unchanged.
 */
#include "account/tutorial/TutorialIndex.h"

#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <filesystem>
#include <stdexcept>

namespace Quorvel::UI {
namespace {

using nlohmann::json;

constexpr std::uint64_t kMaxThumbBytes = 16u << 20;
// A card's picture: far more than any thumbnail, far less than what a lying header may claim.
constexpr std::uint64_t kMaxThumbPixels = 4096u * 4096u;

std::string text(const json& j, const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}
// A whole number within int's range; anything else reads as 0.
int integer(const json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number_integer()) return 0;
    // The parser stores non-negative integers as unsigned, so they are compared before narrowing:
    // 3000000000 gives 0 instead of a wrapped negative. Negative numbers take the signed path
    // below, and 2.0 is a float, so it was already turned away above.
    if (it->is_number_unsigned()) return it->get<std::uint64_t>() <= INT_MAX ? it->get<int>() : 0;
    const std::int64_t v = it->get<std::int64_t>();
    return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : 0;
}
bool boolean(const json& j, const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}
// The pointer leads into the parsed tree and is valid only while that tree lives.
const json* array(const json& j, const char* name) {
    auto it = j.find(name);
    return it != j.end() && it->is_array() ? &*it : nullptr;
}

} // namespace

// Any ".." is refused, even inside a name such as "a..b.png". A NUL is refused because a C file
// call would stop at it and open a shorter name.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

// On failure an earlier texture stays as it was. ReleaseTexture leaves width and height set, so
// test Texture, not the sizes, to learn whether a picture is loaded.
void TutorialDataSub::LoadTexture(const std::string& cacheDir) {
    if (!IsPlainFileName(Thumb)) return;
    const auto picture = Engine::Resources::ReadPicture((std::filesystem::path(cacheDir) / "Thumb" / Thumb).string(),
                                                        kMaxThumbBytes, kMaxThumbPixels);
    if (!picture) return;
    Texture = std::make_shared<std::vector<unsigned char>>(std::move(picture->pixels));
    TextureWidth = picture->width;
    TextureHeight = picture->height;
}

void TutorialData::Release() {
    for (auto& s : Subs) s.ReleaseTexture();
}

bool TutorialGroup::Parse(const std::string& text_) {
    // With exceptions off, bad text yields a discarded value that is not an object, so this
    // returns false with the old Name and Subs untouched.
    const json root = json::parse(text_, nullptr, false);
    if (!root.is_object()) return false;
    Name = text(root, "Name");
    // Clearing keeps a second Parse from appending, and makes pointers from an earlier
    // GetAllThumbSubs() invalid.
    Subs.clear();
    if (const json* groups = array(root, "Subs")) {
        for (const json& g : *groups) {
            if (!g.is_object()) continue;
            TutorialData data;
            data.Name = text(g, "Name");
            data.Info = text(g, "Info");
            if (const json* entries = array(g, "Subs")) {
                for (const json& e : *entries) {
                    if (!e.is_object()) continue;
                    TutorialDataSub s;
                    s.Simplize = boolean(e, "Simplize");
                    s.Type = integer(e, "Type");
                    s.Title = text(e, "Title");
                    s.Author = text(e, "Author");
                    s.Link = text(e, "Link");
                    s.Thumb = text(e, "Thumb");
                    s.Proj = text(e, "Proj");
                    s.Desc = text(e, "Desc");
                    s.Difficulty = integer(e, "Difficulty");
                    s.Tags = text(e, "Tags");
                    s.Date = text(e, "Date");
                    data.Subs.push_back(std::move(s));
                }
            }
            Subs.push_back(std::move(data));
        }
    }
    return true;
}

std::map<std::string, std::vector<TutorialDataSub>> TutorialGroup::GetGroups() const {
    std::map<std::string, std::vector<TutorialDataSub>> out;
    // emplace refuses a name already in the map, and two groups without a name clash as "". Parse
    // doesn't check this, so an index that parsed can still throw here. The copied entries share
    // their texture buffers with the originals, which keeps the pixels alive after Release().
    for (const auto& g : Subs)
        if (!out.emplace(g.Name, g.Subs).second) throw std::invalid_argument("two groups named " + g.Name);
    return out;
}

std::map<std::string, std::string> TutorialGroup::GetGroupInfos() const {
    std::map<std::string, std::string> out;
    for (const auto& g : Subs)
        if (!out.emplace(g.Name, g.Info).second) throw std::invalid_argument("two groups named " + g.Name);
    return out;
}

// The position in this list is the number FetchIndex reports to `onThumb`, so a change to the
// filter or the order must suit both users. An entry without a "Type" reads as 0 and is included.
std::vector<TutorialDataSub*> TutorialGroup::GetAllThumbSubs() {
    std::vector<TutorialDataSub*> out;
    for (auto& g : Subs)
        for (auto& s : g.Subs)
            if (s.Type == 0 && !s.Thumb.empty()) out.push_back(&s);
    return out;
}

void TutorialGroup::Release() {
    for (auto& g : Subs) g.Release();
}

} // namespace Quorvel::UI

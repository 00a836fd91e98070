/*
 * Decides whether a glTF model stays within the given limits before it is imported, and gives the
 * reason in `why` when it does not. `Check` runs two stages: `JsonText` takes the JSON out of a
 * plain or binary file, then `CheckJson` tests it for nesting, required compression, buffer sizes
 * and node tree, in that order. The order matters, since values are built only from text whose
 * nesting has passed, and the tree is walked only on a graph whose indexes `NodeGraph` has
 * checked. The first failure ends the work, and `why` is written only then.
 */
#include "project/GltfCheck.h"

#include "core/Extension.h"
#include "engine/platform/BoundedFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace Quorvel::Project {

namespace {

// Reads four bytes, lowest first, so 14 00 00 00 (hex) gives 20. The cast to unsigned char keeps
// bytes of 0x80 and above from being sign-extended over the higher bits. The caller must make sure
// that `at` + 4 does not pass the end of `b`.
std::uint32_t Le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// Stops the parse as soon as the nesting passes the limit, before any value is built.
struct DepthSax : nlohmann::json_sax<nlohmann::json> {
    int limit, depth = 0;
    bool tooDeep = false;
    std::string error;
    explicit DepthSax(int l) : limit(l) {}
    // Counts before comparing, so a nesting of exactly `limit` passes: with a limit of 2, `[[1]]`
    // is accepted and `[[[` stops at the third bracket. Returning false ends the parse without a
    // call to `parse_error`, so `tooDeep` is what tells this stop from a syntax error.
    bool Open() {
        tooDeep = ++depth > limit;
        return !tooDeep;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    // Closing a level gives its depth back, so siblings do not add up; only levels open at the
    // same time count.
    bool end_object() override { return --depth, true; }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return --depth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }
};

// The node graph, each node's children by index (glTF 1 names its nodes; they are numbered here).
std::vector<std::vector<std::size_t>> NodeGraph(const nlohmann::json& nodes) {
    std::vector<std::vector<std::size_t>> children;
    std::map<std::string, std::size_t> byName;
    std::vector<const nlohmann::json*> list;
    if (nodes.is_array())
        for (const auto& n : nodes) list.push_back(&n);
    else if (nodes.is_object())
        for (const auto& [name, n] : nodes.items()) {
            // The number is taken before the push, so a name maps to the position its node gets in
            // `list`.
            byName.emplace(name, list.size());
            list.push_back(&n);
        }
    children.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A node that is not an object keeps its place as a leaf, so the indexes of the others
        // stay right.
        if (!list[i]->is_object()) continue;
        auto it = list[i]->find("children");
        if (it == list[i]->end() || !it->is_array()) continue;
        for (const auto& c : *it) {
            // The range is tested in 64 bits before narrowing. Negative or too large indexes and
            // unknown names are dropped, so each stored index is below `list.size()`; `CheckTree`
            // relies on this and indexes without a test.
            if (c.is_number_unsigned() && c.get<std::uint64_t>() < list.size())
                children[i].push_back(static_cast<std::size_t>(c.get<std::uint64_t>()));
            else if (c.is_string())
                if (auto f = byName.find(c.get<std::string>()); f != byName.end()) children[i].push_back(f->second);
        }
    }
    return children;
}

// Depth and size of the tree the importer would build from each node, without recursion: a
// child met again on the current path is a cycle; a node's size counts every use of a shared child.
bool CheckTree(const std::vector<std::vector<std::size_t>>& children, const GltfCheck::Limits& limits,
               std::string& why) {
    enum : char { White, OnPath, Done };
    const std::size_t n = children.size();
    std::vector<char> state(n, White);
    std::vector<int> height(n, 1);
    std::vector<std::size_t> size(n, 1);
    struct Step {
        std::size_t node, next;
    };
    std::vector<Step> stack;
    for (std::size_t start = 0; start < n; ++start) {
        if (state[start] != White) continue;
        stack.push_back({start, 0});
        state[start] = OnPath;
        while (!stack.empty()) {
            // `top` refers into the vector, so a push or pop invalidates it: `next` is advanced
            // before the push, and the node number is copied before the pop.
            Step& top = stack.back();
            if (top.next < children[top.node].size()) {
                const std::size_t c = children[top.node][top.next++];
                if (state[c] == OnPath) {
                    why = "its node tree has a cycle";
                    return false;
                }
                // A child already Done is not walked again; its stored height and size are reused
                // below, so shared children cost no second walk.
                if (state[c] == White) {
                    state[c] = OnPath;
                    stack.push_back({c, 0});
                }
                continue;
            }
            const std::size_t node = top.node;
            stack.pop_back();
            state[node] = Done;
            // The children are all Done here, so their values are final. If node 0 lists node 1
            // twice and node 1 lists node 2 twice, the sizes are 1, 3 and 7 from the leaf up. Such
            // doubling grows fast with depth, so the sum is capped at one above the limit, which
            // still fails the test below but cannot overflow.
            for (std::size_t c : children[node]) {
                height[node] = std::max(height[node], height[c] + 1);
                size[node] = std::min(limits.nodes + 1, size[node] + size[c]);
            }
            if (height[node] > limits.nodeDepth) {
                why = "its node tree is more than " + std::to_string(limits.nodeDepth) + " levels deep";
                return false;
            }
            if (size[node] > limits.nodes) {
                why = "its node tree has more than " + std::to_string(limits.nodes) + " nodes";
                return false;
            }
        }
    }
    return true;
}

// Geometry compressions the importer cannot decode: a file that requires one has no plain
// vertices to fall back on.
constexpr const char* kCompressions[] = {"EXT_meshopt_compression", "KHR_meshopt_compression",
                                         "KHR_draco_mesh_compression"};

} // namespace

// Returns the first match in the file's order, or "" when there is none. Only `extensionsRequired`
// is read, so a file that merely uses a compression without requiring it passes.
std::string GltfCheck::RequiredCompression(const nlohmann::json& doc) {
    auto required = doc.find("extensionsRequired");
    if (required == doc.end() || !required->is_array()) return "";
    for (const auto& e : *required)
        if (e.is_string())
            for (const char* c : kCompressions)
                if (e.get<std::string>() == c) return c;
    return "";
}

bool GltfCheck::CheckJson(const std::string& json, const Limits& limits, std::string& why) {
    DepthSax sax(limits.jsonDepth);
    if (!nlohmann::json::sax_parse(json, &sax)) {
        why = sax.tooDeep ? "its JSON is nested more than " + std::to_string(limits.jsonDepth) + " levels deep"
                          : "its JSON cannot be read (" + sax.error + ")";
        return false;
    }
    // Parses without exceptions: a failure gives a discarded value, which is not an object and is
    // refused below.
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) {
        why = "its JSON is not an object";
        return false;
    }
    if (const std::string compression = RequiredCompression(doc); !compression.empty()) {
        why = Extension::LocString("_model_compression_not_supported") + " (" + compression + ")";
        return false;
    }
    // `items()` walks both an array and an object of buffers, so both glTF layouts are covered.
    if (auto buffers = doc.find("buffers"); buffers != doc.end())
        for (const auto& [name, b] : buffers->items()) {
            (void)name;
            if (!b.is_object()) continue;
            auto length = b.find("byteLength");
            // Compared as double, so integer and fractional lengths take the same test; a length
            // equal to the limit passes, a negative one is refused.
            if (length != b.end() && length->is_number() &&
                !(length->get<double>() >= 0 && length->get<double>() <= double(limits.bufferBytes))) {
                why = "a buffer claims more bytes than a model file may hold";
                return false;
            }
        }
    auto nodes = doc.find("nodes");
    return nodes == doc.end() || CheckTree(NodeGraph(*nodes), limits, why);
}

bool GltfCheck::JsonText(Engine::BoundedFile& file, bool binary, std::string& json, std::string& why) {
    const std::uint64_t size = file.Size();
    // Gives all the bytes asked for or an empty string, never a part. The string is allocated
    // before reading, so callers bound the count by the file's size first.
    auto read = [&](std::uint64_t at, std::uint64_t bytes) {
        std::string out(static_cast<std::size_t>(bytes), '\0');
        if (!file.Seek(at) || file.Read(out.data(), out.size()) != out.size()) out.clear();
        return out;
    };
    if (!binary) {
        json = read(0, size);
        if (json.size() != size) {
            why = "the file could not be read to its end";
            return false;
        }
        return true;
    }
    // Header: "glTF", version, length; version 2 then has chunks (length, type, data), the JSON
    // first; version 1 one scene of sceneLength bytes after a 20-byte header.
    const std::string header = read(0, 20 <= size ? 20 : 12);
    // Twenty bytes are read when the file has them, because version 1 needs the fields up to byte
    // 19. A file under 12 bytes gives an empty header and is refused here.
    if (header.size() < 12 || header.compare(0, 4, "glTF") != 0) {
        why = "it is not a binary glTF file";
        return false;
    }
    const std::uint32_t version = Le32(header, 4);
    const std::uint64_t length = Le32(header, 8);
    if (length > size || length < 12) {
        why = "its header claims " + std::to_string(length) + " bytes but the file has " + std::to_string(size);
        return false;
    }
    if (version == 1) {
        // The header size is tested first, so the read at 12 stays inside it. The sum is made in
        // 64 bits, where a huge scene length cannot wrap around to a small one.
        if (header.size() < 20 || length < 20 || 20 + std::uint64_t(Le32(header, 12)) > length) {
            why = "its scene claims more bytes than the file has";
            return false;
        }
        json = read(20, Le32(header, 12));
        return true;
    }
    // With a length of exactly 12 the loop never runs; clearing leaves no earlier text of the
    // caller, and `CheckJson` refuses the empty one.
    json.clear();
    for (std::uint64_t at = 12; at < length;) {
        const std::string chunkHeader = at + 8 <= length ? read(at, 8) : std::string();
        if (chunkHeader.size() != 8) {
            why = "its last chunk is cut off";
            return false;
        }
        const std::uint64_t chunk = Le32(chunkHeader, 0);
        // With a length of 100, a first chunk of 80 bytes just fits (12 + 8 + 80) and one of 81 is
        // refused.
        if (at + 8 + chunk > length) {
            why = "a chunk claims " + std::to_string(chunk) + " bytes but the file has " + std::to_string(length);
            return false;
        }
        // Later chunks have only their headers read, to check their sizes. Each pass advances by
        // at least 8, so empty chunks cannot stall the loop.
        if (at == 12) json = read(at + 8, chunk);
        at += 8 + chunk;
    }
    return true;
}

bool GltfCheck::Check(Engine::BoundedFile& file, bool binary, const Limits& limits, std::string& why) {
    std::string json;
    return JsonText(file, binary, json, why) && CheckJson(json, limits, why);
}

} // namespace Quorvel::Project

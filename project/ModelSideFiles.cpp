/*
 * Finds the files a model refers to by scanning its JSON or text lines, without importing it, and
 * copies them along with the model. Of picks a reader by extension, and the readers pass names
 * through Add, which normalises and merges them into one list. CopyInto resolves that list twice,
 * against the source folder and against the Models folder, and reports what it could not bring. A
 * model that can't be read or parsed yields an empty list rather than an error, so an empty list
 * does not prove that a model needs nothing.
 */
#include "project/ModelSideFiles.h"

#include "engine/platform/BoundedFile.h"
#include "project/GltfCheck.h"
#include "project/ModelImporter.h"
#include "project/ProjectFiles.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace Quorvel::Project {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Backslashes become slashes before the comparison, so "tex\a.png" and "tex/a.png" merge into one
// entry, which keeps the place of its first mention.
void Add(std::vector<ModelSideFiles::Named>& out, std::string name, bool required) {
    std::replace(name.begin(), name.end(), '\\', '/');
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    if (name.empty()) return;
    for (auto& n : out)
        if (n.name == name) {
            // Being required wins over being optional, whichever mention came first.
            n.required = n.required || required;
            return;
        }
    out.push_back({std::move(name), required});
}

// Each entry of a glTF 2 array or a glTF 1 dictionary.
template <class F>
void Each(const nlohmann::json& doc, const char* key, F&& f) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    for (const auto& [name, entry] : it->items()) {
        (void)name;
        if (entry.is_object()) f(entry);
    }
}

void FromGltf(const std::string& path, bool binary, std::vector<ModelSideFiles::Named>& out) {
    Engine::BoundedFile file;
    std::string json, why;
    if (!file.Open(path, ModelImporter::kMaxFileBytes, &why) || !GltfCheck::JsonText(file, binary, json, why)) return;
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // so ends the function at the next test.
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) return;
    auto uriOf = [](const nlohmann::json& entry) {
        auto uri = entry.find("uri");
        return uri != entry.end() && uri->is_string() ? uri->get<std::string>() : std::string();
    };
    auto add = [&](const nlohmann::json& entry, bool required) {
        const std::string uri = uriOf(entry);
        // Searching back from position 0 makes rfind a prefix test. It looks at the URI before
        // decoding, since embedded data is marked by its raw scheme.
        if (!uri.empty() && uri.rfind("data:", 0) != 0) Add(out, ModelSideFiles::DecodeUri(uri), required);
    };
    Each(doc, "buffers", [&](const nlohmann::json& b) { add(b, true); });
    Each(doc, "images", [&](const nlohmann::json& i) { add(i, false); });
}

// The words of a line after its keyword.
std::string Rest(const std::string& line, size_t keyword) {
    size_t at = keyword;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    return line.substr(at);
}

// An MTL's texture lines ("map_Kd -s 1 1 1 wood.png", "bump brick.png"): the file is the last word.
void FromMtl(const fs::path& mtl, std::vector<ModelSideFiles::Named>& out) {
    std::string text;
    if (!Engine::BoundedFile::ReadAll(mtl.string(), ModelImporter::kMaxFileBytes, text)) return;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key, word, last;
        words >> key;
        const std::string k = Lower(key);
        // Keywords are compared in lower case, so "map_Kd" and "MAP_KD" both count, while a line
        // such as "Kd 1 0 0" is passed over.
        if (k.rfind("map_", 0) != 0 && k != "bump" && k != "disp" && k != "decal" && k != "refl" && k != "norm")
            continue;
        while (words >> word) last = word;
        // The importer looks for it beside the model, wherever the library lies.
        if (!last.empty()) Add(out, last, false);
    }
}

void FromObj(const std::string& path, std::vector<ModelSideFiles::Named>& out) {
    std::string text;
    if (!Engine::BoundedFile::ReadAll(path, ModelImporter::kMaxFileBytes, text)) return;
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> libraries;
    while (std::getline(lines, line)) {
        size_t start = 0;
        while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
        // The keyword must be followed by a space or tab: "mtllib a.mtl" matches, "mtllibs a.mtl"
        // does not. On a blank line start equals the size, which compare still accepts.
        if (line.compare(start, 6, "mtllib") == 0 && start + 6 < line.size() &&
            std::isspace(static_cast<unsigned char>(line[start + 6]))) {
            // The importer reads the rest of the line as one name.
            std::string name = Rest(line, start + 6);
            if (!name.empty() && name.back() == '\r') name.pop_back();
            Add(out, name, false); // without it the meshes still load, plain
            libraries.push_back(out.back().name);
        }
    }
    const fs::path folder = fs::path(path).parent_path();
    // The importer falls back to the library named like the model.
    std::error_code ec;
    // For "car.obj" this is "car.mtl" in the same folder. It is listed only when it exists, so a
    // model without one does not report it as missing.
    const fs::path own = fs::path(path).replace_extension(".mtl");
    if (fs::is_regular_file(own, ec)) {
        Add(out, own.filename().string(), false);
        libraries.push_back(own.filename().string());
    }
    // A library is opened only when it lies inside the model's folder; one that leads elsewhere
    // stays in the list by name, but its textures are not looked up.
    for (const auto& lib : libraries)
        if (ProjectFiles::IsInside(folder, folder / lib)) FromMtl(folder / lib, out);
}

} // namespace

// Replaces each "%" followed by two hex digits with the byte they give: in "a%20b" the digits "20"
// are 32, a space, and the index skips past them to "b". A "%" without two hex digits after it, as
// in "50%", is kept as it stands, so stoi never sees text it would throw on.
std::string ModelSideFiles::DecodeUri(const std::string& uri) {
    std::string out;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
            out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}

// Formats other than glTF and OBJ, FBX among them, give an empty list.
std::vector<ModelSideFiles::Named> ModelSideFiles::Of(const std::string& modelPath) {
    std::vector<Named> out;
    const std::string ext = Lower(fs::path(modelPath).extension().string());
    if (ext == ".gltf" || ext == ".glb") FromGltf(modelPath, ext == ".glb", out);
    else if (ext == ".obj") FromObj(modelPath, out);
    return out;
}

ModelSideFiles::Copied ModelSideFiles::CopyInto(const std::string& modelPath, const std::string& modelsFolder) {
    Copied result;
    std::error_code ec;
    const fs::path src(modelPath), models(modelsFolder);
    fs::create_directories(models, ec);
    const fs::path copy = models / src.filename();
    // A model picked from the Models folder is already its own copy; equivalent catches that,
    // because copying a file onto itself fails. Otherwise a file of the same name there is
    // overwritten.
    if (!fs::is_regular_file(src, ec) ||
        (!fs::equivalent(src, copy, ec) && !fs::copy_file(src, copy, fs::copy_options::overwrite_existing, ec)))
        return result;
    result.model = copy.string();
    const fs::path folder = src.parent_path();
    for (const auto& named : Of(modelPath)) {
        // Normalising comes before the folder tests, so "a/../b.png" is judged as "b.png", while
        // "../b.png" ends up above the folder and is reported as missing.
        const fs::path from = (folder / named.name).lexically_normal();
        const fs::path to = (models / named.name).lexically_normal();
        bool copied = false;
        if (ProjectFiles::IsInside(folder, from) && ProjectFiles::IsInside(models, to) &&
            fs::is_regular_file(from, ec)) {
            fs::create_directories(to.parent_path(), ec);
            copied = fs::equivalent(from, to, ec) || fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        }
        // A refused name, an absent file and a failed copy count alike, and the loop goes on, so
        // the caller gets the full list at once.
        if (!copied) {
            result.missing.push_back(named.name);
            result.requiredMissing = result.requiredMissing || named.required;
        }
    }
    return result;
}

} // namespace Quorvel::Project

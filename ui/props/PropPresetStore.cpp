/*
 * Turns a prop and a preset name into a file and does the work on it, keeping no state between
 * calls. Listing and saving start from the prop's folder, while reading, deleting and renaming go
 * through PathOf, which checks the name too. Save takes text that is already serialized; Read
 * turns the text back into an object.
 */
#include "ui/props/PropPresetStore.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/serial/Serializer.h"
#include "model/params/NData.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Quorvel::UI {

namespace fs = std::filesystem;

std::string PropPresetStore::Root() { return Env::DataPresetDir(); }

bool PropPresetStore::IsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    // The unsigned type matters: bytes from 0x80 up, as in UTF-8 names, would be negative in a
    // signed char and fail the test against 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == '|') return false;
    return true;
}

std::string PropPresetStore::FolderOf(const Data::NData& prop) {
    const std::string kind = prop.GetPresetFolder();
    if (!IsSafeName(kind)) {
        Engine::Log::Warning("preset folder name refused:" + kind);
        return "";
    }
    const fs::path folder = fs::path(Root()) / kind;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder.string();
}

std::optional<std::string> PropPresetStore::PathOf(const Data::NData& prop, const std::string& name) {
    const std::string folder = FolderOf(prop);
    if (folder.empty() || !IsSafeName(name)) return std::nullopt;
    // Both sides are resolved, so a link in the folder's own path does not upset the comparison,
    // while a name that links to somewhere else has another parent and is refused.
    const fs::path base = fs::weakly_canonical(folder);
    const fs::path path = fs::weakly_canonical(base / name);
    if (path.parent_path() != base) return std::nullopt;
    return path.string();
}

std::vector<std::string> PropPresetStore::List(const Data::NData& prop) {
    std::vector<std::string> files;
    const std::string folder = FolderOf(prop);
    if (folder.empty()) return files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
    return files;
}

std::string PropPresetStore::NextName(const std::string& folder, const std::string& base) {
    std::error_code ec;
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        (void)entry;
        ++count;
    }
    // With Preset1 to Preset3 and base "Preset", deleting Preset1 leaves a count of 2. The first
    // choice is then Preset3, which is taken, so the name becomes Preset30.
    const std::string first = base + std::to_string(count + 1);
    std::string name = first;
    for (int i = 0; fs::exists(fs::path(folder) / name, ec); ++i) name = first + std::to_string(i);
    return name;
}

std::optional<std::string> PropPresetStore::Save(const Data::NData& prop, const std::string& content) {
    const std::string folder = FolderOf(prop);
    if (folder.empty()) return std::nullopt;
    const std::string name = NextName(folder, Extension::LocString("_preset"));
    std::ofstream out(fs::path(folder) / name, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes the buffer, so a late write error shows in the stream only after this. The
    // partial file is then removed, or List would offer it.
    out.close();
    if (!out) {
        Engine::Log::Warning("save preset failed:" + (fs::path(folder) / name).string());
        std::error_code ec;
        fs::remove(fs::path(folder) / name, ec);
        return std::nullopt;
    }
    return name;
}

std::shared_ptr<Data::NData> PropPresetStore::Read(const Data::NData& prop, const std::string& name) {
    const auto path = PathOf(prop, name);
    if (!path) {
        Engine::Log::Warning("load preset failed:" + name);
        return nullptr;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        Engine::Log::Warning("load preset failed:" + *path);
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto object = Engine::Serial::Deserialize(text.str(), prop.GetTypeInfo(), &error);
    auto loaded = std::dynamic_pointer_cast<Data::NData>(object);
    // The class must match exactly: an object of a derived class is refused as well.
    if (!loaded || &loaded->GetTypeInfo() != &prop.GetTypeInfo()) {
        Engine::Log::Warning("load preset failed:" + *path + (error.empty() ? "" : " " + error));
        return nullptr;
    }
    return loaded;
}

bool PropPresetStore::Delete(const Data::NData& prop, const std::string& name) {
    const auto path = PathOf(prop, name);
    std::error_code ec;
    return path && fs::remove(*path, ec);
}

bool PropPresetStore::Rename(const Data::NData& prop, const std::string& from, const std::string& to) {
    const auto a = PathOf(prop, from), b = PathOf(prop, to);
    std::error_code ec;
    // The check comes first because a rename can replace an existing file. It also makes renaming
    // a preset to its own name return false.
    if (!a || !b || fs::exists(*b, ec)) return false;
    fs::rename(*a, *b, ec);
    return !ec;
}

} // namespace Quorvel::UI

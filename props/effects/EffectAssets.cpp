/*
 * Turns effect paths into loaded assets and instances. Load checks the cache, then Read validates
 * the path, parses the JSON record, resolves its class, shaders and images, and gives up with null
 * at the first required piece that fails. Hits and misses both go into one process-wide cache
 * guarded by a single mutex. Instantiate then asks the class registry for an object and copies the
 * asset's fields into it, so GPU resources are shared while each prop has its own object.
 */
#include "props/effects/EffectAssets.h"

#include "engine/gpu/ComputeShader.h"

#include "engine/gpu/Shader.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "props/effects/AEClassRegistry.h"
#include "props/effects/AssetEffect.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <mutex>

namespace Quorvel::AE {

QV_SERIAL_REGISTER(EffectShaderSlot, "Quorvel.AE.EffectShaderSlot", Engine::Serial::Object) {
    b.Field("Slot", &EffectShaderSlot::Slot).Field("Shader", &EffectShaderSlot::Shader);
}

QV_SERIAL_REGISTER(EffectClassValue, "Quorvel.AE.EffectClassValue", Engine::Serial::Object) {
    b.Field("Name", &EffectClassValue::Name).Field("Value", &EffectClassValue::Value);
}

QV_SERIAL_REGISTER(EffectParamRename, "Quorvel.AE.EffectParamRename", Engine::Serial::Object) {
    b.Field("From", &EffectParamRename::From).Field("To", &EffectParamRename::To);
}

// These strings are the JSON keys; changing one stops existing asset files from filling that
// field.
QV_SERIAL_REGISTER(EffectAssetFile, "Quorvel.AE.EffectAssetFile", Engine::Serial::Object) {
    b.Field("Class", &EffectAssetFile::Class)
        .Field("Shader", &EffectAssetFile::Shader)
        .Field("Textures", &EffectAssetFile::Textures)
        .Field("Cubemaps", &EffectAssetFile::Cubemaps)
        .Field("ClassShaders", &EffectAssetFile::ClassShaders)
        .Field("ClassComputes", &EffectAssetFile::ClassComputes)
        .Field("ClassValues", &EffectAssetFile::ClassValues)
        .Field("Params", &EffectAssetFile::Params)
        .Field("Renamed", &EffectAssetFile::Renamed)
        .Field("StandIn", &EffectAssetFile::StandIn)
        .Field("Note", &EffectAssetFile::Note);
}

namespace {

// Empty parts are kept: "_Fill//_A" gives "_Fill", "" and "_A", and a trailing slash gives a last
// empty part, which IsPart then refuses. The result has at least one element, so CheckPath can
// read parts[0].
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

// A lone "_" is too short. The cast matters because isalnum is undefined for negative char values,
// which non-ASCII bytes can produce.
bool IsPart(const std::string& part) {
    if (part.size() < 2 || part[0] != '_') return false;
    for (char c : part)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// An image resource as a texture (rows bottom first, as GL wants them).
std::shared_ptr<Engine::Texture> LoadTexture(const std::string& resource) {
    auto image = Engine::Resources::LoadImage(resource);
    return image ? Engine::Texture2D::FromImage(*image, resource) : nullptr;
}

// Stops at the first failure instead of skipping it: an image's position in the list becomes its
// binding number, so a gap would shift those after it.
bool LoadTextures(const std::vector<std::string>& names, std::vector<std::shared_ptr<Engine::Texture>>& out,
                  const std::string& path) {
    for (const auto& name : names) {
        auto tex = LoadTexture(name);
        if (!tex) {
            Engine::Log::Error("effect asset " + path + ": can't load texture " + name);
            return false;
        }
        out.push_back(std::move(tex));
    }
    return true;
}

// A fallback shader counts as a failure, so the asset is refused rather than drawn with a
// substitute.
std::shared_ptr<Engine::Shader> LoadShader(const std::string& name, const std::string& path) {
    if (Engine::Shader::PathFor(name).empty()) {
        Engine::Log::Error("effect asset " + path + " names no usable shader: \"" + name + "\"");
        return nullptr;
    }
    auto shader = Engine::Shader::Find(name);
    if (!shader || shader->IsFallback()) {
        Engine::Log::Error("effect asset " + path + ": shader " + name + " does not load");
        return nullptr;
    }
    return shader;
}

std::shared_ptr<const EffectAsset> Read(const std::string& path) {
    const std::string why = EffectAssets::CheckPath(path);
    if (!why.empty()) {
        Engine::Log::Error("effect path refused (" + why + "): " + path);
        return nullptr;
    }
    auto file = Engine::Resources::Find(EffectAssets::ResourcePath(path), {".json"});
    if (!file) return nullptr; // no such asset: the host reports it
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Stands as the reason when the stream failed and Deserialize never ran to supply its own.
    std::string error = "unreadable file";
    auto record = in ? Engine::Serial::Deserialize<EffectAssetFile>(text.str(), &error) : nullptr;
    if (!record) {
        Engine::Log::Error("effect asset " + path + " can't be read: " + error);
        return nullptr;
    }
    // Checked before any shader or image is loaded, so a wrong class name costs only the parse.
    if (!AEClassRegistry::Has(record->Class)) {
        Engine::Log::Error("effect asset " + path + " names an unknown class " + record->Class);
        return nullptr;
    }
    auto shader = LoadShader(record->Shader, path);
    if (!shader) return nullptr;
    auto asset = std::make_shared<EffectAsset>();
    // A null entry fails the whole asset here, whereas null class values and renames below are
    // skipped. If two entries share a slot, the later one replaces the earlier.
    for (const auto& slot : record->ClassShaders) {
        auto extra = slot ? LoadShader(slot->Shader, path) : nullptr;
        if (!extra) return nullptr;
        asset->ClassShaders[slot->Slot] = std::move(extra);
    }
    for (const auto& slot : record->ClassComputes) {
        auto cs = slot ? Engine::ComputeShader::Find(slot->Shader) : nullptr;
        if (!cs) {
            Engine::Log::Error("effect asset " + path + ": compute shader " + (slot ? slot->Shader : "") +
                               " does not load");
            return nullptr;
        }
        asset->ClassComputes[slot->Slot] = std::move(cs);
    }
    for (const auto& v : record->ClassValues)
        if (v) asset->ClassValues[v->Name] = v->Value;
    asset->Path = path;
    // CheckPath accepts only paths of two or more parts, so there is a slash to find.
    asset->Name = path.substr(path.rfind('/') + 1);
    asset->ClassName = record->Class;
    asset->Shader = std::move(shader);
    asset->Params = record->Params;
    for (const auto& r : record->Renamed)
        if (r && !r->From.empty() && !r->To.empty()) asset->Renamed.emplace_back(r->From, r->To);
    asset->StandIn = record->StandIn;
    if (!LoadTextures(record->Textures, asset->Textures, path) ||
        !LoadTextures(record->Cubemaps, asset->Cubemaps, path))
        return nullptr;
    return asset;
}

struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const EffectAsset>> assets; // misses stored as null
    std::map<std::string, std::shared_ptr<Engine::Texture>> textures; // the same
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

} // namespace

// The empty test must come before front(). The last test counts parts: "_Effect/_Invert" passes
// with two, "_Effect/_AssetStore" is refused as a bare folder, and
// "_Effect/_AssetStore/_Blur/_GaussianBlur" passes with four.
std::string EffectAssets::CheckPath(const std::string& path) {
    if (path.empty()) return "empty";
    if (path.find('\\') != std::string::npos) return "backslash";
    if (path.front() == '/') return "absolute";
    if (path.find("..") != std::string::npos) return "parent folder";
    const auto parts = Split(path);
    for (const auto& p : parts)
        if (!IsPart(p)) return "bad part \"" + p + "\"";
    const bool ok = (parts[0] == "_Effect" && parts.size() == 2 && parts[1] != "_AssetStore") ||
                    (parts[0] == "_Effect" && parts.size() == 4 && parts[1] == "_AssetStore") ||
                    (parts[0] == "_Fill" && parts.size() == 3);
    return ok ? "" : "not an effect path";
}

// The lock is not held during Read, so a slow load doesn't block lookups of other paths. Two
// threads may therefore read the same asset at once; emplace keeps the first result stored and
// both return it. A miss also stays until ClearCache, so a file added later isn't noticed.
std::shared_ptr<const EffectAsset> EffectAssets::Load(const std::string& path) {
    auto& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.assets.find(path); it != cache.assets.end()) return it->second;
    }
    auto asset = Read(path);
    std::lock_guard lock(cache.mutex);
    return cache.assets.emplace(path, std::move(asset)).first->second;
}

// Renamed and StandIn are not carried over; DataEffect reads the renames from the asset itself.
std::shared_ptr<AssetEffect> EffectAssets::Instantiate(const EffectAsset& asset) {
    auto ae = AEClassRegistry::Create(asset.ClassName);
    if (!ae) return nullptr;
    ae->Name = asset.Name;
    ae->Shader = asset.Shader;
    ae->Textures = asset.Textures;
    ae->Cubemaps = asset.Cubemaps;
    ae->ClassShaders = asset.ClassShaders;
    ae->ClassComputes = asset.ClassComputes;
    ae->ClassValues = asset.ClassValues;
    ae->Params = asset.Params;
    return ae;
}

std::shared_ptr<AssetEffect> EffectAssets::Instantiate(const std::string& path) {
    auto asset = Load(path);
    return asset ? Instantiate(*asset) : nullptr;
}

// Works like Load, with its own map keyed by resource name. Images listed in an asset file are
// loaded by Read without passing through this map.
std::shared_ptr<Engine::Texture> EffectAssets::Texture(const std::string& resource) {
    auto& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.textures.find(resource); it != cache.textures.end()) return it->second;
    }
    auto tex = LoadTexture(resource);
    std::lock_guard lock(cache.mutex);
    return cache.textures.emplace(resource, std::move(tex)).first->second;
}

// Instances and textures already handed out stay alive through their shared pointers; only later
// lookups load again.
void EffectAssets::ClearCache() {
    auto& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.assets.clear();
    cache.textures.clear();
}

} // namespace Quorvel::AE

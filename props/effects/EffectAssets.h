#pragma once
// Effect assets by resource path. The asset at "_Effect/_AssetStore/_Blur/_GaussianBlur" is the
// file resources/effects/_Effect/_AssetStore/_Blur/_GaussianBlur.json:
//
//   {
//     "Class": "AESinglePass",                    effect class (AEClassRegistry); "AssetEffect" if absent
//     "Shader": "Quorvel/Effects/_Invert",        shader of the base material (pass 0 writes the image)
//     "Textures": ["effects/Textures/noise"],     image resources, bound as "_texture0", ...
//     "Cubemaps": [],                             image resources, bound as "_cubemap0", ...
//     "ClassShaders": [{"Slot": "ShaderOld", "Shader": "Quorvel/Effects/_GlowOld"}],
//                                                 further shaders a class asks for by slot name
//     "ClassComputes": [{"Slot": "m_computeShader", "Shader": "WaterCaustics"}],
//                                                 compute shaders (resources/compute/) by slot name
//     "ClassValues": [{"Name": "Source", "Value": 1}], further numbers a class reads by name
//     "Params": [ { "Name": "_amount", "Type": 0, "Float": 1, "FloatMin": 0, "FloatMax": 1 } ],
//     "Renamed": [{"From": "_length", "To": "_radius"}],
//                                                 keys earlier versions stored a parameter under
//     "StandIn": true,                            the look is a placeholder, not the effect itself
//     "Note": "..."                               free text for authors
//   }
//
// Params are AEParam descriptors as the serializer writes them (Type is the EParam number). The
// asset's Name is the path's last component. Loaded assets are shared and read only; each prop
// makes its own instance with Instantiate.
#include "engine/serial/Serializer.h"
#include "model/params/AEParam.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class ComputeShader;
class Shader;
class Texture;
} // namespace Engine

namespace Quorvel::AE {

class AssetEffect;

// A further shader of an asset, named by the slot its class reads.
class EffectShaderSlot : public Engine::Serial::Object {
    QV_SERIAL_CLASS(EffectShaderSlot)
    std::string Slot;
    std::string Shader;
};

// A further number of an asset, named by the field its class reads.
class EffectClassValue : public Engine::Serial::Object {
    QV_SERIAL_CLASS(EffectClassValue)
    std::string Name;
    float Value = 0.0f;
};

// A parameter key of earlier versions of an asset and the key it has now.
class EffectParamRename : public Engine::Serial::Object {
    QV_SERIAL_CLASS(EffectParamRename)
    std::string From;
    std::string To;
};

// The stored form of an effect asset.
class EffectAssetFile : public Engine::Serial::Object {
    QV_SERIAL_CLASS(EffectAssetFile)
    std::string Class = "AssetEffect";
    std::string Shader;
    std::vector<std::string> Textures;
    std::vector<std::string> Cubemaps;
    std::vector<std::shared_ptr<EffectShaderSlot>> ClassShaders;
    std::vector<std::shared_ptr<EffectShaderSlot>> ClassComputes;
    std::vector<std::shared_ptr<EffectClassValue>> ClassValues;
    Data::AEParamList Params;
    std::vector<std::shared_ptr<EffectParamRename>> Renamed;
    bool StandIn = false;
    std::string Note;
};

// A loaded asset.
struct EffectAsset {
    std::string Path;
    std::string Name;
    std::string ClassName;
    std::shared_ptr<Engine::Shader> Shader;
    std::vector<std::shared_ptr<Engine::Texture>> Textures;
    std::vector<std::shared_ptr<Engine::Texture>> Cubemaps;
    std::map<std::string, std::shared_ptr<Engine::Shader>> ClassShaders;
    std::map<std::string, std::shared_ptr<Engine::ComputeShader>> ClassComputes;
    std::map<std::string, float> ClassValues;
    Data::AEParamList Params;
    std::vector<std::pair<std::string, std::string>> Renamed; // (earlier key, current key)
    bool StandIn = false;
};

class EffectAssets {
public:
    // Why a path stored in a project is refused, or "" when it has one of the catalogue's forms:
    // "_Effect/<name>", "_Effect/_AssetStore/<category>/<name>", "_Fill/<category>/<name>",
    // every part "_" followed by letters, digits and "_".
    static std::string CheckPath(const std::string& path);

    // The asset at the path; null when the path is refused (logged), has no file, or the file is
    // broken (logged). Results are cached for the run, misses included.
    static std::shared_ptr<const EffectAsset> Load(const std::string& path);
    // A new instance of the asset's class carrying its shader, textures and descriptors; null
    // when there is no asset.
    static std::shared_ptr<AssetEffect> Instantiate(const std::string& path);
    static std::shared_ptr<AssetEffect> Instantiate(const EffectAsset& asset);

    // The resource folder of effect assets, and the resource path of one.
    static constexpr const char* kFolder = "effects/";
    static std::string ResourcePath(const std::string& path) { return kFolder + path; }

    // The image resource at a path as a texture, loaded once for the run (misses too); null when
    // there is none.
    static std::shared_ptr<Engine::Texture> Texture(const std::string& resource);

    // Forgets every loaded asset (tests that change the resource folder).
    static void ClearCache();
};

} // namespace Quorvel::AE

/*
 * Moves stored props to the current data version through a table of steps, each limited to a class
 * and to versions below a bound. Patch sends every prop of a tree through PatchData and then
 * stamps the project's setting. PatchPaths rewrites only the DataPath member and stamps nothing,
 * so a later Patch still sees those props as old, and a step can meet a path that was already
 * rewritten.
 */
#include "project/VersionPatcher.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/serial/Serializer.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "project/EffectPaths.h"
#include "project/ProjectHooks.h"

#include <exception>

namespace Quorvel::Project {

using Engine::Serial::JsonValue;

namespace {

constexpr const char* kDataPath = "DataPath";
constexpr const char* kEffectClass = "Quorvel.Data.DataEffect";

bool ClassMatches(const Engine::Serial::Object& obj, const std::string& className) {
    // A name the registry does not know matches nothing, so its step is skipped instead of running
    // on every prop.
    if (className.empty()) return true;
    const auto* wanted = Engine::Serial::Registry::Find(className);
    return wanted && obj.GetTypeInfo().IsA(*wanted);
}

} // namespace

std::vector<VersionPatcher::Step>& VersionPatcher::Steps() {
    static std::vector<Step> steps = {
        // Effect props of the former flat layout (read as presets or built in memory; project
        // documents were rewritten before reading).
        {Env::DataVersion, kEffectClass,
         [](Data::NData& prop) {
             std::string path;
             if (!GetStringMember(prop, kDataPath, path)) return;
             const std::string migrated = EffectPaths::Migrate(path);
             if (migrated != path) SetStringMember(prop, kDataPath, migrated);
         }},
    };
    return steps;
}

bool VersionPatcher::GetStringMember(const Engine::Serial::Object& obj, const std::string& name, std::string& value) {
    const auto* m = obj.GetTypeInfo().FindMember(name);
    if (!m || m->isNull(obj)) return false;
    // The member is written out as JSON and parsed back, which needs no knowledge of its C++ type.
    // A null member or one that is not a string gives false and leaves `value` untouched.
    Engine::Serial::Writer w;
    m->write(w, obj);
    JsonValue v;
    if (!Engine::Serial::ParseJson(w.Json().Str(), v) || !v.IsString()) return false;
    value = v.Text();
    return true;
}

bool VersionPatcher::SetStringMember(Engine::Serial::Object& obj, const std::string& name, const std::string& value) {
    const auto* m = obj.GetTypeInfo().FindMember(name);
    if (!m) return false;
    // The text goes in as a JSON string, so quotes and backslashes are escaped before the member's
    // own reader sees them.
    Engine::Serial::JsonWriter w;
    w.String(value);
    Engine::Serial::Reader r;
    Engine::Serial::JsonIn in(w.Str());
    m->read(r, in, obj);
    r.Finish();
    return true;
}

void VersionPatcher::PatchData(Data::NData& prop, bool) {
    // A prop without a version is the oldest: every step applies.
    const bool hasVersion = prop.Version.has_value();
    for (const auto& step : Steps()) {
        // The bound is exclusive: a prop exactly at step.below is left alone.
        if (hasVersion && !(*prop.Version < step.below)) continue;
        if (!ClassMatches(prop, step.className)) continue;
        step.apply(prop);
    }
    // Stamped last, so a step that throws leaves the old version in place.
    prop.Version = Env::DataVersion;
}

VersionPatcher::Version VersionPatcher::ProjectDataVersion(const Logic::Node& root) {
    auto setting = root.GetProp<Data::DataProjectSetting>();
    return setting ? setting->DataVersion : Version{};
}

bool VersionPatcher::Patch(Logic::Node& root) {
    try {
        auto setting = root.GetProp<Data::DataProjectSetting>();
        // Asked before the stamp below overwrites the old version. It is only a notice; patching
        // goes on.
        if (setting && setting->DataVersion < Env::BackwardCompatibleVersion) ProjectHooks::Get().CompatibilityNotice();
        std::vector<std::shared_ptr<Data::NData>> props;
        root.GeAllProps(props);
        for (const auto& p : props)
            if (p) PatchData(*p, false);
        // Reached only when no prop threw. After a throw the project keeps its old stamp, while
        // the props patched before it keep their new versions.
        if (setting) {
            setting->DataVersion = Env::DataVersion;
            setting->AppVersion = Env::AppVersion;
        }
        return true;
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("patch error:") + e.what());
    } catch (...) {
        Engine::Log::Error("patch error:unknown");
    }
    return false;
}

int VersionPatcher::PatchPaths(Logic::Node& root) {
    std::vector<std::shared_ptr<Data::NData>> props;
    root.GeAllProps(props);
    int changed = 0;
    for (const auto& p : props) {
        std::string path;
        // The null test comes first because the other two dereference the prop.
        if (!p || (p->Version && !(*p->Version < Env::DataVersion)) || !GetStringMember(*p, kDataPath, path)) continue;
        const std::string migrated = EffectPaths::Migrate(path);
        if (migrated != path && SetStringMember(*p, kDataPath, migrated)) ++changed;
    }
    return changed;
}

} // namespace Quorvel::Project

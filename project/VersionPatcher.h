#pragma once
// Brings data written by older versions to the current data version, step by step.
//
// A project is patched twice: right after it is read (paths that name resources, so that the
// props find their assets when references are fixed) and after its references are fixed (each
// prop's steps from its own Version, then the project is stamped with the current data and app
// versions).
#include "engine/serial/Version.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Serial {
class Object;
}
namespace Quorvel::Data {
class NData;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Project {

class VersionPatcher {
public:
    using Version = Engine::Serial::Version;

    // One migration step: runs on props of class `className` (or of every class when empty,
    // subclasses included) whose Version is below `below`.
    struct Step {
        Version below;
        std::string className;
        std::function<void(Data::NData&)> apply;
    };

    // Migrates a read project tree; false (and "patch error:" logged) when a step fails.
    static bool Patch(Logic::Node& root);
    // Migrates one prop from its Version (absent = the oldest) and stamps the current data
    // version; `preset` has no effect. Throws when a step fails (Patch reports it).
    static void PatchData(Data::NData& prop, bool preset = false);
    // Rewrites the stored resource paths of a read tree's props older than the current data
    // version (before their references are fixed); returns how many changed.
    static int PatchPaths(Logic::Node& root);

    // The data version a project was written with (absent = the oldest).
    static Version ProjectDataVersion(const Logic::Node& root);

    // The step table, in order.
    static std::vector<Step>& Steps();

    // A string member of a stored object by its member name, read and written through the
    // object's member table (for steps on classes of other subsystems).
    static bool GetStringMember(const Engine::Serial::Object& obj, const std::string& name, std::string& value);
    static bool SetStringMember(Engine::Serial::Object& obj, const std::string& name, const std::string& value);
};

} // namespace Quorvel::Project

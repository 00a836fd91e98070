// The project loader on a project file: parse, version patch, reference fix-up and repair, then a
// save of what was read, with every folder's classes registered as the program registers them (else
// every prop would be read as an unknown type and carried raw).
#include "app/Registration.h"
#include "core/StringTable/StringTable.h"
#include "engine/serial/Serializer.h"
#include "fuzz/FuzzSupport.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/params/AnimParam.h"
#include "project/FileManager.h"
#include "project/VersionPatcher.h"

#include <exception>

namespace {

// A saved project without its "NestedParams" lists (the wiggle, band and expression settings of
// every parameter, which the reader makes at their defaults when they are missing): a twentieth of
// the size, so each run reads a project rather than mostly the same defaults.
std::string WithoutNestedParams(const std::string& json) {
    static const std::string member = "\"NestedParams\":[";
    std::string out;
    size_t at = 0;
    for (size_t found; (found = json.find(member, at)) != std::string::npos;) {
        size_t cut = found;
        if (cut > 0 && json[cut - 1] == ',') --cut; // the comma before it goes too
        out.append(json, at, cut - at);
        int depth = 0;
        bool inString = false;
        size_t i = found + member.size() - 1;
        for (; i < json.size(); ++i) {
            const char c = json[i];
            if (inString) {
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
            } else if (c == '"') inString = true;
            else if (c == '[' || c == '{') ++depth;
            else if ((c == ']' || c == '}') && --depth == 0) break;
        }
        at = i + 1;
        // A member that was first in its object leaves a comma to drop after it.
        if (cut == found && at < json.size() && json[at] == ',') ++at;
    }
    out.append(json, at, std::string::npos);
    return out;
}

void WriteProject(const std::filesystem::path& file, Quorvel::Logic::NodeGroup& root) {
    std::ofstream(file) << WithoutNestedParams(Engine::Serial::Serialize(root));
}

// Seed projects (QV_FUZZ_SEED_DIR set: written there, then the program ends): a new project, and
// one with a group, a keyed fill layer and a layer listed twice.
void WriteSeeds(const std::filesystem::path& dir) {
    using namespace Quorvel::Logic;
    std::filesystem::create_directories(dir);
    auto root = NodeGroup::CreateProjectRoot();
    WriteProject(dir / "new.qv", *root);
    auto group = Node::New<NodeGroup>(ENode::Normal);
    root->AddChild(group);
    auto fill = Node::New<NodeFill>(NodeFill::kSolidColor, Quorvel::Data::Color{0.2f, 0.4f, 0.8f, 1.0f});
    group->AddChild(fill);
    for (const auto& p : fill->GetAllParams(true))
        if (auto anim = std::dynamic_pointer_cast<Quorvel::Data::AnimParam>(p)) {
            anim->ForceAddKeyFrame(0.0f);
            anim->ForceAddKeyFrame(1.5f);
            break;
        }
    WriteProject(dir / "layers.qv", *root);
    root->ChildList->push_back(group);
    WriteProject(dir / "twice.qv", *root);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QvFuzz::Init();
    Quorvel::RegisterAll();
    static Quorvel::StringTable strings(Quorvel::ELanguage::English);
    if (const char* seeds = std::getenv("QV_FUZZ_SEED_DIR")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Quorvel::Project::FileManager;
    const auto file = QvFuzz::WriteInput("Fuzz.qv", data, size);
    std::string error;
    auto root = FileManager::ReadProjectFile(file, &error);
    if (!root) return 0;
    if (Quorvel::Project::VersionPatcher::Patch(*root)) {
        try {
            root->OnFixRef(&error);
        } catch (const std::exception&) {}
        root->RemoveCorruptNode(root.get());
        try {
            root->OnFixRef(&error);
            Engine::Serial::Serialize(*root);
        } catch (const std::exception&) {}
    }
    root->Destroy();
    return 0;
}

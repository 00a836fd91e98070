#pragma once
// A project tree made in code, as a new project has it: the English string table, a fresh editor
// context, the output group holding a fresh project root, the node services reset and the frame
// rate read again. Close() (or the destructor) destroys the tree and clears the open project.
// Tests and benchmarks share it; main thread only.
#include "model/ProjectConfig.h"
#include "core/Context.h"
#include "model/OpenProject.h"
#include "tests/support/Text.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"

#include <memory>
#include <string>
#include <vector>

namespace QvTest {

class ProjectTree {
public:
    using GroupPtr = std::shared_ptr<Quorvel::Logic::NodeGroup>;

    // Opens a new tree; `withContext` false keeps the editor context the caller made (or none).
    static GroupPtr Open(bool withContext = true) {
        using Quorvel::Logic::NodeGroup;
        UseEnglishStrings(); // layer names and messages read it
        auto& project = Quorvel::OpenProject::Current();
        Quorvel::Logic::NodeServices::Reset();
        if (withContext) project.Context = std::make_shared<Quorvel::Context>();
        project.Root.reset();
        project.TempRoot.reset();
        project.Output = Quorvel::Logic::Node::New<NodeGroup>(Quorvel::Logic::ENode::Normal);
        project.Root = NodeGroup::CreateProjectRoot();
        project.Output->AddChild(project.Root);
        Quorvel::ProjectConfig::Instance().FPSCahced = -1.0f;
        return project.Root;
    }

    // Puts `root` (a project read from a file) in place of the open tree, under a new output group.
    static void Adopt(const GroupPtr& root) {
        auto& project = Quorvel::OpenProject::Current();
        if (project.Output) project.Output->Destroy();
        project.Output = Quorvel::Logic::Node::New<Quorvel::Logic::NodeGroup>(Quorvel::Logic::ENode::Normal);
        project.Output->AddChild(root);
        project.Root = root;
    }

    // `groups` groups of `perGroup` plain layers each under `root` ("Group g", "Layer g.i").
    static std::vector<GroupPtr> AddGroupsOfLayers(const GroupPtr& root, int groups, int perGroup) {
        using Quorvel::Logic::ENode;
        using Quorvel::Logic::Node;
        std::vector<GroupPtr> made;
        for (int g = 0; g < groups; ++g) {
            auto group = Node::New<Quorvel::Logic::NodeGroup>(ENode::Normal);
            group->Name = "Group " + std::to_string(g);
            for (int i = 0; i < perGroup; ++i) {
                auto layer = Node::New<Node>(ENode::Normal);
                layer->Name = "Layer " + std::to_string(g) + "." + std::to_string(i);
                group->AddChild(layer);
            }
            root->AddChild(group);
            made.push_back(group);
        }
        return made;
    }

    static void Close() {
        auto& project = Quorvel::OpenProject::Current();
        if (project.Output) project.Output->Destroy();
        project.Root.reset();
        project.TempRoot.reset();
        project.Output.reset();
        project.Context.reset();
        Quorvel::Logic::NodeServices::Reset();
    }
};

} // namespace QvTest

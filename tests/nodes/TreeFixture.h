#pragma once
// A project tree built in code: the output group holding a fresh root, as a new project has.
#include "core/App.h"
#include "core/Config.h"
#include "core/Context.h"
#include "core/StringTable/StringTable.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/NodeServices.h"
#include "support/Text.h"

#include <gtest/gtest.h>

namespace qvtest {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;

class TreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestSupport::UseEnglishStrings();
    }
    void SetUp() override {
        Quorvel::Logic::NodeServices::Reset();
        Quorvel::OpenProject::Current().Context = std::make_shared<Quorvel::Context>();
        Quorvel::OpenProject::Current().Root.reset();
        Quorvel::OpenProject::Current().TempRoot.reset();
        Quorvel::OpenProject::Current().Output = Node::New<NodeGroup>(ENode::Normal);
        root = NodeGroup::CreateProjectRoot();
        Quorvel::OpenProject::Current().Output->AddChild(root);
        Quorvel::OpenProject::Current().Root = root;
        Quorvel::Config::Instance().FPSCahced = -1.0f;
    }
    void TearDown() override {
        if (Quorvel::OpenProject::Current().Output) Quorvel::OpenProject::Current().Output->Destroy();
        Quorvel::OpenProject::Current().Root.reset();
        Quorvel::OpenProject::Current().Output.reset();
        Quorvel::OpenProject::Current().Context.reset();
        Quorvel::Logic::NodeServices::Reset();
    }

    // A plain layer (a Node with its transform) added to `parent`, placed at [pos, pos + duration].
    std::shared_ptr<Node> Layer(const std::shared_ptr<Node>& parent, float pos = 0.0f, float duration = 10.0f) {
        auto n = Node::New<Node>(ENode::Normal);
        n->TimeLine->Pos = pos;
        n->TimeLine->Duration = duration;
        n->TimeLine->End = duration;
        parent->AddChild(n);
        return n;
    }
    std::shared_ptr<NodeGroup> Group(const std::shared_ptr<Node>& parent) {
        auto g = Node::New<NodeGroup>(ENode::Normal);
        parent->AddChild(g);
        return g;
    }

    std::shared_ptr<NodeGroup> root;
};

} // namespace qvtest

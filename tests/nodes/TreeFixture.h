#pragma once
// A project tree built in code: the output group holding a fresh root, as a new project has.
#include "support/ProjectTree.h"

#include <gtest/gtest.h>

namespace QvTest {

using Quorvel::Logic::ENode;
using Quorvel::Logic::Node;
using Quorvel::Logic::NodeGroup;

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override { root = QvTest::ProjectTree::Open(); }
    void TearDown() override { QvTest::ProjectTree::Close(); }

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

} // namespace QvTest

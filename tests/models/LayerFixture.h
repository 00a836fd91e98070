#pragma once
// A fresh project tree with one group layer under the root, for the prop and view tests.
#include "support/ProjectTree.h"

#include <gtest/gtest.h>

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = QvTest::ProjectTree::Open();
        layer = Quorvel::Logic::Node::New<Quorvel::Logic::NodeGroup>(Quorvel::Logic::ENode::Normal);
        root->AddChild(layer);
    }
    void TearDown() override { QvTest::ProjectTree::Close(); }
    std::shared_ptr<Quorvel::Logic::NodeGroup> root, layer;
};

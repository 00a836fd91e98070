#pragma once
// Layers with props made in code for the MINI rules: a prop whose parameters the test lists,
// flagged and named as an author would through the expose panel.
#include "support/ProjectTree.h"
#include "support/ScratchDataFolder.h"

#include "model/nodes/DataTimeLine.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/PColor.h"
#include "model/params/PFloat.h"
#include "model/params/PText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace QvTest {

using Quorvel::Data::BaseParam;
using Quorvel::Data::EMINIFlags;
using Quorvel::Data::NData;
using Quorvel::Data::PFloat;
using Quorvel::Data::PVector2;
using Quorvel::Logic::Node;

class MINITest : public ::testing::Test {
protected:
    void SetUp() override { root = ProjectTree::Open(); }
    void TearDown() override { ProjectTree::Close(); }

    // A plain layer under the root with one empty prop of its own.
    std::shared_ptr<NData> NewProp(const std::string& layerName = "Layer") {
        auto layer = Node::New<Node>(Quorvel::Logic::ENode::Normal);
        layer->Name = layerName;
        root->AddChild(layer);
        auto prop = std::make_shared<NData>(layer.get());
        layer->Props->push_back(prop);
        return prop;
    }
    template <class P>
    std::shared_ptr<P> Add(const std::shared_ptr<NData>& prop, std::shared_ptr<P> p, EMINIFlags flags,
                           const std::string& miniName = "", const std::string& group = "", int order = 0) {
        p->Prop = prop.get();
        p->MINIFlags = flags;
        if (!miniName.empty()) p->_MININame = miniName;
        if (!group.empty()) p->_MINIGroup = group;
        p->MINIOrder = order;
        prop->Params[p->Name] = p;
        return p;
    }
    std::shared_ptr<PFloat> Float(const std::shared_ptr<NData>& prop, const std::string& name, float v,
                                  EMINIFlags flags = EMINIFlags::Param, const std::string& miniName = "",
                                  const std::string& group = "", int order = 0) {
        return Add(prop, std::make_shared<PFloat>(name, v, -100.0f, 100.0f, nullptr, prop.get()), flags, miniName,
                   group, order);
    }

    std::shared_ptr<Quorvel::Logic::NodeGroup> root;
};

} // namespace QvTest

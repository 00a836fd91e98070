#pragma once
// The preview benchmarks' project: ten fill layers at 1280 x 720 (six in the root, four in a
// group), moved, turned and half transparent, optionally with blend modes; full-size preview.
#include "model/ProjectConfig.h"
#include "model/OpenProject.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/DataBlend.h"
#include "model/nodes/draw/FrameDraw.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "render/RenderManager.h"
#include "tests/support/ProjectTree.h"

#include <memory>

namespace Bench {

// The placement of layer i (0..9): centre, scale, rotation in degrees, opacity.
struct TenLayerPlacement {
    glm::vec2 pos, scale;
    float rotation, opacity;
};
inline TenLayerPlacement TenLayerPlace(int i) {
    return {glm::vec2(0.3f + 0.04f * i, 0.5f), glm::vec2(0.6f, 0.6f), 9.0f * i, i % 2 ? 0.6f : 1.0f};
}
// Layer i's blend mode when the project has blends (every third layer), else -1.
inline int TenLayerBlend(int i) { return i % 3 == 1 ? 3 + i : -1; }

// An empty 1280 x 720 project; `previewHalf` previews at 50 % (layers draw at 640 x 360).
inline void OpenEmptyProject(bool previewHalf) {
    using namespace Quorvel;
    auto s = QvTest::ProjectTree::Open()->GetProp<Data::DataProjectSetting>();
    std::dynamic_pointer_cast<Data::ConstParam>(s->GetParam("_resolution_preset"))->Set(0.0f, false); // 1280 x 720
    std::dynamic_pointer_cast<Data::ConstParam>(s->GetParam("_preview_resolution"))
        ->Set(previewHalf ? 1.0f : 0.0f, false);
    ProjectConfig::Instance().FPSCahced = -1.0f;
    Renderer::RenderManager::SetRenderSizeSource([](int& w, int& h) { ProjectConfig::Instance().GetRes(w, h, false); });
}

// `duration` > 0 sets every layer's length; `blends` gives every third layer a blend mode;
// `previewHalf` previews at 50 %.
inline void BuildTenLayerProject(float duration, bool blends, bool previewHalf = false) {
    using namespace Quorvel;
    using Logic::Node;
    using Logic::NodeFill;
    using Logic::NodeGroup;
    OpenEmptyProject(previewHalf);
    auto group = Node::New<NodeGroup>(Logic::ENode::Normal);
    for (int i = 0; i < 10; ++i) {
        auto fill = Node::New<NodeFill>(NodeFill::kSolidColor, Data::Color(0.1f * i, 1.0f - 0.1f * i, 0.5f, 1.0f));
        if (duration > 0.0f) fill->TimeLine->Duration = fill->TimeLine->End = duration;
        auto t = fill->Transform();
        const TenLayerPlacement place = TenLayerPlace(i);
        t->Pos()->Set(place.pos, false);
        t->Scale()->Set(place.scale, false);
        t->Rot()->Set(place.rotation, false);
        std::dynamic_pointer_cast<Data::PFloat>(t->GetParam("_opacity"))->Set(place.opacity, false);
        if (blends && TenLayerBlend(i) >= 0) {
            auto b = std::make_shared<Data::DataBlend>(fill.get());
            b->Get<Data::PEnum>("_blend_mode")->Set(static_cast<float>(TenLayerBlend(i)), false);
            fill->Props->push_back(b);
        }
        (i < 6 ? std::static_pointer_cast<Node>(OpenProject::Current().Root) : std::static_pointer_cast<Node>(group))
            ->AddChild(fill);
    }
    OpenProject::Current().Root->AddChild(group);
    Logic::FrameDraw::PrepareTargets(false);
}

} // namespace Bench

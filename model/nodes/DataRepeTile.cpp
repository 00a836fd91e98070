#include "model/nodes/DataRepeTile.h"

#include "model/params/ParamRead.h"

#include "engine/gpu/CommandBuffer.h"
#include "engine/log/Log.h"
#include "render/RenderManager.h"
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataRepeTile, "Quorvel.Data.DataRepeTile", NData) {}

DataRepeTile::DataRepeTile() = default;

DataRepeTile::DataRepeTile(Logic::NodeBase* node) : NData(node) {
    const Options sides{"_None", "_Horizontal", "_Vertical", "_Horizontal&Vertical"};
    ParamTable t(*this);
    for (const char* key : {"_expand_right", "_expand_left", "_expand_down", "_expand_up"})
        t.Float(key, 0.0f, 0.0f, 5.0f);
    t.Choice("_mirror_edges", 0, sides);

    auto range = t.List("_range");
    range.Vec2("_start", glm::vec2(0.0f, 1.0f), glm::vec2(0.0f), glm::vec2(1.0f)).ClampAxes(true);
    range.Vec2("_end", glm::vec2(1.0f, 0.0f), glm::vec2(0.0f), glm::vec2(1.0f)).ClampAxes(true);

    auto motion = t.SwitchedList("_motion");
    motion.Choice("_phase_type", 0, {"_Horizontal", "_Vertical"});
    motion.Float("_phase", 0.0f, -1.0f, 1.0f);

    auto sub = t.SwitchedList("_sub_transform");
    sub.Choice("_partition", 3, sides);
    sub.Vec2("_offset", glm::vec2(0.0f), glm::vec2(-1.0f), glm::vec2(1.0f));
    sub.Vec2("_scale", glm::vec2(1.0f), glm::vec2(0.0f), glm::vec2(1.0f)).Sync(true);
    sub.Float("_rotation", 0.0f, 0.0f, 360.0f).Cycle(360.0f);

    auto grading = t.SwitchedList("_grading");
    for (const char* side : {"right", "left", "down", "up"}) {
        grading.Float(std::string("_scale_") + side, 0.0f, -1.0f, 1.0f);
        grading.Float(std::string("_rotate_") + side, 0.0f, 0.0f, 360.0f).Cycle(360.0f);
    }
}

std::vector<ShaderBinding> DataRepeTile::CollectShaderGlobals() const {
    std::vector<ShaderBinding> out;
    auto value = [this](const std::string& key) { return FloatOf(*this, key); };
    auto addFloat = [&](const char* global, const std::string& key) {
        ShaderBinding b;
        b.kind = ShaderBinding::Kind::Float;
        b.name = global;
        b.f = value(key);
        out.push_back(b);
    };
    auto addInt = [&](const char* global, const std::string& key) {
        ShaderBinding b;
        b.kind = ShaderBinding::Kind::Int;
        b.name = global;
        b.i = TruncToInt(value(key));
        out.push_back(b);
    };
    auto addVec = [&](const char* global, const std::string& key) {
        ShaderBinding b;
        b.kind = ShaderBinding::Kind::Vector;
        b.name = global;
        if (auto v = std::dynamic_pointer_cast<PVector2>(GetParam(key))) {
            const glm::vec2 x = v->EvalVec2();
            b.v[0] = x.x;
            b.v[1] = x.y;
        }
        out.push_back(b);
    };
    for (const char* key : {"_expand_right", "_expand_left", "_expand_down", "_expand_up"}) addFloat(key, key);
    addVec("_range_start", "_range/_start");
    addVec("_range_end", "_range/_end");
    addInt("_mirror_edges", "_mirror_edges");
    addInt("_enable_subtrans", "_sub_transform/_enable");
    addFloat("_tillingt_rotation", "_sub_transform/_rotation");
    addVec("_tiling_offset", "_sub_transform/_offset");
    addVec("_tiling_scale", "_sub_transform/_scale");
    addInt("_partition", "_sub_transform/_partition");
    addInt("_enable_motion", "_motion/_enable");
    addFloat("_phase", "_motion/_phase");
    addInt("_phase_type", "_motion/_phase_type");
    addInt("_enable_grading", "_grading/_enable");
    for (const char* side : {"right", "left", "down", "up"}) {
        const std::string s = std::string("_grading_scale_") + side;
        const std::string r = std::string("_grading_rotate_") + side;
        addFloat(s.c_str(), std::string("_grading/_scale_") + side);
        addFloat(r.c_str(), std::string("_grading/_rotate_") + side);
    }
    return out;
}

void DataRepeTile::SetShader() const {
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    if (!cmd) return;
    for (const auto& b : CollectShaderGlobals()) BindShaderGlobal(cmd.get(), b);
}

std::shared_ptr<NData> DataRepeTile::CreateInstanceForClone() const { return std::make_shared<DataRepeTile>(Node); }

} // namespace Quorvel::Data

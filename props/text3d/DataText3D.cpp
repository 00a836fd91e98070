/*
 * Declares the parameters of an extruded text layer and turns them, with the layer's time and
 * matrix, into per-glyph data for drawing. The node constructor and OnFixRef both look up the text
 * view and bind the change callback, through which a font change refreshes that view.
 * UpdateAnimation starts the frame's record at neutral values and hands it to the layer's
 * animation prop, while GetBaseTrans builds one glyph's base matrix; the two do not depend on each
 * other.
 */
#include "props/text3d/DataText3D.h"

#include "props/mesh/MaterialRows.h"
#include "props/text3d/DataTextAnimation3D.h"
#include "props/text/TextFontRows.h"

#include "core/Config.h"
#include "engine/log/Log.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/ParamTable.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataText3D, "Quorvel.Data.DataText3D", NData) {}

namespace {
constexpr const char* kAnimationKind = "Quorvel.Data.DataTextAnimation3D";
} // namespace

DataText3D::DataText3D() = default;

DataText3D::DataText3D(Logic::NodeBase* node) : NData(node) {
    // Null when the node is not a 3D text view, so it is tested before use.
    fillText_ = dynamic_cast<Logic::NodeViewText3D*>(node);
    ParamTable t(*this);

    AddFontAndTextRows(t);
    t.Float("_size", 1.0f, 0.0f, 1.0f).AboveZero();
    t.Float("_depth", 0.5f, 0.0f, 1.0f).AboveZero();
    t.Choice("_text_alignment", 1, {"_AlignLeft", "_AlignCenter", "_AlignRight", "_AlignJustified"});
    t.Choice("_layout", 0, {"_horizontal", "_vertical"});
    t.Float("_spacing", 0.0f, -1.0f, 1.0f);

    auto material = Mesh::AddMaterialList(t, 1, 2);
    material.Float("_reflection", 1.0f, 0.0f, 2.0f).AboveZero();
    material.Float("_diffusion", 0.2f, 0.0f, 1.0f).Clamp();

    auto fill = t.List("_fill");
    fill.Color("_face_color", 1.0f, 1.0f, 1.0f, 1.0f);
    fill.Color("_side_color", 0.5f, 0.5f, 0.5f, 1.0f);
    fill.TexturePicker("_texture");
    fill.Vec2("_offset", glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(2.0f));
    fill.Vec2("_scale", glm::vec2(1.0f), glm::vec2(0.0f), glm::vec2(2.0f)).CanSync();
    fill.Float("_rotation", 0.0f, 0.0f, 360.0f).Cycle(360.0f);

    auto bevel = t.List("_bevel");
    bevel.Choice("_bevel_style", 0, {"_Round", "_Flat", "_Chiseled", "_Step"});
    bevel.Float("_bevel", 0.1f, 0.0f, 1.0f).AboveZero();
    bevel.Color("_bevel_color", 0.5f, 0.5f, 0.5f, 1.0f);

    // The switch enables the warp; the rows stay visible.
    auto circular = t.List("_circular", "_enable");
    circular.Switch("_enable");
    circular.Float("_radius", 2.0f, 0.0f, 5.0f).AboveZero();
    circular.Float("_start_angle", 0.0f, 0.0f, 360.0f).Cycle(360.0f);
    circular.Float("_end_angle", 360.0f, 0.0f, 360.0f).Cycle(360.0f);

    BindCallbacks();
}

void DataText3D::BindCallbacks() {
    // The callback captures this object, so each instance has to bind its own.
    WatchParams([this](const std::string& name, EDataChange change) { OnDataChanged(name, change); });
}

void DataText3D::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    fillText_ = dynamic_cast<Logic::NodeViewText3D*>(node);
    BindCallbacks();
}

// Built from the same node, so the clone starts with the whole parameter table and its own
// callback.
std::shared_ptr<NData> DataText3D::CreateInstanceForClone() const { return std::make_shared<DataText3D>(Node); }

void DataText3D::OnDataChanged(const std::string& name, EDataChange) {
    if (name != "_font") return;
    auto font = Get<PEnum>("_font");
    // A missing font parameter does not stop the refresh; one whose pick fails does.
    if (font && !font->PickFontOfValue()) return;
    if (fillText_ && fillText_->GetRenderer()) fillText_->RefreshFont(true);
}

TextInfo3D DataText3D::UpdateAnimation(const std::vector<Halvane::Extrudo::TransForQV>& records) const {
    TextInfo3D info;
    // The lists grow in step, so index i means the same glyph in each; no records give empty
    // lists.
    for (size_t i = 0; i < records.size(); ++i) {
        info.Characters.push_back(static_cast<std::int32_t>(i));
        info.Mats.emplace_back(1.0f);
        info.Colors.emplace_back(1.0f);
        info.Bounds.push_back(records[i].Bounds);
    }
    auto* layer = Layer();
    if (!layer || !layer->Props) return info;
    for (const auto& p : *layer->Props)
        if (p && Logic::IsExactKind(p.get(), kAnimationKind)) {
            auto anim = std::dynamic_pointer_cast<DataTextAnimation3D>(p);
            if (anim && !anim->Hided) anim->UpdateAnimations(info);
            // The search ends at the first animation prop, even when that one is hidden.
            break;
        }
    return info;
}

void DataText3D::GetBaseTrans(const Halvane::Extrudo::TransForQV& record, glm::mat4& matrix) const {
    auto* layer = Layer();
    const glm::mat4 world = layer ? layer->GetWorldTransMat3D(layer->CCurTime) : glm::mat4(1.0f);
    auto size = Get<PFloat>("_size");
    const float s = kLayerScale * (size ? size->Eval(layer ? layer->CCurTime : 0.0f) : 1.0f);
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), record.Position) * glm::mat4_cast(record.Rotation);
    // Placement is applied first and is scaled along with the glyph: at size 0.5, s is 0.05 and a
    // glyph placed at x = 10 lands at 0.5 before the layer's matrix.
    matrix = world * glm::scale(glm::mat4(1.0f), glm::vec3(s)) * placement;
}

} // namespace Quorvel::Data

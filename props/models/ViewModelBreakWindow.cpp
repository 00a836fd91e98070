/*
 * Breaks a pane of glass by running a physics simulation once, recording the pose of each piece at
 * every step, and then showing the recorded pose for the current evolution value. The first draw
 * with data makes the recording, and later draws only sample it, so time can be scrubbed in either
 * direction. A change to a physics parameter throws away all but the rest pose and records again.
 * Renderers, physics bodies and records share one index per piece, and that order must be kept.
 */
#include "props/models/ViewModelBreakWindow.h"

#include "model/params/ParamRead.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/params/AnimParam.h"
#include "model/params/PEnum.h"
#include "props/models/DataViewModel.h"
#include "props/models/ModelParams.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Quorvel::Models {

namespace {
// The parameters that shape the recording, by full key. Evolution and the light settings are left
// out because they are read at each draw and need no new simulation.
const char* const kPhysics[] = {"_physics/_explosion_force", "_physics/_explosion_radius", "_physics/_use_gravity",
                                "_physics/_force_type", "_physics/_random_seed"};

std::shared_ptr<Data::AEParam> Descriptor(const char* name, const char* group, Data::EParam type, float v, float lo,
                                          float hi, std::vector<std::string> options = {}) {
    auto p = std::make_shared<Data::AEParam>();
    p->Name = name;
    p->Group = group;
    p->Type = type;
    p->Float = v;
    p->FloatMin = lo;
    p->FloatMax = hi;
    p->Enums = std::move(options);
    return p;
}

// A pane of 4 x 3 glass pieces, 0.8 wide and 0.6 high, 0.02 thick.
void BuildTemplate(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewModelBreakWindow>();
    view->Params = ViewModelBreakWindow::Descriptors();
    auto base = Renderer::RenderManager::GetMat("model_standard", "Quorvel/3D/");
    // The tints go on two copies, so the base material keeps its colour and the lit and unlit
    // looks can differ.
    view->Mat = std::make_shared<Engine::Material>(*base);
    view->Mat->SetColor("_Color", glm::vec4(0.7f, 0.85f, 0.95f, 0.8f));
    view->MatLight = std::make_shared<Engine::Material>(*base);
    view->MatLight->SetColor("_Color", glm::vec4(0.85f, 0.95f, 1.0f, 0.8f));
    view->MatLight->SetFloat("_GlossMapScale", 1.0f);
    const glm::vec3 half(0.1f, 0.1f, 0.01f);
    auto mesh = Engine::Mesh::Create();
    std::vector<glm::vec3> corners;
    // The bits of k pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is thus +x,
    // -y, +z. The index list below relies on this numbering.
    for (int k = 0; k < 8; ++k)
        corners.emplace_back(k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y, k & 4 ? half.z : -half.z);
    mesh->SetVertices(corners);
    mesh->SetNormals(corners);
    mesh->SetIndices(
        {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 2, 4, 4, 2, 6, 1, 5, 3, 3, 5, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            ModelRenderer r;
            r.name = "piece" + std::to_string(y * 4 + x);
            r.mesh = mesh;
            r.materials = {view->Mat};
            // Centres run from -0.3 to 0.3 across and -0.2 to 0.2 up; with half sizes of 0.1 the
            // pieces touch edge to edge around the origin.
            r.localToWorld = glm::translate(glm::mat4(1.0f), glm::vec3(-0.3f + 0.2f * x, -0.2f + 0.2f * y, 0.0f));
            view->Renderers.push_back(r);
            Engine::Physics::BodyDesc body;
            body.hull = corners;
            body.mass = 0.1f;
            body.linearDamping = 0.05f;
            body.angularDamping = 0.05f;
            view->PhysicsObjs.push_back(body);
        }
}

glm::vec3 PositionOf(const glm::mat4& m) { return glm::vec3(m[3]); }
// The columns are normalised first because quat_cast expects a pure rotation, and a scaled matrix
// would give a wrong quaternion.
glm::quat RotationOf(const glm::mat4& m) {
    return glm::quat_cast(
        glm::mat3(glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])), glm::normalize(glm::vec3(m[2]))));
}
} // namespace

Data::AEParamList ViewModelBreakWindow::Descriptors() {
    using Data::EParam;
    // The evolution range of 0 to 4 matches the four seconds that get recorded.
    Data::AEParamList list{Descriptor("_evolution", "", EParam::Float, 0, 0, 4),
                           Descriptor("_explosion_force", "_physics", EParam::Float, 5, 0, 20),
                           Descriptor("_explosion_radius", "_physics", EParam::Float, 2, 0, 10),
                           Descriptor("_use_gravity", "_physics", EParam::Bool, 1, 0, 1),
                           Descriptor("_force_type", "_physics", EParam::Enum, 2, 0, 2,
                                      {"_random", "_directional", "_explosion"}),
                           Descriptor("_random_seed", "_physics", EParam::Float, 1, 0, 100),
                           Descriptor("_enable_light", "_light", EParam::Bool, 1, 0, 1),
                           Descriptor("_ambient_light", "_light", EParam::Color, 0, 0, 1)};
    // Relies on the ambient light being the last entry; a descriptor added after it would receive
    // the colour instead.
    list.back()->Color = Data::Color(1, 1, 1, 1);
    return list;
}

void ViewModelBreakWindow::RegisterTemplate() {
    if (!Engine::Templates::Has(kTemplate)) Engine::Templates::Register(kTemplate, BuildTemplate);
}

float ViewModelBreakWindow::Evolution() const {
    auto data = Data();
    return data ? Data::FloatOf(*data, "_evolution") : 0.0f;
}

void ViewModelBreakWindow::SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) {
    ViewModel::SetData(node, data);
    if (!data) return;
    for (const char* key : kPhysics)
        if (auto p = data->Get<Data::AnimParam>(key)) {
            p->Style = static_cast<int>(Data::EParamInfluencer::None);
            p->SetOnValueChanged(Data::MakeValueChanged(
                [this](const std::string& name, Data::EDataChange change) { OnParamChanged(name, change); }));
        }
}

float ViewModelBreakWindow::Rand(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }

// Needs data and a first key in each record, so callers check the data and fill or reset the
// records beforehand. It only sets up the bodies and their pushes; RecordPhysics does the
// stepping.
void ViewModelBreakWindow::Launch() {
    // A fresh world each time: the same seed and settings then always give the same break.
    auto data = Data();
    world_ = std::make_unique<Engine::Physics::PhysicsWorld>();
    world_->SetGravity(glm::vec3(0, -9.81f, 0));
    // The seed loses its fraction, so 3.2 and 3.9 give the same break.
    rng_.seed(static_cast<std::uint32_t>(
        Engine::SaturateToInt<int>(std::trunc(Data::FloatOf(*data, "_physics/_random_seed")))));
    const std::string type = Data::OptionOf(*data, "_physics/_force_type");
    for (size_t i = 0; i < Renderers.size() && i < PhysicsObjs.size(); ++i) {
        Engine::Physics::BodyDesc body = PhysicsObjs[i];
        body.useGravity = Data::BoolOf(*data, "_physics/_use_gravity");
        // The start pose comes from the record, not the renderer, whose matrix has been moved by
        // earlier recording or playback.
        const auto start = records_[i].Keys().front();
        body.position = start.position;
        body.rotation = start.rotation;
        const int b = world_->AddBody(body);
        const float f = Data::FloatOf(*data, "_physics/_explosion_force") * 100.0f;
        const float r = Data::FloatOf(*data, "_physics/_explosion_radius");
        if (type == "_random") {
            const glm::vec3 force(Rand(-f, f), Rand(-f, f), Rand(-f, f));
            world_->ApplyForce(b, force);
            world_->ApplyTorque(b, glm::vec3(Rand(-f, f), Rand(-f, f), Rand(-f, f)));
        } else if (type == "_directional") {
            // The push goes towards -z with a strength between 10 and f. Raising the upper bound
            // to at least 10 keeps the range from inverting: a force setting of 0.05 gives f = 5,
            // and the range becomes 10 to 10.
            world_->ApplyForce(b, glm::vec3(0, 0, -Rand(10, std::max(f, 10.0f))));
            world_->ApplyTorque(b, glm::vec3(Rand(-f, f), Rand(-f, f), Rand(-f, f)));
        } else {
            // Any other option lands here. The blast sits at the pane's centre and draws no random
            // numbers, so the seed has no effect on it.
            world_->AddExplosionForce(b, f, glm::vec3(0.0f), r);
        }
    }
}

// Does its work once, as filled records end it early. The rest poses are stored at time 0 before
// Launch, which reads them as starting poses.
void ViewModelBreakWindow::InitRecord() {
    if (!records_.empty() || !Data()) return;
    records_.assign(Renderers.size(), {});
    for (size_t i = 0; i < Renderers.size(); ++i)
        records_[i].Add(0.0f, PositionOf(Renderers[i].localToWorld), RotationOf(Renderers[i].localToWorld));
    Launch();
    RecordPhysics(4.0f);
}

void ViewModelBreakWindow::RecordPhysics(float time) {
    if (!world_) return;
    ++recordings_;
    float t = 0.0f;
    // Keys are added after each step, so the first new one is at kStep and the last at or just
    // past the requested time. The pieces are left in their final pose until AssignRecord places
    // them again.
    while (t < time) {
        world_->Step(kStep);
        t = t + kStep;
        for (size_t i = 0; i < records_.size() && static_cast<int>(i) < world_->BodyCount(); ++i) {
            const glm::vec3 p = world_->Position(static_cast<int>(i));
            const glm::quat q = world_->Rotation(static_cast<int>(i));
            records_[i].Add(t, p, q);
            PlacePiece(i, p, q);
        }
    }
}

void ViewModelBreakWindow::ClearRecord() {
    for (auto& r : records_) {
        if (r.Empty()) continue;
        // The first key is copied out because Clear removes it; it holds the rest pose that the
        // next Launch starts from.
        const auto first = r.Keys().front();
        r.Clear();
        r.Add(first.t, first.position, first.rotation);
    }
}

void ViewModelBreakWindow::OnParamChanged(const std::string&, Data::EDataChange) {
    // Before the first draw there is nothing to redo, as InitRecord will read the new value
    // itself. Afterwards the full four seconds are simulated again inside this call.
    if (records_.empty() || !Data()) return;
    ClearRecord();
    Launch();
    RecordPhysics(4.0f);
}

void ViewModelBreakWindow::PlacePiece(size_t i, const glm::vec3& pos, const glm::quat& rot) {
    // Scale applies first, then rotation, then translation. The records carry no scale, so it has
    // to come from the renderer each time.
    Renderers[i].localToWorld = glm::translate(glm::mat4(1.0f), pos) * glm::mat4_cast(rot) *
                                glm::scale(glm::mat4(1.0f), Renderers[i].localScale);
}

// Returns true if at least one piece was placed; pieces with an empty record keep their matrix.
bool ViewModelBreakWindow::AssignRecord(float time) {
    bool placed = false;
    for (size_t i = 0; i < records_.size() && i < Renderers.size(); ++i) {
        if (records_[i].Empty()) continue;
        // Past the last step the last pose holds, whatever was shown before.
        const auto pose = records_[i].Sample(time);
        PlacePiece(i, pose.position, pose.rotation);
        placed = true;
    }
    return placed;
}

void ViewModelBreakWindow::Simulate(float time) {
    // Recording must come before sampling, since it leaves the pieces at the end of the break.
    InitRecord();
    AssignRecord(time);
    auto data = Data();
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    if (!data) return;
    if (cmd) {
        cmd->SetGlobalColor("_LightColor0", Data::ColorOf(*data, "_light/_ambient_light"));
        cmd->SetGlobalVector("_WorldSpaceLightPos0", glm::vec4(0, 0, -1, 0));
    }
    const bool lit = Data::BoolOf(*data, "_light/_enable_light");
    // Chosen at each draw, so switching the light shows without a new recording. The pieces share
    // the material, and a change to it reaches them all.
    for (auto& r : Renderers) r.materials = {lit ? MatLight : Mat};
}

void ViewModelBreakWindow::Render3D(int mode) {
    Simulate(Evolution());
    ViewModel::Render3D(mode);
}

void ViewModelBreakWindow::RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                                    const Engine::RenderTargetIdentifier& target, float w, float h) {
    // The source passes through unchanged, and a preview draws nothing and leaves its target
    // untouched.
    if (!preview) Renderer::RenderCommand::Copy(source, target);
}

} // namespace Quorvel::Models

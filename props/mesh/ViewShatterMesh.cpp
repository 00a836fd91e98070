/*
 * Cuts a prop's slab with random planes, plays the pieces through a physics world once, and draws
 * later frames from what was recorded. RebuildMesh converts the prop's vertices into own_ and runs
 * Simulate, which fills generations_, grecords_, slashDatas_ and slashMeshes_. Render3D only reads
 * the first three: it picks a generation from the evolution, asks GePhysicsMat for the pose of
 * each piece, then has UpdateSlashMesh refill the streak quads. Pieces and records share the same
 * generation and piece indices, so they must be built and cleared together. The random generator
 * is shared with other code, so its state is saved and put back around the draws.
 */
#include "props/mesh/ViewShatterMesh.h"

#include "model/params/ParamRead.h"
#include "model/ProjectConfig.h"
#include "core/Easing.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PFloat.h"
#include "props/mesh/DataMesh.h"
#include "props/mesh/DataShatter.h"
#include "props/mesh/MaterialLook.h"
#include "props/text3d/SharedRandom.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Quorvel::Mesh {

using Renderer::RenderManager;
using Text3D::SharedRandom;

namespace {
// The template is an object carrying this one component.
void ConfigureTemplate(Engine::SceneObject& root) { root.AddComponent<ViewShatterMesh>(); }


// Vectors shorter than 0.00001 give zero instead of a division by almost nothing. Callers rely on
// this when a cut plane faces straight along z and its cross product vanishes.
glm::vec3 UnitOrZero(glm::vec3 v) {
    const float l = glm::length(v);
    return l > 0.00001f ? v / l : glm::vec3(0.0f);
}

// A ripple that peaks at 1 where x * k is 1 and fades on both sides. With k = 10 it is about 0 at
// x = 0, 1 at x = 0.1 and about 0 again at x = 0.2. The test for zero avoids 0 / 0 at the peak.
float Sinc(float x, float k) {
    const float a = 3.14159265f * (x * k - 1.0f);
    return a == 0.0f ? 1.0f : std::sin(a) / a;
}

// A piece's corners once each: the cut repeats a corner for every triangle that meets it, and a
// colliding hull costs in proportion to its points.
std::vector<glm::vec3> HullPoints(std::vector<glm::vec3> points) {
    // Orders by x, then y, then z. Equal corners must end up side by side, because std::unique
    // drops only neighbouring repeats.
    auto less = [](const glm::vec3& a, const glm::vec3& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    };
    std::sort(points.begin(), points.end(), less);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

float Ease(float from, float to, float u, EInterpolation kind, EEasing easing) {
    return Easing::Get(from, to, u, kind, easing, 0.25f, 0.0f);
}
} // namespace

void ViewShatterMesh::RegisterTemplate() {
    if (!Engine::Templates::Has(kTemplatePath)) Engine::Templates::Register(kTemplatePath, ConfigureTemplate);
}

// The parameter is scaled by 0.3, so its default of 0.2 gives 0.06. The floor of 0.001 keeps the
// division in ShownGeneration away from zero.
float ViewShatterMesh::Interval() const {
    return std::max(0.3f * (data_ ? Data::FloatOf(*data_, "_slash/_interval", 0.2f) : 0.2f), 0.001f);
}

// Null data or missing vertices end the rebuild early, leaving the previous mesh and recording in
// place. Otherwise the geometry is made afresh and simulated at once, so the cost of the
// simulation falls on this call.
void ViewShatterMesh::RebuildMesh(Data::DataShatter* data, bool is3D) {
    data_ = data;
    if (!data || !data->Vertices) return;
    const glm::vec2 scale = Data::DataMesh::ModelScale(is3D, data->Width, data->Height);
    own_ = {};
    for (size_t i = 0; i < data->Vertices->size(); ++i) {
        const glm::vec3 v = (*data->Vertices)[i];
        // Viewport coordinates have their middle at 0.5, so subtracting it puts the slab's centre
        // at the origin. At a scale of 2, a viewport x of 0.75 becomes 0.5.
        const glm::vec2 p = (data->Local2ViewPort(glm::vec2(v)) - 0.5f) * scale;
        own_.Vertices.emplace_back(p.x, p.y, v.z);
        // Missing UVs become zero and missing colours white, which keeps the three arrays the same
        // length as the splitter's input.
        own_.UVs.push_back(i < data->UVs.size() ? data->UVs[i] : glm::vec2(0.0f));
        own_.Colors.push_back(data->Colors && i < data->Colors->size() ? (*data->Colors)[i] : glm::vec4(1.0f));
    }
    for (std::int32_t i : data->Indices)
        if (i >= 0) own_.Triangles.push_back(static_cast<std::uint32_t>(i));
    // Drops a trailing one or two indices that do not make a whole triangle.
    own_.Triangles.resize(own_.Triangles.size() / 3 * 3);
    mesh_ = own_.ToMesh();
    Simulate();
}

// Needs data_ set and own_ and mesh_ filled, as RebuildMesh leaves them. It draws the planes
// first, then alternates cutting and stepping until the last slash is made, and finally lets the
// pieces drift on for the settling time.
void ViewShatterMesh::Simulate() {
    DestroyGenerations();
    const Data::DataShatter& d = *data_;
    const SharedRandom::State saved = SharedRandom::GetState();
    SharedRandom::InitState(Data::IntOf(d, "_slash/_random_seed", 10));
    float t = FLT_EPSILON;
    const int slashes = Data::IntOf(d, "_slash/_cuts", 7);
    const float I = Interval();
    // Slash k falls at k intervals, so an interval of 0.06 and a latest evolution of 0.2 allow
    // floor(3.33) + 1 = 4 cuts. The outer min matters for zero slashes, where ShownGeneration
    // would still answer 1.
    const int cuts = std::min(slashes, ShownGeneration(LatestEvolution(), 0.0f, slashes));
    // Generation 0 is the uncut slab and has no body. Slash k turns generation k into generation k
    // + 1.
    generations_ = {{Piece{own_, mesh_, -1, 0}}};
    grecords_ = {{}};
    const glm::vec2 c = Data::Vec2Of(d, "_slash/_center");
    const float r = std::max(Data::FloatOf(d, "_slash/_random_position", 0.1f), 0.001f);
    std::vector<SlashData> planes;
    // Planes are drawn for slashes that will not be cut too. The number of cuts therefore does not
    // shift the random sequence, and every slash still gets a streak.
    for (int i = 0; i < slashes; ++i) {
        // A uniform z with a uniform angle around it spreads the normals evenly over the sphere.
        // Changing the order of these draws changes the look of every existing seed.
        const float z = SharedRandom::Range(-1.0f, 1.0f);
        const float phi = SharedRandom::Range(0.0f, 6.2831853f);
        const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 n = UnitOrZero(glm::vec3(s * std::cos(phi), s * std::sin(phi), z));
        const float a = SharedRandom::Range(-r, r);
        const float b = SharedRandom::Range(-r, r);
        const float e = SharedRandom::Range(-r, r);
        const glm::vec3 P(c.x + a, c.y + b, e);
        SlashData plane;
        plane.PlaneNormal = n;
        // Puts P on the plane: dot(n, P) + distance = 0.
        plane.PlaneDistance = -glm::dot(n, P);
        planes.push_back(plane);
        if (i < cuts) {
            generations_.emplace_back();
            grecords_.emplace_back();
        }
    }
    // Must come before the state is restored, since it goes on drawing from the slash seed.
    BuildSlash(planes);
    SharedRandom::SetState(saved);

    // The recording's own world: no other prop's bodies or gravity reach it.
    Engine::Physics::PhysicsWorld world;
    const bool collide = Data::BoolOf(d, "_explosion");
    const float mass = Data::FloatOf(d, "_physics/_mass", 2.0f);
    const float dt = 1.0f / 60.0f;
    work_ = {};
    auto step = [&] {
        world.Step(dt);
        t += dt;
        ++work_.Steps;
        work_.BodySteps += world.BodyCount();
    };
    auto record = [&](float time) {
        // Generation 0 is skipped because it has no body. Generations not yet cut are empty, and
        // initPhysics has already given each existing piece its track, so the indexing holds.
        for (size_t g = 1; g < generations_.size(); ++g)
            for (size_t p = 0; p < generations_[g].size(); ++p) {
                const int body = generations_[g][p].Body;
                grecords_[g][p].Add(time, world.Position(body), world.Rotation(body));
            }
    };
    // Starts the tracks of a new generation and gives its pieces their first push. The opening key
    // is taken at the moment of the cut, before the next step moves the bodies.
    auto initPhysics = [&](const SlashData& slash, size_t g, float startTime) {
        const SharedRandom::State outer = SharedRandom::GetState();
        // The same seed is used again for each generation, so pieces with the same index draw the
        // same random numbers in every one.
        SharedRandom::InitState(Data::IntOf(d, "_physics/_random_seed", 19));
        const float S = 10.0f * Data::FloatOf(d, "_physics/_spread", 1.0f);
        const float F = 50.0f * Data::FloatOf(d, "_physics/_force", 0.3f);
        const float T = 50.0f * Data::FloatOf(d, "_physics/_torque", 1.0f);
        const glm::vec3 fa = Data::Vec3Of(d, "_physics/_force_randomness"),
                        tb = Data::Vec3Of(d, "_physics/_torque_randomness");
        for (auto& piece : generations_[g]) {
            Engine::Physics::PoseTrack track;
            track.Add(startTime, world.Position(piece.Body), world.Rotation(piece.Body));
            grecords_[g].push_back(std::move(track));
            world.ClearVelocity(piece.Body);
            // Dir x Normal comes out as the plane's own normal, so side 0 is pushed along it and
            // side 1 the opposite way. For a plane facing along z, Dir is zero and only the random
            // force is left.
            glm::vec3 u = UnitOrZero(glm::cross(slash.Dir, slash.Normal));
            if (piece.Side != 0) u = -u;
            const float fx = SharedRandom::Range(-F * fa.x, F * fa.x);
            const float fy = SharedRandom::Range(-F * fa.y, F * fa.y);
            const float fz = SharedRandom::Range(-F * fa.z, F * fa.z);
            const float tx = SharedRandom::Range(-T * tb.x, T * tb.x);
            const float ty = SharedRandom::Range(-T * tb.y, T * tb.y);
            const float tz = SharedRandom::Range(-T * tb.z, T * tb.z);
            world.ApplyForce(piece.Body, S * u + glm::vec3(fx, fy, fz));
            world.ApplyTorque(piece.Body, glm::vec3(tx, ty, tz));
        }
        SharedRandom::SetState(outer);
    };
    int k = 0;
    while (k < cuts) {
        // One pass cuts at most one slash and then takes one step. With an interval of 0.06, slash
        // 0 is cut straight away and slash 1 after four steps, at about 0.067.
        if (t >= I * static_cast<float>(k)) {
            const size_t g = static_cast<size_t>(k) + 1;
            const SlashData& plane = slashDatas_[static_cast<size_t>(k)];
            std::vector<Piece> made;
            std::vector<int> parents; // the body each made piece was cut from, index for index
            for (const Piece& parent : generations_[static_cast<size_t>(k)]) {
                const glm::vec3 pos = parent.Body >= 0 ? world.Position(parent.Body) : glm::vec3(0.0f);
                const glm::quat rot = parent.Body >= 0 ? world.Rotation(parent.Body) : glm::quat(1, 0, 0, 0);
                // The plane in the piece's own space.
                const glm::quat inv = glm::inverse(rot);
                const glm::vec3 n = inv * plane.PlaneNormal;
                // The plane's point nearest the origin, moved into the piece's space. With normal
                // (1, 0, 0), distance -2 and an unrotated piece at x = 0.5, it is (2 - 0.5, 0, 0)
                // = (1.5, 0, 0).
                const glm::vec3 onPlane = inv * (-plane.PlaneDistance * plane.PlaneNormal - pos);
                auto parts = MeshSplitter::Split(parent.Geometry, onPlane, n);
                for (int side = 0; side < 2; ++side) {
                    // When a side is empty, only the other one goes on, so a piece the plane
                    // misses is carried whole into the next generation.
                    if (parts[static_cast<size_t>(side)].Empty()) continue;
                    Piece piece;
                    piece.Geometry = std::move(parts[static_cast<size_t>(side)]);
                    piece.Side = side;
                    made.push_back(std::move(piece));
                    parents.push_back(parent.Body);
                }
            }
            // Every body is stepped to the end: a generation whose bodies would take the work past
            // the budget is not made, and the last one made shows from then on.
            const long bodies = world.BodyCount() + static_cast<long>(made.size());
            // Checked before any body is added, so a refused generation costs no steps. Resizing
            // to g also drops the empty places kept for later slashes, which makes ShownGeneration
            // stop at the last generation made.
            if (work_.BodySteps + bodies * StepsLeft(t, I, cuts) > kMaxBodySteps) {
                generations_.resize(g);
                grecords_.resize(g);
                break;
            }
            for (size_t i = 0; i < made.size(); ++i) {
                Piece& piece = made[i];
                const int parent = parents[i];
                Engine::Physics::BodyDesc desc;
                desc.hull = HullPoints(piece.Geometry.Vertices);
                desc.mass = mass;
                // The parts keep their parent's coordinates, so taking its pose makes them start
                // exactly where it was, without a jump.
                desc.position = parent >= 0 ? world.Position(parent) : glm::vec3(0.0f);
                desc.rotation = parent >= 0 ? world.Rotation(parent) : glm::quat(1, 0, 0, 0);
                desc.collide = collide;
                desc.useGravity = false; // the pieces drift apart; nothing below them to fall to
                piece.Mesh = piece.Geometry.ToMesh();
                piece.Body = world.AddBody(desc);
            }
            // A cut piece gives way to its parts.
            for (const Piece& parent : generations_[static_cast<size_t>(k)])
                if (parent.Body >= 0) world.SetCollide(parent.Body, false);
            // The pieces must be in place before initPhysics, which walks generations_[g] and
            // pushes one track for each of them.
            generations_[g] = std::move(made);
            initPhysics(plane, g, t);
            k = static_cast<int>(g);
        }
        step();
        record(t);
    }
    // Extends the tracks past the last cut. GePhysicsMat draws nothing beyond their end.
    for (float s = 0.0f; s < kSettleSeconds; s += dt) {
        step();
        record(t);
    }
}

// Falls back to 6 when there is no data or the parameter is not an animated one.
float ViewShatterMesh::LatestEvolution() const {
    auto* e = data_ ? Data::ParamOf<Data::AnimParam>(*data_, "_evolution") : nullptr;
    return e ? e->Max : 6.0f;
}

// For 7 cuts at an interval of 0.06 and t near 0, cutting takes 0.36 * 60 = 21.6 steps, rounded up
// to 22. With 2 spare and 360 for settling that makes 384.
long ViewShatterMesh::StepsLeft(float t, float interval, int cuts) {
    // The cutting steps until the last slash (one more for rounding), then the settling.
    const float cutting = std::max(interval * static_cast<float>(cuts - 1) - t, 0.0f) * 60.0f;
    return static_cast<long>(std::ceil(cutting)) + 2 + static_cast<long>(std::ceil(kSettleSeconds * 60.0f));
}

// Derives each streak's place and direction from its plane and makes an empty mesh for it, index
// for index. The order of the three random draws per slash is part of what a seed means.
void ViewShatterMesh::BuildSlash(const std::vector<SlashData>& planes) {
    slashMeshes_.clear();
    slashDatas_.clear();
    const glm::vec2 s = Data::Vec2Of(*data_, "_slash/_size_randomness");
    const glm::vec3 f(0.0f, 0.0f, 1.0f);
    const glm::vec3 V = Owner() ? Owner()->Position() : glm::vec3(0.0f);
    for (const auto& plane : planes) {
        SlashData sd = plane;
        sd.StretchDir = SharedRandom::Range(0, 2);
        const float sx = SharedRandom::Range(1.0f - s.x, 1.0f);
        sd.SizeRandom = glm::vec2(sx, SharedRandom::Range(1.0f - s.y, 1.0f));
        const glm::vec3 n = plane.PlaneNormal;
        // Dir is the line in which the plane meets a plane of constant z. Normal lies in the cut
        // plane as well, at right angles to Dir.
        sd.Dir = UnitOrZero(glm::cross(f, n));
        sd.Normal = UnitOrZero(glm::cross(n, sd.Dir));
        // Slides from the plane's point nearest the origin along Normal until z matches the
        // owner's. Normal has no z part only when the plane faces along z; Point then stays at the
        // origin.
        if (std::abs(glm::dot(f, sd.Normal)) > 0.000001f) {
            const glm::vec3 Q = -plane.PlaneDistance * n;
            sd.Point = Q + sd.Normal * (glm::dot(f, V - Q) / glm::dot(f, sd.Normal));
        }
        slashDatas_.push_back(sd);
        slashMeshes_.push_back(Engine::Mesh::Create());
    }
}

int ViewShatterMesh::ShownGeneration(float e, float delay) const {
    return ShownGeneration(e, delay, static_cast<int>(generations_.size()) - 1);
}

// Evolution 0.28 with a delay of 0.15 and an interval of 0.06 gives floor(2.17) + 1 = 3. The
// result is never below 1, even when last is 0, so a caller must check that generation 1 exists
// before indexing with it.
int ViewShatterMesh::ShownGeneration(float e, float delay, int last) const {
    const int g = Engine::SaturateToInt<int>(std::floor((e - delay) / Interval())) + 1;
    return std::max(1, std::min(g, last));
}

// Adds up the shake of the slashes now passing, then applies it to the recorded pose. The shake
// runs on the evolution itself, while the pose is sampled at the evolution less the delay. On
// false, m holds the shake alone.
bool ViewShatterMesh::GePhysicsMat(int g, int i, float e, float delay, glm::mat4& m) const {
    glm::vec3 K(0.0f);
    if (data_ && Data::BoolOf(*data_, "_shake/_enable")) {
        const float A = Data::FloatOf(*data_, "_shake/_amplitude", 2.0f),
                    D = Data::FloatOf(*data_, "_shake/_duration", 0.1f);
        const float speed = Data::FloatOf(*data_, "_slash/_speed", 5.0f);
        const float T = speed != 0.0f ? 1.0f / speed : 0.0f;
        for (size_t k = 0; k < slashDatas_.size(); ++k) {
            const float t = std::max(e - Interval() * static_cast<float>(k), 0.0f);
            // The shake lasts as long as the streak's fading half. At speed 5, T is 0.2, so a
            // slash shakes the pieces from 0.2 to 0.4 after it starts.
            if (T <= t && t < 2.0f * T && T > 0.0f && D > 0.0f) {
                // With amplitude 2 the largest shift is 0.04, reached when the fraction (t - T) /
                // T equals the duration.
                const float w = 0.02f * A * Sinc((t - T) / T, 1.0f / D);
                K += (slashDatas_[k].StretchDir != 0 ? -w : w) * slashDatas_[k].Dir;
            }
        }
    }
    m = glm::translate(glm::mat4(1.0f), K);
    if (g < 0 || static_cast<size_t>(g) >= grecords_.size() || i < 0 ||
        static_cast<size_t>(i) >= grecords_[static_cast<size_t>(g)].size())
        return false;
    const auto& track = grecords_[static_cast<size_t>(g)][static_cast<size_t>(i)];
    const float tau = e - delay;
    if (track.Empty() || tau > track.Duration()) return false; // beyond the recording: not drawn
    const auto key = track.Sample(tau);
    m = glm::translate(glm::mat4(1.0f), key.position + K) * glm::mat4_cast(key.rotation);
    return true;
}

// Each streak shoots out to full length during T, then thins and fades during the next T. At speed
// 5 and an interval of 0.06, slash 1 starts at 0.06, is full at 0.26 and gone at 0.46.
void ViewShatterMesh::UpdateSlashMesh(float e) {
    if (!data_) return;
    const glm::vec2 Z = Data::Vec2Of(*data_, "_slash/_size");
    const float speed = Data::FloatOf(*data_, "_slash/_speed", 5.0f);
    const float T = speed != 0.0f ? 1.0f / speed : 0.0f;
    glm::vec4 colour(1.0f);
    if (auto* c = dynamic_cast<Data::PColor*>(data_->GetParam("_slash/_color").get())) {
        const Data::Color v = c->EvalColor();
        colour = glm::vec4(v.r, v.g, v.b, 0.0f);
    }
    float alpha = 0.0f;
    const glm::vec3 camera = Renderer::GlobalCamera::Camera.position;
    for (size_t k = 0; k < slashDatas_.size() && k < slashMeshes_.size(); ++k) {
        const SlashData& s = slashDatas_[k];
        const float h = Z.y * s.SizeRandom.y, w0 = Z.x * s.SizeRandom.x;
        // Before its slash starts, t is held at 0, which gives a quad of no length and no width.
        const float t = std::max(e - Interval() * static_cast<float>(k), 0.0f);
        // These values stand once 2T has passed: full length but zero width, so the quad covers
        // nothing whatever alpha is left.
        float L = h, Wd = 0.0f;
        if (t < T) {
            const float u = t / T;
            L = Ease(0.0f, h, u, EInterpolation::Sine, EEasing::Out);
            Wd = Ease(0.0f, w0, u, EInterpolation::Sine, EEasing::In);
            alpha = Ease(0.0f, 1.0f, u, EInterpolation::Sine, EEasing::InOut);
        } else if (t < 2.0f * T) {
            const float u = (t - T) / T;
            Wd = Ease(w0, 0.0f, u, EInterpolation::Cubic, EEasing::Out);
            alpha = Ease(1.0f, 0.0f, u, EInterpolation::Sine, EEasing::InOut);
        }
        // The quad's second axis lies across the view, square to the cut line and to the line of
        // sight: an axis along the line of sight would leave the camera in the quad's plane, so
        // the streak would be seen edge-on and never show.
        const glm::vec3 P = s.Point, D = s.Dir, v = UnitOrZero(glm::cross(D, UnitOrZero(camera - P)));
        // h and Wd are half sizes, and StretchDir picks the end the streak grows from. With h = 1
        // and L = 0.25 it covers 0.5 to 1 along Dir when set, and -1 to -0.5 otherwise.
        std::vector<glm::vec3> quad;
        if (s.StretchDir != 0)
            quad = {P - Wd * v + (h - 2 * L) * D, P + Wd * v + (h - 2 * L) * D, P + Wd * v + h * D, P - Wd * v + h * D};
        else
            quad = {P - Wd * v - h * D, P + Wd * v - h * D, P + Wd * v + (2 * L - h) * D, P - Wd * v + (2 * L - h) * D};
        auto& mesh = *slashMeshes_[k];
        mesh.Clear();
        mesh.SetVertices(std::move(quad));
        mesh.SetColors(std::vector<glm::vec4>(4, glm::vec4(glm::vec3(colour), alpha)));
        mesh.SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        mesh.SetIndices({0, 1, 2, 2, 3, 0});
        mesh.RecalculateBounds();
    }
}

// Draws in the colour pass only, pieces first and streaks after them. The streaks are drawn even
// when no cut was made.
void ViewShatterMesh::Render3D(int mode) {
    if (!data_ || data_->Hided || mode != static_cast<int>(ERenderMode::Color)) return;
    auto* layer = (data_ ? data_->Layer() : nullptr);
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!layer || !cmd) return;
    const glm::mat4 W = layer->GetWorldTransMat3D(layer->CCurTime);
    const float e = Data::FloatOf(*data_, "_evolution", 0.0f);
    const float delay = Data::FloatOf(*data_, "_fracture_delay", 0.15f);
    // ShownGeneration answers at least 1, so this check keeps the index below inside generations_.
    if (generations_.size() > 1)
        if (auto mat = data_->GetMaterial()) {
            const int g = ShownGeneration(e, delay);
            // The parameter counts in whole turns: 0.25 is 90 degrees.
            const glm::mat4 L = EulerDegrees(Data::Vec3Of(*data_, "_material/_light_direction") * 360.0f);
            const auto& pieces = generations_[static_cast<size_t>(g)];
            for (size_t i = 0; i < pieces.size(); ++i) {
                glm::mat4 M(1.0f);
                if (!GePhysicsMat(g, static_cast<int>(i), e, delay, M) || !pieces[i].Mesh) continue;
                const glm::mat4 model = W * M;
                // The light's rotation goes only into this matrix and not into the model matrix,
                // so it leaves the pieces where they are. It depends on the piece's pose and has
                // to be set again before each draw.
                cmd->SetGlobalMatrix("_WorldToObject", glm::inverse(L * model));
                cmd->DrawMesh(pieces[i].Mesh, model, *mat);
            }
        }
    // Refilled on every draw because the quads turn towards the current camera.
    UpdateSlashMesh(e);
    if (auto slash = RenderManager::GetMat("slash_streak", "Quorvel/RenderCommand/"))
        for (const auto& m : slashMeshes_) cmd->DrawMesh(m, W, *slash);
}

void ViewShatterMesh::DestroyGenerations() {
    generations_.clear();
    grecords_.clear();
}

// data_ stays set. Drawing afterwards finds no generations and no streaks, and a new RebuildMesh
// fills everything again.
void ViewShatterMesh::Destroy() {
    DestroyGenerations();
    slashMeshes_.clear();
    slashDatas_.clear();
    mesh_.reset();
}

} // namespace Quorvel::Mesh

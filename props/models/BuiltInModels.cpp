/*
 * Builds a set of 3D props in code (meshes, pictures, materials and parameters) and offers them as
 * templates and through a new-node menu. Register hands the template registry one builder function
 * per prop; a builder receives a scene object, adds the prop's view component and fills in its
 * camera, its parts and its parameter list. MeshBuilder numbers geometry by sub-mesh, and the
 * builders pick materials and colours by those same numbers, so a mesh and its material loop must
 * change together. Pictures are computed pixel by pixel from small colour functions. Materials are
 * copied from the render manager's before being changed, so each prop sets its own values.
 */
#include "props/models/BuiltInModels.h"

#include "core/Config.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/Texture.h"
#include "engine/mesh/Mesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/AEParam.h"
#include "ops/OPNewNode.h"
#include "props/models/GlassCut.h"
#include "props/models/ViewModelBook.h"
#include "props/models/ViewModelBreakWindow.h"
#include "props/models/ViewModelCamera.h"
#include "props/models/ViewModelLaptop.h"
#include "props/models/ViewModelLighting.h"
#include "props/models/ViewModelOldTV.h"
#include "props/models/ViewModelPhone.h"
#include "props/models/ViewModelPhone2.h"
#include "props/models/ViewParticle.h"
#include "render/RenderManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::Models {

namespace {
using Data::AEParam;
using Data::EParam;

// Geometry gathered face by face into sub-meshes of one mesh.
struct MeshBuilder {
    // These three arrays run in parallel: entry i of each describes vertex i, so whatever adds a
    // vertex must push to all of them. Code outside the struct relies on this as well, rewriting
    // the last four `uv` entries after a Quad.
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    // One index list per sub-mesh, with indices counted over the whole mesh rather than from the
    // sub-mesh's first vertex.
    std::vector<std::vector<std::uint32_t>> subs;
    // A quad from corner `o` along `a` and `b` (uv 0..1 along them), facing `normal`.
    void Quad(int sub, glm::vec3 o, glm::vec3 a, glm::vec3 b, glm::vec3 normal) {
        // The list grows on demand, so sub-meshes may be filled in any order; numbers skipped on
        // the way stay as empty lists. A first call with `sub` 3 makes four lists, 0 to 2 of them
        // empty.
        if (static_cast<int>(subs.size()) <= sub) subs.resize(static_cast<size_t>(sub) + 1);
        const auto base = static_cast<std::uint32_t>(v.size());
        for (auto [s, t] :
             {std::pair{0.0f, 0.0f}, std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{1.0f, 1.0f}}) {
            v.push_back(o + a * s + b * t);
            n.push_back(normal);
            uv.emplace_back(s, t);
        }
        // The corners are 0 = o, 1 = o + a, 2 = o + b and 3 = o + a + b, split into the triangles
        // 0-2-1 and 1-2-3. The winding comes from `a` and `b` alone and turns toward cross(b, a);
        // `normal` is stored for lighting and is not consulted here. Swapping `a` and `b`, or
        // reversing one of them, therefore turns the face round.
        subs[static_cast<size_t>(sub)].insert(subs[static_cast<size_t>(sub)].end(),
                                              {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    }
    // The faces of the box lo..hi into `sub`, the top face (+y) into `topSub` (-1: none).
    void Box(int sub, glm::vec3 lo, glm::vec3 hi, int topSub) {
        const glm::vec3 e = hi - lo;
        // The front face has to stay first: BuildPhoneBroken finds it as the first four vertices
        // of the box.
        Quad(sub, lo, {e.x, 0, 0}, {0, e.y, 0}, {0, 0, -1});                // front
        Quad(sub, {lo.x, lo.y, hi.z}, {e.x, 0, 0}, {0, e.y, 0}, {0, 0, 1}); // back
        Quad(sub, lo, {0, 0, e.z}, {0, e.y, 0}, {-1, 0, 0});                // left
        Quad(sub, {hi.x, lo.y, lo.z}, {0, 0, e.z}, {0, e.y, 0}, {1, 0, 0}); // right
        Quad(sub, lo, {e.x, 0, 0}, {0, 0, e.z}, {0, -1, 0});                // bottom
        // The top may share the number of the other faces, which gives a plain closed box, or take
        // its own so that it can have another material, as the laptop's deck does.
        if (topSub >= 0) Quad(topSub, {lo.x, hi.y, lo.z}, {e.x, 0, 0}, {0, 0, e.z}, {0, 1, 0});
    }
    // A flat convex polygon (a fan from its first corner) into `sub`, facing `normal`, each corner's uv
    // from `uvOf(corner)`.
    template <class UV>
    void Fan(int sub, const std::vector<glm::vec3>& corners, glm::vec3 normal, UV uvOf) {
        if (static_cast<int>(subs.size()) <= sub) subs.resize(static_cast<size_t>(sub) + 1);
        const auto base = static_cast<std::uint32_t>(v.size());
        for (const glm::vec3& c : corners) {
            v.push_back(c);
            n.push_back(normal);
            uv.push_back(uvOf(c));
        }
        // The first three corners decide which way the polygon turns, so there must be at least
        // three and they must not lie on one line. When they turn against `normal`, the last two
        // indices of each triangle are swapped, so callers can pass the same corner order for a
        // front and for a back.
        const bool flip = glm::dot(glm::cross(corners[1] - corners[0], corners[2] - corners[0]), normal) < 0;
        // A polygon of N corners gives N - 2 triangles, all sharing corner 0. Four corners give
        // 0-1-2 and 0-2-3, or 0-2-1 and 0-3-2 when flipped.
        for (std::uint32_t k = 1; k + 1 < corners.size(); ++k)
            subs[static_cast<size_t>(sub)].insert(subs[static_cast<size_t>(sub)].end(),
                                                  {base, flip ? base + k + 1 : base + k,
                                                   flip ? base + k : base + k + 1});
    }
    // Hands the gathered arrays over by moving them, so the builder is spent afterwards: call this
    // once, after the last face has been added and any uv has been adjusted.
    std::shared_ptr<Engine::Mesh> Build() {
        auto mesh = Engine::Mesh::Create();
        mesh->SetVertices(std::move(v));
        mesh->SetNormals(std::move(n));
        mesh->SetUVs(std::move(uv));
        // The count is set before the index lists, which are then stored by number; a sub-mesh
        // that was skipped arrives as an empty list and keeps the later numbers in place.
        mesh->SetSubMeshCount(static_cast<int>(subs.size()));
        for (size_t i = 0; i < subs.size(); ++i) mesh->SetIndices(std::move(subs[i]), static_cast<int>(i));
        mesh->RecalculateBounds();
        return mesh;
    }
};

// The common start of the parameters made here: a name and a type, with everything else left at
// AEParam's defaults for the caller to fill in.
std::shared_ptr<AEParam> Param(const char* name, EParam type) {
    auto p = std::make_shared<AEParam>();
    p->Name = name;
    p->Type = type;
    return p;
}

// A number from 0 to `max` starting at `value`.
std::shared_ptr<AEParam> FloatParam(const char* name, float value, float max) {
    auto p = Param(name, EParam::Float);
    p->Float = value;
    p->FloatMax = max;
    return p;
}

// The matcap choice of a model view, on its second matcap.
std::shared_ptr<AEParam> MatcapParam() {
    auto matcap = Param("_matcap_texture", EParam::Enum);
    // An Enum keeps its choice as an index in Float, counted from 0, so 1 is the second entry.
    matcap->Float = 1.0f;
    matcap->Enums = {"M0", "M1"}; // the view offers every matcap once bound
    return matcap;
}

// The phone: body (back and sides), front bezel, camera lens and screen, as sub-meshes 0 to 3;
// one unit tall, facing -z.
std::shared_ptr<Engine::Mesh> PhoneMesh() {
    // These are half extents: the body measures 0.5 x 1 x 0.05 and is centred on the origin.
    const float w = 0.25f, h = 0.5f, d = 0.025f;
    MeshBuilder m;
    // The back runs from +x to -x, so that it winds toward +z and its picture reads left to right
    // when seen from behind. The other sides choose the directions of their edges for the same
    // reason: cross(b, a) has to point along the normal.
    m.Quad(0, {w, -h, d}, {-2 * w, 0, 0}, {0, 2 * h, 0}, {0, 0, 1});   // back
    m.Quad(0, {-w, -h, d}, {0, 0, -2 * d}, {0, 2 * h, 0}, {-1, 0, 0}); // left
    m.Quad(0, {w, -h, -d}, {0, 0, 2 * d}, {0, 2 * h, 0}, {1, 0, 0});   // right
    m.Quad(0, {-w, h, -d}, {2 * w, 0, 0}, {0, 0, 2 * d}, {0, 1, 0});   // top
    m.Quad(0, {-w, -h, d}, {2 * w, 0, 0}, {0, 0, -2 * d}, {0, -1, 0}); // bottom
    m.Quad(1, {-w, -h, -d}, {2 * w, 0, 0}, {0, 2 * h, 0}, {0, 0, -1}); // front
    // The lens and the screen stand 0.001 off the body, because faces in the same plane would
    // flicker through each other.
    m.Quad(2, {-0.09f, 0.38f, d + 0.001f}, {-0.08f, 0, 0}, {0, 0.08f, 0}, {0, 0, 1});
    // The screen spans x -0.23..0.23 and y -0.47..0.47, which leaves a bezel of 0.02 at the sides
    // and 0.03 at the top and bottom.
    m.Quad(3, {-0.23f, -0.47f, -d - 0.001f}, {0.46f, 0, 0}, {0, 0.94f, 0}, {0, 0, -1});
    return m.Build();
}

// A w x h picture from a colour function of (x, y) in 0..1 (y up).
template <class Fn>
std::shared_ptr<Engine::Texture2D> Picture(int w, int h, Fn colour) {
    auto tex = Engine::Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The colour is taken at the pixel's centre: a picture 2 wide samples x at 0.25 and
            // 0.75, never at 0 or 1 exactly. The clamp must come before the conversion to bytes,
            // since casting a float outside a byte's range is undefined. The cast cuts off the
            // fraction, so 0.5 becomes 127.
            const glm::vec3 c = glm::clamp(colour((x + 0.5f) / w, (y + 0.5f) / h), glm::vec3(0.0f), glm::vec3(1.0f));
            const std::uint8_t px[4] = {static_cast<std::uint8_t>(c.r * 255), static_cast<std::uint8_t>(c.g * 255),
                                        static_cast<std::uint8_t>(c.b * 255), 255};
            tex->SetPixel32(x, y, px);
        }
    tex->Apply();
    return tex;
}

// The phone's own screen picture at (x, y) in 0..1: an evening gradient with rows of rounded icons.
glm::vec3 PhoneScreenColour(float x, float y) {
    glm::vec3 c(0.15f + 0.55f * y, 0.2f + 0.1f * y, 0.55f + 0.25f * (1 - y));
    // Icons: 3 x 4 rounded squares in the upper half.
    const float cx = std::fmod(x * 3.0f, 1.0f), cy = std::fmod((1.0f - y) * 6.0f, 1.0f);
    // Rows are counted from the top, six to the picture, and rows 1 to 4 carry icons, so the icons
    // fill y from 1/6 to 5/6. At y = 0.75 the product is 1.5, which is the middle of row 1.
    const int row = static_cast<int>((1.0f - y) * 6.0f);
    // An icon takes the middle 60% of its cell both ways. Odd rows are drawn at brightness 0.82
    // and even ones at 0.92.
    if (row >= 1 && row <= 4 && cx > 0.2f && cx < 0.8f && cy > 0.2f && cy < 0.8f)
        c = glm::vec3(0.92f - 0.1f * static_cast<float>(row % 2));
    return c;
}

// The picture is twice as tall as wide, close to the 0.46 x 0.94 of the screen it goes on, so the
// icons are hardly stretched.
std::shared_ptr<Engine::Texture2D> PhoneScreen() { return Picture(96, 192, PhoneScreenColour); }

// Sets up the phone from PhoneMesh, giving it one material per sub-mesh in sub-mesh order. The
// camera stands on the -z side, which is the side the screen faces.
void BuildPhone(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewModelPhone>();
    view->Camera.position = {0.0f, 0.0f, -2.2f};
    view->Camera.fieldOfView = 40.0f;
    ModelRenderer r;
    r.name = "phone";
    r.mesh = PhoneMesh();
    const glm::vec4 colours[] = {{0.55f, 0.57f, 0.6f, 1},
                                 {0.14f, 0.14f, 0.15f, 1},
                                 {0.1f, 0.1f, 0.12f, 1},
                                 {1, 1, 1, 1}};
    for (int k = 0; k < 4; ++k) {
        // Dereferencing the result of GetMat and copying it gives this part its own material, so
        // the colour set below does not reach the one the manager holds. GetMat must find the
        // name, as the result is used unchecked.
        auto mat = std::make_shared<Engine::Material>(
            *Renderer::RenderManager::GetMat("device_standard", "Quorvel/3D/"));
        mat->SetColor("_Color", colours[k]);
        // Sub-mesh 3 is the screen, the one part marked as emissive.
        mat->SetInt("_emissive", k == 3 ? 1 : 0);
        r.materials.push_back(mat);
    }
    // The renderer is copied into the list, so its mesh and materials have to be complete by now;
    // later changes to `r` would not reach the view.
    view->Renderers.push_back(r);
    view->DefaultTex = PhoneScreen();
    auto tex = Param("_model_tex", EParam::TexPicker);
    auto offset = Param("_tex_offset", EParam::Vector2);
    offset->Vec2Min = glm::vec2(-1.0f);
    offset->Vec2Max = glm::vec2(1.0f);
    auto scale = Param("_tex_scale", EParam::Vector2);
    // A scale of 1 shows the picture at its own size; each axis can go up to 4.
    scale->Vec2 = glm::vec2(1.0f);
    scale->Vec2Max = glm::vec2(4.0f);
    scale->CanSync = true;
    auto metallic = FloatParam("_metallic", 0.6f, 1.0f);
    metallic->Clamp = true;
    auto smooth = FloatParam("_smoothness", 0.7f, 1.0f);
    smooth->Clamp = true;
    view->Params = {tex, offset, scale, metallic, smooth};
}

// The lighting card: a 24 x 24 grid over -0.45..0.45, domed toward the viewer, and its mask
// (opaque inside a rounded square, soft at the edge).
void BuildLighting(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewModelLighting>();
    view->Camera.position = {0.0f, 0.0f, -2.2f};
    view->Camera.fieldOfView = 40.0f;
    // 24 cells a side need 25 vertices a side: 625 vertices and 1152 triangles in all.
    const int n = 24;
    std::vector<glm::vec3> v, nn;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> idx;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float s = static_cast<float>(i) / n, t = static_cast<float>(j) / n;
            const float x = (s - 0.5f) * 0.9f, y = (t - 0.5f) * 0.9f;
            // 0.405 is the largest x * x + y * y on the card, reached at its corners (0.45
            // squared, twice). The depth is thus 0 at the corners, -0.06 in the middle of a side
            // and -0.12 at the centre. A change to the 0.9 width needs a new divisor, or the
            // corners leave the plane z = 0.
            v.emplace_back(x, y, -0.12f * (1.0f - (x * x + y * y) / 0.405f));
            uv.emplace_back(s, t);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // A row holds n + 1 vertices, so `b` lies straight above `a`. The first cell has a = 0
            // and b = 25 and gives the triangles 0-25-1 and 1-25-26, wound like those of
            // MeshBuilder::Quad and so facing the viewer at -z.
            const auto a = static_cast<std::uint32_t>(j * (n + 1) + i), b = a + static_cast<std::uint32_t>(n + 1);
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    ModelRenderer r;
    r.name = "card";
    r.mesh = Engine::Mesh::Create();
    r.mesh->SetVertices(std::move(v));
    r.mesh->SetUVs(std::move(uv));
    r.mesh->SetIndices(std::move(idx));
    // The normals follow from the positions and the triangles, so this has to come after both are
    // set.
    r.mesh->RecalculateNormals();
    r.mesh->RecalculateBounds();
    view->Renderers.push_back(r);
    const int m = 128;
    auto mask = Engine::Texture2D::Create(m, m);
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x) {
            // The distances from the centre are taken without sign, so one corner's arithmetic
            // serves all four.
            const float px = std::abs((x + 0.5f) / m - 0.5f), py = std::abs((y + 0.5f) / m - 0.5f);
            const float qx = std::max(px - 0.32f, 0.0f), qy = std::max(py - 0.32f, 0.0f);
            // The distance to a square of half side 0.32, less the radius, is negative inside the
            // shape and 0 on its outline. The outline therefore reaches 0.46 from the centre, just
            // short of the texture's border at 0.5.
            const float dist = std::sqrt(qx * qx + qy * qy) - 0.14f; // rounded square, corner radius 0.14
            // The value rises from 0 at the outline to 255 at 0.02 inside it. At the centre dist
            // is -0.14, which gives 7 and clamps to 1; at 0.45 from the centre along an axis dist
            // is -0.01, which gives about half.
            const auto a = static_cast<std::uint8_t>(std::clamp(-dist / 0.02f, 0.0f, 1.0f) * 255.0f);
            const std::uint8_t px4[4] = {a, a, a, 255}; // the shader reads the mask's red channel
            mask->SetPixel32(x, y, px4);
        }
    mask->Apply();
    view->MaskTex = mask;
}
// A landscape screen's own picture: a blue-violet desktop with one window.
std::shared_ptr<Engine::Texture2D> DesktopScreen() {
    // The blend factor x * 0.6 + y * 0.4 stays within 0..1 because the weights add up to 1. The
    // title bar lies inside the window's rectangle, so it has to be painted after it.
    return Picture(192, 120, [](float x, float y) {
        glm::vec3 c = glm::mix(glm::vec3(0.1f, 0.35f, 0.55f), glm::vec3(0.55f, 0.25f, 0.5f), x * 0.6f + y * 0.4f);
        if (x > 0.12f && x < 0.55f && y > 0.35f && y < 0.8f) c = glm::vec3(0.93f); // a window
        if (x > 0.12f && x < 0.55f && y > 0.74f && y < 0.8f) c = glm::vec3(0.75f); // its title bar
        return c;
    });
}

// Each call makes a separate copy of the matcap material, so that one part of the laptop can be
// changed without touching the others.
std::shared_ptr<Engine::Material> MatcapPart(bool textured) {
    auto mat = std::make_shared<Engine::Material>(*Renderer::RenderManager::GetMat("device_matcap", "Quorvel/3D/"));
    mat->SetInt("_has_main_tex", textured ? 1 : 0);
    return mat;
}

// The laptop: the base (renderer 1: shell and feet, the deck, keyboard, touchpad and the strip at
// the hinge as sub-meshes 0 to 5) and the lid hinged at its back edge (renderer 0: back and
// sides, bezel, screen and camera). Its parts sit where the laptop's placement brings them
// before the camera.
void BuildLaptop(Engine::SceneObject& root) {
    // Lid and base are modelled about the same origin, a point on the hinge line: the lid rises
    // from y = 0 at z = 0, and the base reaches from z = -0.68 to 0 with its top at y = 0. Turning
    // the lid about its own x axis therefore swings it on the hinge. Moving either mesh off that
    // line would part the two.
    auto* view = root.AddComponent<ViewModelLaptop>();
    view->Camera.position = {0.0f, 0.0f, -2.2f};
    view->Camera.fieldOfView = 40.0f;
    // Both renderers get this same matrix; with different ones the lid would come away from the
    // base.
    const glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 1.0f, -1.6f));
    MeshBuilder lid;
    lid.Box(0, {-0.5f, 0.0f, 0.0f}, {0.5f, 0.66f, 0.018f}, 0);
    // Bezel, screen and camera lie in thin steps before the lid's inner face at z = 0: the bezel
    // at -0.0005, the other two at -0.001. Those two can share a depth because they do not
    // overlap: the screen ends at y = 0.62 and the camera begins at 0.632.
    lid.Quad(1, {-0.5f, 0.0f, -0.0005f}, {1.0f, 0, 0}, {0, 0.66f, 0}, {0, 0, -1});
    lid.Quad(2, {-0.46f, 0.035f, -0.001f}, {0.92f, 0, 0}, {0, 0.585f, 0}, {0, 0, -1});
    lid.Quad(3, {-0.006f, 0.632f, -0.001f}, {0.012f, 0, 0}, {0, 0.012f, 0}, {0, 0, -1});
    MeshBuilder base;
    // The base's top face goes into sub-mesh 2, so the deck can have a material apart from the
    // shell's.
    base.Box(0, {-0.5f, -0.035f, -0.68f}, {0.5f, 0.0f, 0.0f}, 2);
    base.Quad(1, {-0.45f, -0.0355f, -0.64f}, {0.9f, 0, 0}, {0, 0, 0.6f}, {0, -1, 0});
    // The parts on the deck keep clear of each other in z: the touchpad takes -0.64..-0.46, the
    // keyboard -0.43..-0.08 and the hinge strip -0.035..-0.005.
    base.Quad(3, {-0.43f, 0.001f, -0.43f}, {0.86f, 0, 0}, {0, 0, 0.35f}, {0, 1, 0});
    base.Quad(4, {-0.15f, 0.001f, -0.64f}, {0.3f, 0, 0}, {0, 0, 0.18f}, {0, 1, 0});
    base.Quad(5, {-0.5f, 0.0012f, -0.035f}, {1.0f, 0, 0}, {0, 0, 0.03f}, {0, 1, 0});
    ModelRenderer top;
    top.name = "top";
    top.mesh = lid.Build();
    top.localToWorld = place;
    ModelRenderer bottom;
    bottom.name = "bottom";
    bottom.mesh = base.Build();
    bottom.localToWorld = place;
    // The lid must stay at index 0, since TopRenderer names it by position.
    view->Renderers = {top, bottom};
    view->TopRenderer = 0;
    // One material per sub-mesh, four for the lid and six for the base, held by the view instead
    // of the renderers. The textured ones are the lid's screen and camera (2 and 3) and the base's
    // keyboard and hinge strip (3 and 5).
    for (int j = 0; j < 4; ++j) view->TopMats.push_back(MatcapPart(j >= 2));
    for (int j = 0; j < 6; ++j) view->BottomMats.push_back(MatcapPart(j == 3 || j == 5));
    // The keyboard is 14 keys across and 5 rows deep, each key dark over 80% of its cell's width
    // and 76% of its height, with the lighter deck colour showing between them.
    view->KeyTex = Picture(128, 48, [](float x, float y) {
        const float kx = std::fmod(x * 14.0f, 1.0f), ky = std::fmod(y * 5.0f, 1.0f);
        const bool key = kx > 0.1f && kx < 0.9f && ky > 0.12f && ky < 0.88f;
        return key ? glm::vec3(0.1f) : glm::vec3(0.6f);
    });
    view->TopLineTex = Picture(4, 8, [](float, float y) { return glm::vec3(0.35f + 0.4f * y); });
    view->BlackTex = Picture(2, 2, [](float, float) { return glm::vec3(0.0f); });
    // This is the same picture DesktopScreen draws, computed separately here, so a change to one
    // does not reach the other.
    view->DefaultTex = Picture(192, 120, [](float x, float y) {
        glm::vec3 c = glm::mix(glm::vec3(0.1f, 0.35f, 0.55f), glm::vec3(0.55f, 0.25f, 0.5f), x * 0.6f + y * 0.4f);
        if (x > 0.12f && x < 0.55f && y > 0.35f && y < 0.8f) c = glm::vec3(0.93f); // a window
        if (x > 0.12f && x < 0.55f && y > 0.74f && y < 0.8f) c = glm::vec3(0.75f); // its title bar
        return c;
    });
    auto colour = Param("_color", EParam::Color);
    colour->Color = Data::Color(0.78f, 0.79f, 0.82f, 1.0f);
    auto animation = FloatParam("_animation", 0.6f, 1.0f);
    auto light = Param("_light_direction", EParam::Vector3);
    light->Vec3 = {0.0f, 0.1f, 0.0f};
    light->Vec3Max = glm::vec3(1.0f);
    auto reflection = FloatParam("_reflection", 0.6f, 1.0f);
    auto screen = FloatParam("_screen_reflection", 0.2f, 1.0f);
    auto matcap = MatcapParam();
    view->Params = {Param("_model_tex", EParam::TexPicker), animation, colour, light, reflection, screen, matcap};
}

// The camera, seen from behind: the body with its lens and grip (renderer 0) and the rear screen
// (renderer 1); its placement turns it about and sets it before the viewer.
void BuildCamera(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewModelCamera>();
    view->Camera.position = {0.0f, 0.0f, -2.2f};
    view->Camera.fieldOfView = 40.0f;
    // The matrix only moves the model and turns nothing. Body and screen share it, so the screen
    // stays on the body's back.
    const glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.68f, 1.2f));
    MeshBuilder body;
    body.Box(0, {-0.36f, -0.22f, -0.12f}, {0.36f, 0.2f, 0.12f}, 0);
    // The grip's back face meets the body's front at z = -0.12, and its top ends 0.04 below the
    // body's.
    body.Box(0, {-0.36f, -0.22f, -0.2f}, {-0.2f, 0.16f, -0.12f}, 0); // the grip
    // The lens: a 16-sided barrel out of the front (-z), and its glass.
    const int sides = 16;
    for (int k = 0; k < sides; ++k) {
        // Each side spans 22.5 degrees. For k = 0 the first rim point is (0.2, -0.02, -0.12): the
        // lens centre (0.05, -0.02) plus the radius 0.15 along x.
        const float a0 = 6.2831853f * k / sides, a1 = 6.2831853f * (k + 1) / sides;
        const glm::vec3 p0(0.05f + 0.15f * std::cos(a0), -0.02f + 0.15f * std::sin(a0), -0.12f);
        const glm::vec3 p1(0.05f + 0.15f * std::cos(a1), -0.02f + 0.15f * std::sin(a1), -0.12f);
        const glm::vec3 mid = glm::normalize(glm::vec3(std::cos((a0 + a1) / 2), std::sin((a0 + a1) / 2), 0.0f));
        // One flat side of the barrel, reaching 0.22 forward from the body. Its normal points
        // along the angle halfway between its two edges, so the barrel is lit as 16 facets.
        body.Quad(1, p0, p1 - p0, {0, 0, -0.22f}, mid);
        // The glass at the barrel's front end is built from parallelograms spanned by the radius
        // to p0 and the step from p0 to p1. Three of the corners are the centre and the two rim
        // points; the fourth lies about 0.06 from the centre (0.3 * sin of 11.25 degrees), well
        // inside the rim, so nothing sticks out.
        body.Quad(1, {0.05f, -0.02f, -0.34f}, p0 - glm::vec3(0.05f, -0.02f, -0.12f), p1 - p0, {0, 0, -1});
    }
    MeshBuilder back;
    // Drawn from behind: its picture runs right to left in the model.
    back.Quad(0, {0.14f, -0.17f, 0.1215f}, {-0.4f, 0, 0}, {0, 0.27f, 0}, {0, 0, 1});
    ModelRenderer r0, r1;
    r0.name = "body";
    r0.mesh = body.Build();
    r0.localToWorld = place;
    r1.name = "screen";
    r1.mesh = back.Build();
    r1.localToWorld = place;
    view->Renderers = {r0, r1};
    // Called twice so that the body and the screen have separate materials and can carry different
    // textures.
    const auto standard = [] {
        auto m = std::make_shared<Engine::Material>(*Renderer::RenderManager::GetMat("model_standard", "Quorvel/3D/"));
        m->SetInt("_has_main_tex", 1);
        return m;
    };
    view->CameraMat = standard();
    view->ScreenMat = standard();
    view->ReflectionMat = std::make_shared<Engine::Material>(
        *Renderer::RenderManager::GetMat("device_reflection", "Quorvel/3D/"));
    view->CameraTex = Picture(64, 64, [](float x, float y) {
        // A fixed function of the position and not a random number, so the body looks the same
        // each time it is built. fmod keeps the sign of the sine, hence the abs below, which keeps
        // the brightness within 0.16..0.20.
        const float grain = std::fmod(std::sin(x * 412.7f + y * 93.1f) * 4375.5f, 1.0f);
        return glm::vec3(0.16f + 0.04f * std::abs(grain));
    });
    view->DefaultTex = DesktopScreen();
    // Makes a parameter of the `_material` group. For an Enum, `value` is the index of the
    // starting choice; for a Vector3 the caller sets the vector and its limit afterwards.
    const auto member = [](const char* name, EParam type, float value, float max) {
        auto p = Param(name, type);
        p->Group = "_material";
        p->Float = value;
        p->FloatMax = max;
        return p;
    };
    auto type = member("_type", EParam::Enum, 0, 3);
    type->Enums = {"_Normal", "_MatCap", "_ReflectionEnvironment", "_ReflectionPanoramic"};
    auto light = member("_light_direction", EParam::Vector3, 0, 1);
    light->Vec3 = {0.0f, 0.1f, 0.0f};
    light->Vec3Max = glm::vec3(1.0f);
    // Starts on the third entry of the configured list, and the matcap below on the second, so
    // both lists are expected to be at least that long.
    auto environment = member("_environment_texture", EParam::Enum, 2, 0);
    environment->Enums = Config::RelectionEnvMaterials();
    auto matcap = member("_matcap_texture", EParam::Enum, 1, 0);
    matcap->Enums = Config::MatCapMaterials();
    view->Params = {Param("_model_tex", EParam::TexPicker),
                    type,
                    light,
                    member("_metallic", EParam::Float, 0.4f, 1),
                    member("_screen_metallic", EParam::Float, 0.2f, 1),
                    member("_reflection", EParam::Float, 0.6f, 2),
                    member("_screen_reflection", EParam::Float, 0.3f, 2),
                    environment,
                    matcap,
                    member("_panoramic_texture", EParam::Enum, 0, 0)};
}

// The old television: one mesh, its cabinet's faces textured from the body region of its map and
// its screen from the screen region (u 0.08..0.72, v 0.12..0.88). The map (DefaultTex) holds, in
// the screen region, the bulged picture coordinate in red and green; the mask the screen's
// rounded shape; the material the cabinet's wood and the dark glass.
void BuildOldTV(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewModelOldTV>();
    view->Camera.position = {0.0f, 0.0f, -2.2f};
    view->Camera.fieldOfView = 40.0f;
    const glm::vec2 lo(0.08f, 0.12f), hi(0.72f, 0.88f);
    MeshBuilder m;
    // The cabinet is added first and its uvs are squeezed into the body region before the screen
    // is built. If the remap ran after the screen was added, it would catch the screen's uvs as
    // well and move them out of the screen region.
    m.Box(0, {-0.5f, -0.38f, 0.0f}, {0.5f, 0.38f, 0.6f}, 0);
    // Every cabinet face samples the body region at u 0.8..1 (no picture there).
    for (auto& uv : m.uv) uv = glm::vec2(0.8f + 0.2f * uv.x, uv.y);
    // The screen is a grid of 12 x 12 patches, fine enough for the bulge to look round.
    const int n = 12; // the screen, bulged toward the viewer
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Gives the position of grid point (a, b), with both running from 0 to 12 inclusive.
            const auto q = [&](int a, int b) {
                const float s = static_cast<float>(a) / n, t = static_cast<float>(b) / n;
                // The screen covers x -0.4..0.24 and y -0.3..0.3, left of the middle of a front
                // that runs from -0.5 to 0.5. Its depth goes from -0.003 at the rim, just clear of
                // the cabinet, to -0.043 at the centre.
                const float x = (s - 0.5f) * 0.64f - 0.08f, y = (t - 0.5f) * 0.6f;
                return glm::vec3(x, y,
                                 -0.003f - 0.04f * (1.0f - 4.0f * (s - 0.5f) * (s - 0.5f)) *
                                               (1.0f - 4.0f * (t - 0.5f) * (t - 0.5f)));
            };
            const glm::vec3 o = q(i, j);
            m.Quad(0, o, q(i + 1, j) - o, q(i, j + 1) - o, {0, 0, -1});
            // Quad has just added four uvs of 0..1, and they are overwritten with the patch's
            // share of the screen region. Corner c steps along i with its low bit and along j with
            // its high bit, matching the order in which Quad pushes corners. Patch (0, 0) ends at
            // c = 3 with u = 0.08 + 0.64 / 12 = 0.133 and v = 0.12 + 0.76 / 12 = 0.183.
            const size_t k = m.uv.size() - 4;
            for (int c = 0; c < 4; ++c) {
                const glm::vec2 st(static_cast<float>(i + (c & 1)) / n, static_cast<float>(j + (c >> 1)) / n);
                m.uv[k + static_cast<size_t>(c)] = lo + (hi - lo) * st;
            }
        }
    ModelRenderer r;
    r.name = "tv";
    r.mesh = m.Build();
    // The patches were all given the normal (0, 0, -1); computing normals from the triangles
    // instead lets the light follow the bulge.
    r.mesh->RecalculateNormals();
    auto mat = std::make_shared<Engine::Material>(*Renderer::RenderManager::GetMat("device_tv", "Quorvel/3D/"));
    // Wood begins at u = 0.76 while the cabinet samples from 0.8 on, so the dark trim keeps a
    // margin from the cabinet's edges.
    mat->SetTexture("_BodyTex", Picture(128, 128, [](float x, float y) {
                        if (x < 0.76f) return glm::vec3(0.08f, 0.09f, 0.1f); // round the screen: dark glass and trim
                        const float grain = 0.5f + 0.5f * std::sin(y * 90.0f + 6.0f * std::sin(x * 40.0f));
                        return glm::mix(glm::vec3(0.36f, 0.2f, 0.1f), glm::vec3(0.5f, 0.3f, 0.16f), grain);
                    }));
    r.materials = {mat};
    view->Renderers = {r};
    const auto inScreen = [lo, hi](float x, float y) { return x > lo.x && x < hi.x && y > lo.y && y < hi.y; };
    auto map = Engine::Texture2D::Create(256, 256);
    auto mask = Engine::Texture2D::Create(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            // Outside the screen region the map stays zero, alpha included, and the mask stays
            // black.
            std::uint8_t mp[4] = {0, 0, 0, 0}, mk[4] = {0, 0, 0, 255};
            if (inScreen(u, v)) {
                // The picture coordinate, pulled in toward the corners as on a curved tube.
                glm::vec2 p = (glm::vec2(u, v) - lo) / (hi - lo) * 2.0f - 1.0f;
                p *= 1.0f + 0.08f * glm::dot(p, p);
                // The stretch pushes the outer coordinates past the ends: at a corner p is (1, 1),
                // the factor 1.16, and the coordinate comes to 1.08. Without the clamp the casts
                // below would be out of a byte's range. Halfway out, p = (0.5, 0) becomes 0.51,
                // then 0.755, and is stored as 192.
                const glm::vec2 c = glm::clamp(p * 0.5f + 0.5f, 0.0f, 1.0f);
                mp[0] = static_cast<std::uint8_t>(c.x * 255);
                mp[1] = static_cast<std::uint8_t>(c.y * 255);
                mp[2] = 128;
                mp[3] = 255;
                // Measures how far the point lies beyond a rectangle drawn in by 0.06 from the
                // screen region. In the middle of a side this stays below 0.06, so the point is
                // kept; at the outermost corner it is about 0.085, which is cut away. The corners
                // thus get a radius of 0.06, with a hard edge.
                const glm::vec2 e = glm::max(glm::abs(glm::vec2(u, v) - (lo + hi) * 0.5f) - (hi - lo) * 0.5f + 0.06f,
                                             glm::vec2(0.0f));
                mk[0] = mk[1] = mk[2] = glm::length(e) < 0.06f ? 255 : 0;
            }
            map->SetPixel32(x, y, mp);
            mask->SetPixel32(x, y, mk);
        }
    map->Apply();
    mask->Apply();
    view->DefaultTex = map;
    view->MaskTex = mask;
    auto offset = Param("_tex_offset", EParam::Vector2);
    offset->Vec2Min = glm::vec2(-1.0f);
    offset->Vec2Max = glm::vec2(1.0f);
    auto scale = Param("_tex_scale", EParam::Vector2);
    scale->Vec2 = glm::vec2(1.0f);
    scale->Vec2Max = glm::vec2(4.0f);
    auto reflection = FloatParam("_reflection", 0.6f, 2.0f);
    auto matcap = MatcapParam();
    view->Params = {Param("_model_tex", EParam::TexPicker), offset, scale, reflection, matcap};
}

// The second phone: 16 parts as sub-meshes (0 front edge, 1 bezel, 2 camera bump, 3 lens ring,
// 4 and 10 lens glass, 5 sides, 6 buttons, 7 flash, 8 microphone, 9 back, 11 logo, 12 speaker,
// 13 notch, 14 screen, 15 screen edge), one unit tall, facing -z.
std::shared_ptr<Engine::Mesh> Phone2Mesh() {
    const float w = 0.25f, h = 0.5f, d = 0.03f, f = -d; // f: the front plane
    MeshBuilder m;
    // Adds a rectangle parallel to the screen at depth `z`. Only the sign of `facing` counts:
    // below 0 it faces -z, otherwise +z. A back-facing one is drawn from its right edge to its
    // left, so that it winds toward +z and its picture is not mirrored when seen from behind.
    const auto flat = [&m](int sub, glm::vec2 lo, glm::vec2 hi, float z, float facing) {
        if (facing < 0) m.Quad(sub, {lo.x, lo.y, z}, {hi.x - lo.x, 0, 0}, {0, hi.y - lo.y, 0}, {0, 0, -1});
        else m.Quad(sub, {hi.x, lo.y, z}, {lo.x - hi.x, 0, 0}, {0, hi.y - lo.y, 0}, {0, 0, 1});
    };
    flat(0, {-w, -h}, {w, h}, f, -1);
    // The bezel is a frame of four strips: top and bottom run the full width, and the sides fit
    // between them, so no two overlap. `inner` is also the screen's half size.
    const glm::vec2 outer(0.235f, 0.485f), inner(0.225f, 0.46f);
    // On the front, a larger offset from f is nearer the viewer: bezel 0.0005, screen edge 0.0008,
    // screen and speaker 0.001, notch 0.0014. Overlapping parts need different depths, and their
    // order here settles which one shows.
    flat(1, {-outer.x, inner.y}, {outer.x, outer.y}, f - 0.0005f, -1);
    flat(1, {-outer.x, -outer.y}, {outer.x, -inner.y}, f - 0.0005f, -1);
    flat(1, {-outer.x, -inner.y}, {-inner.x, inner.y}, f - 0.0005f, -1);
    flat(1, {inner.x, -inner.y}, {outer.x, inner.y}, f - 0.0005f, -1);
    m.Box(2, {-0.2f, 0.33f, d}, {-0.08f, 0.45f, d + 0.008f}, -1);
    flat(2, {-0.2f, 0.33f}, {-0.08f, 0.45f}, d + 0.008f, 1);
    // The stack continues on the back: ring and flash stand 0.0005 in front of the bump's face,
    // and the lens glass another 0.0005 in front of the ring.
    flat(3, {-0.19f, 0.4f}, {-0.15f, 0.44f}, d + 0.0085f, 1);
    flat(4, {-0.185f, 0.405f}, {-0.155f, 0.435f}, d + 0.009f, 1);
    m.Quad(5, {-w, -h, d}, {0, 0, -2 * d}, {0, 2 * h, 0}, {-1, 0, 0});
    m.Quad(5, {w, -h, -d}, {0, 0, 2 * d}, {0, 2 * h, 0}, {1, 0, 0});
    m.Quad(5, {-w, h, -d}, {2 * w, 0, 0}, {0, 0, 2 * d}, {0, 1, 0});
    m.Quad(5, {-w, -h, d}, {2 * w, 0, 0}, {0, 0, -2 * d}, {0, -1, 0});
    // Passing 6 as the top's number as well closes the button, where -1 would leave it open above.
    m.Box(6, {w, 0.1f, -0.01f}, {w + 0.006f, 0.22f, 0.01f}, 6);
    flat(7, {-0.13f, 0.41f}, {-0.1f, 0.44f}, d + 0.0085f, 1);
    m.Quad(8, {-0.05f, -h - 0.0005f, -0.008f}, {0.1f, 0, 0}, {0, 0, 0.016f}, {0, -1, 0});
    flat(9, {-w, -h}, {w, h}, d, 1);
    flat(10, {-0.185f, 0.345f}, {-0.155f, 0.375f}, d + 0.009f, 1);
    flat(11, {-0.03f, -0.03f}, {0.03f, 0.03f}, d + 0.0005f, 1);
    flat(12, {-0.04f, 0.47f}, {0.04f, 0.478f}, f - 0.001f, -1);
    // The notch lies within the screen's area, which ends at y = 0.46, so it must stand in front
    // of it. The speaker above sits wholly on the bezel and can share the screen's depth.
    flat(13, {-0.06f, 0.44f}, {0.06f, 0.455f}, f - 0.0014f, -1);
    flat(14, {-inner.x, -inner.y}, {inner.x, inner.y}, f - 0.001f, -1);
    // The screen edge is 0.004 larger than the screen on each side and lies behind it, so just a
    // thin rim of it shows.
    flat(15, {-0.229f, -0.464f}, {0.229f, 0.464f}, f - 0.0008f, -1);
    return m.Build();
}

// Sets up the second phone. Its materials go into the view's StandardMaterials, indexed by the
// sub-mesh numbers of Phone2Mesh, so renumbering a part there means changing the colour table and
// the texture choice here.
void BuildPhone2(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewModelPhone2>();
    view->Camera.position = {0.0f, 0.0f, -2.2f};
    view->Camera.fieldOfView = 40.0f;
    ModelRenderer r;
    r.name = "phone";
    r.mesh = Phone2Mesh();
    view->Renderers = {r};
    // The colours of the parts no parameter colours.
    const glm::vec4 plain[16] = {{1, 1, 1, 1},
                                 {0.03f, 0.03f, 0.03f, 1},
                                 {0.14f, 0.17f, 0.28f, 1},
                                 {0.2f, 0.2f, 0.2f, 1},
                                 {1, 1, 1, 1},
                                 {1, 1, 1, 1},
                                 {1, 1, 1, 1},
                                 {1, 1, 1, 1},
                                 {1, 1, 1, 1},
                                 {1, 1, 1, 1},
                                 {1, 1, 1, 1},
                                 {0.5f, 0.5f, 0.55f, 1},
                                 {0.05f, 0.05f, 0.05f, 1},
                                 {0.02f, 0.02f, 0.02f, 1},
                                 {1, 1, 1, 1},
                                 {1, 1, 1, 1}};
    // White entries belong to the parts that get their look elsewhere: the textured flash,
    // microphone and screen (7, 8 and 14), and the parts for which there is a colour parameter.
    for (int k = 0; k < 16; ++k) {
        auto mat = std::make_shared<Engine::Material>(
            *Renderer::RenderManager::GetMat("device_standard", "Quorvel/3D/"));
        mat->SetColor("_Color", plain[k]);
        mat->SetInt("_has_main_tex", k == 7 || k == 8 || k == 14 ? 1 : 0);
        view->StandardMaterials.push_back(mat);
    }
    view->ReflectionMaterial = std::make_shared<Engine::Material>(
        *Renderer::RenderManager::GetMat("device_reflection", "Quorvel/3D/"));
    view->ReflectionMaterial->SetTexture("_MainTex", Picture(1, 1, [](float, float) { return glm::vec3(1.0f); }));
    view->FlashTex = Picture(16, 16, [](float x, float y) {
        // A warm round spot of radius 0.35 about the picture's centre, on dark grey.
        const float r = glm::length(glm::vec2(x, y) - 0.5f);
        return r < 0.35f ? glm::vec3(1.0f, 0.95f, 0.8f) : glm::vec3(0.2f);
    });
    // Eight dark slots across 32 pixels: each slot is two dark pixels followed by two lighter
    // ones.
    view->MicTex = Picture(32, 8,
                           [](float x, float) { return glm::vec3(std::fmod(x * 8.0f, 1.0f) < 0.5f ? 0.05f : 0.4f); });
    view->DefaultTex = PhoneScreen();
    const auto member = [](const char* group, const char* name, EParam type, float value, float max) {
        auto p = Param(name, type);
        p->Group = group;
        p->Float = value;
        p->FloatMax = max;
        return p;
    };
    // Wraps `member` for the `_color` group. It holds `member` by reference, so it must not
    // outlive this function.
    const auto colour = [&member](const char* name, Data::Color c) {
        auto p = member("_color", name, EParam::Color, 0, 0);
        p->Color = c;
        return p;
    };
    auto type = member("_material", "_type", EParam::Enum, 0, 3);
    type->Enums = {"_Normal", "_MatCap", "_ReflectionEnvironment", "_ReflectionPanoramic"};
    auto mode = member("_material", "_reflection_mode", EParam::Enum, 0, 1);
    mode->Enums = {"_Multiply", "_Add"};
    auto light = member("_material", "_light_direction", EParam::Vector3, 0, 1);
    light->Vec3 = {0.0f, 0.1f, 0.0f};
    light->Vec3Max = glm::vec3(1.0f);
    auto environment = member("_material", "_environment_texture", EParam::Enum, 2, 0);
    environment->Enums = Config::RelectionEnvMaterials();
    auto matcap = member("_material", "_matcap_texture", EParam::Enum, 1, 0);
    matcap->Enums = Config::MatCapMaterials();
    view->Params = {Param("_model_tex", EParam::TexPicker),
                    type,
                    mode,
                    light,
                    member("_material", "_metallic", EParam::Float, 0.6f, 1),
                    member("_material", "_smoothness", EParam::Float, 0.7f, 1),
                    member("_material", "_reflection", EParam::Float, 1, 2),
                    member("_material", "_screen_reflection", EParam::Float, 0.3f, 1),
                    member("_material", "_side_reflection", EParam::Float, 1, 1),
                    member("_material", "_back_reflection", EParam::Float, 0.8f, 1),
                    environment,
                    matcap,
                    member("_material", "_panoramic_texture", EParam::Enum, 0, 0),
                    colour("_edge_color", {0.2f, 0.2f, 0.22f, 1}),
                    colour("_glass_color", {0.55f, 0.65f, 0.8f, 1}),
                    colour("_side_color", {0.75f, 0.75f, 0.78f, 1}),
                    colour("_button_color", {0.6f, 0.6f, 0.62f, 1}),
                    colour("_back_color", {0.15f, 0.18f, 0.3f, 1}),
                    colour("_screen_edge_color", {0.02f, 0.02f, 0.02f, 1})};
}

// The broken phone: the phone's body (renderer 0, a body that never moves) and its screen glass cut
// into shards round a point of impact near the middle (renderers 1 on), each shard a thin prism
// centred on its own origin so that its recorded pose is its place. Every piece of a break window
// is drawn with one material, so one picture serves all: the screen at u 0..0.75, the body's
// metal at u 0.75..0.875 and the dark bezel beyond.
void BuildPhoneBroken(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewModelBreakWindow>();
    view->Camera.position = {0.0f, 0.0f, -2.2f};
    view->Camera.fieldOfView = 40.0f;
    view->Params = ViewModelBreakWindow::Descriptors();
    constexpr float kScreenU = 0.75f;
    // Each point is the centre of its strip in the shared picture: 0.75..0.875 for the metal and
    // 0.875..1 for the bezel. That leaves 16 of the 256 pixels on either side, so filtering does
    // not pick up a neighbouring colour.
    const glm::vec2 metal(0.8125f, 0.5f), bezel(0.9375f, 0.5f);
    // Dividing by kScreenU stretches the left three quarters back to 0..1 for the screen's colour
    // function: x = 0.375 asks for its middle, 0.5.
    auto atlas = Picture(256, 256, [](float x, float y) {
        if (x < kScreenU) return PhoneScreenColour(x / kScreenU, y);
        return x < 0.875f ? glm::vec3(0.55f, 0.57f, 0.6f) : glm::vec3(0.06f, 0.06f, 0.07f);
    });
    // Both materials get the same settings and share one picture, yet stay separate copies, so the
    // gloss set below goes to MatLight alone.
    for (auto* mat : {&view->Mat, &view->MatLight}) {
        *mat = std::make_shared<Engine::Material>(*Renderer::RenderManager::GetMat("model_standard", "Quorvel/3D/"));
        (*mat)->SetColor("_Color", glm::vec4(1.0f));
        (*mat)->SetTexture("_MainTex", atlas);
        (*mat)->SetInt("_has_main_tex", 1);
    }
    view->MatLight->SetFloat("_GlossMapScale", 1.0f);

    const float w = 0.25f, h = 0.5f, d = 0.025f;
    MeshBuilder body;
    body.Box(0, {-w, -h, -d}, {w, h, d}, 0);
    // Box adds the front's four vertices first, so k < 4 picks out the front. All corners of a
    // face share one uv point, which gives the face a single flat colour.
    for (size_t k = 0; k < body.uv.size(); ++k) body.uv[k] = k < 4 ? bezel : metal; // the front comes first
    ModelRenderer phone;
    phone.name = "body";
    phone.mesh = body.Build();
    phone.materials = {view->MatLight};
    view->Renderers.push_back(phone);
    Engine::Physics::BodyDesc fixed;
    fixed.mass = 0.0f; // static: the explosion leaves it where it is
    fixed.collide = false;
    fixed.boxHalfExtents = {w, h, d};
    // Renderers and PhysicsObjs run in step: entry 0 of both is the body, and entry i + 1 of both
    // belongs to shard i. Add or leave out a piece in both lists together.
    view->PhysicsObjs.push_back(fixed);

    const glm::vec2 lo(-0.23f, -0.47f), hi(0.23f, 0.47f);
    // The glass is 0.0035 thick, from z = -0.029 to -0.0255, and starts 0.0005 in front of the
    // body so that the two faces do not flicker. `mid`, at -0.02725, becomes the depth of each
    // shard's origin.
    const float front = -d - 0.004f, back = -d - 0.0005f, mid = (front + back) * 0.5f;
    // Turns a position on the glass into a uv in the screen's part of the picture. The middle (0,
    // 0) is (0.5, 0.5) of the glass and so lands at u = 0.375, v = 0.5.
    const auto screenUV = [lo, hi](glm::vec2 p) {
        const glm::vec2 s = (p - lo) / (hi - lo);
        return glm::vec2(s.x * kScreenU, s.y);
    };
    const auto cells = GlassCut::Cells(GlassCut::RadialSeeds({0.02f, 0.06f}, 0.06f, 5, 7), lo, hi);
    for (size_t i = 0; i < cells.size(); ++i) {
        const GlassCut::Polygon& cell = cells[i];
        // The corners below are stored relative to the centroid, and the translation in
        // localToWorld adds it back. The shard therefore starts exactly in its place and turns
        // about its own middle.
        const glm::vec2 c = GlassCut::Centroid(cell);
        std::vector<glm::vec3> top, bottom, hull;
        for (const glm::vec2& p : cell) {
            top.emplace_back(p.x - c.x, p.y - c.y, front - mid);
            bottom.emplace_back(p.x - c.x, p.y - c.y, back - mid);
        }
        // Adds the centroid back to find where a corner lies on the whole glass, so the picture
        // runs on unbroken from shard to shard.
        const auto uvOf = [&screenUV, c](const glm::vec3& p) { return screenUV(glm::vec2(p) + c); };
        MeshBuilder shard;
        // Both faces are given their corners in the same order; Fan sees from the normals that the
        // front one has to be flipped.
        shard.Fan(0, top, {0, 0, -1}, uvOf);
        shard.Fan(0, bottom, {0, 0, 1}, uvOf);
        for (size_t k = 0; k < cell.size(); ++k) {
            const glm::vec3 a = top[k], b = top[(k + 1) % cell.size()];
            // For an edge of a counter-clockwise polygon, (dy, -dx) points outward: the bottom
            // edge from (0, 0) to (1, 0) gives (0, -1). Were the cells to run the other way, the
            // rims would be lit from inside. Two equal neighbouring corners would leave nothing to
            // normalize.
            const glm::vec3 out = glm::normalize(glm::vec3(b.y - a.y, a.x - b.x, 0.0f)); // the cell runs anticlockwise
            shard.Quad(0, a, b - a, {0, 0, back - front}, out);
            // Replaces the 0..1 uvs Quad has just written, which would spread the whole atlas,
            // bezel and metal included, over each rim. The rim now takes the screen's colours at
            // the cut.
            for (size_t q = shard.uv.size() - 4; q < shard.uv.size(); ++q) shard.uv[q] = uvOf(shard.v[q]);
        }
        ModelRenderer r;
        r.name = "shard" + std::to_string(i);
        r.mesh = shard.Build();
        r.materials = {view->MatLight};
        r.localToWorld = glm::translate(glm::mat4(1.0f), glm::vec3(c, mid));
        view->Renderers.push_back(r);
        // Mass follows area at 1200 per unit, with a floor of 4: a cell of area 0.01 weighs 12,
        // and one below about 0.0033 weighs 4. The floor keeps tiny slivers from becoming almost
        // weightless.
        Engine::Physics::BodyDesc piece;
        // The collision hull is made of the front and back corners, in the same centroid-based
        // coordinates as the mesh, so shape and picture move as one.
        piece.hull = top;
        piece.hull.insert(piece.hull.end(), bottom.begin(), bottom.end());
        // Heavy enough that the default push sends the shards off at about a phone's height a
        // second; the smallest, round the impact, fly fastest.
        piece.mass = std::max(1200.0f * GlassCut::Area(cell), 4.0f);
        piece.linearDamping = 0.3f;
        piece.angularDamping = 0.2f;
        view->PhysicsObjs.push_back(piece);
    }
}

// A cover of the open book: a board 1.02 wide from `x0`, a little taller than the pages, lying
// just behind them, its inside the colour `c` within a darker edge.
ModelRenderer BookCover(const char* name, float x0, glm::vec3 c) {
    MeshBuilder m;
    // With x0 at -1.02 for the front cover and 0 for the back, the two boards meet at the spine.
    // The board lies at z = 0.001, a little farther from the viewer than the plane z = 0.
    m.Quad(0, {x0, -0.52f, 0.001f}, {1.02f, 0, 0}, {0, 1.04f, 0}, {0, 0, -1});
    ModelRenderer r;
    r.name = name;
    r.mesh = m.Build();
    auto mat = std::make_shared<Engine::Material>(*Renderer::RenderManager::GetMat("model_standard", "Quorvel/3D/"));
    mat->SetColor("_Color", glm::vec4(1.0f));
    mat->SetInt("_has_main_tex", 1);
    mat->SetTexture("_MainTex", Picture(64, 64, [c](float x, float y) {
                        // The distance to the nearest side, so the border is equally wide all
                        // round: 0.04 of 64 pixels, which comes to three.
                        const float edge = std::min({x, y, 1.0f - x, 1.0f - y});
                        return edge < 0.04f ? c * 0.6f : c;
                    }));
    r.materials = {mat};
    return r;
}

// The book, lying open: the front cover on the left, the back cover on the right and the pages
// the page-turn book makes between them, turning from right to left about the spine (x = 0).
// Every page shows the same printed paper: lines of words within the margins, a heading on top.
void BuildBook(Engine::SceneObject& root) {
    // Fills in the two covers and the material of the pages, and builds no page geometry itself.
    // The camera stands farther back than for the other props, since the open book is 2.04 wide.
    auto* view = root.AddComponent<ViewModelBook>();
    view->Camera.position = {0.0f, 0.0f, -3.0f};
    view->Camera.fieldOfView = 40.0f;
    const auto param = [](const char* name, float value) {
        auto p = FloatParam(name, value, static_cast<float>(ViewModelBook::kMaxPages));
        p->Clamp = true;
        return p;
    };
    // The book starts with 8 pages and at page 0. Both values are clamped, with kMaxPages as their
    // upper limit.
    view->Params = {param("_page_num", 8), param("_page", 0)};
    view->FrontCover = BookCover("front", -1.02f, {0.55f, 0.15f, 0.1f});
    view->BackCover = BookCover("back", 0.0f, {0.45f, 0.12f, 0.08f});
    view->PageMaterial = std::make_shared<Engine::Material>(
        *Renderer::RenderManager::GetMat("model_standard", "Quorvel/3D/"));
    view->PageMaterial->SetColor("_Color", glm::vec4(1.0f));
    view->PageMaterial->SetInt("_has_main_tex", 1);
    view->PageMaterial->SetTexture("_MainTex", Picture(128, 128, [](float x, float y) {
                                       const glm::vec3 paper(0.96f, 0.93f, 0.85f), ink(0.25f, 0.24f, 0.27f);
                                       if (x < 0.12f || x > 0.88f || y < 0.1f || y > 0.9f) return paper;
                                       if (y > 0.8f) // the heading: one short bold line
                                           return x < 0.55f && y > 0.83f && y < 0.87f ? ink : paper;
                                       // Lines are counted downward from y = 0.8, thirty to a
                                       // unit, so the text down to y = 0.1 has 21 of them. The
                                       // upper 55% of each line is left as paper, and the rest
                                       // holds the words.
                                       const int line = static_cast<int>((0.8f - y) * 30.0f);
                                       if (std::fmod((0.8f - y) * 30.0f, 1.0f) < 0.55f) return paper;
                                       // Words: gaps where a hash of line and position says so, a short last line
                                       // every fifth.
                                       const int word = static_cast<int>(x * 16.0f);
                                       const bool gap = std::fmod(x * 16.0f, 1.0f) > 0.82f &&
                                                        ((line * 7 + word * 3) % 4 != 0);
                                       const bool tail = line % 5 == 4 && x > 0.5f;
                                       return gap || tail ? paper : ink;
                                   }));
}

// Embers: warm sparks born along the bottom of the layer, drifting up and fading.
void BuildEmbers(Engine::SceneObject& root) {
    auto* view = root.AddComponent<ViewParticle>();
    view->Camera.position = {0.0f, 0.0f, -2.2f};
    view->Camera.fieldOfView = 40.0f;
    // A reference, so the assignments below write straight into the view's particle system.
    auto& s = view->System.Settings;
    // At 60 a second and lives of at most 3 seconds, about 180 sparks are alive at once. A rate of
    // 200, the top of `_emit_rate`, would just reach 600; longer lives on top of that would run
    // into this limit.
    s.maxParticles = 600;
    s.rateOverTime = 60;
    s.duration = 5;
    s.shape = ParticleSettings::Shape::Box;
    // The sparks are born in a flat strip, y -0.27..-0.23, nearly as wide as one unit.
    s.boxCenter = {0.0f, -0.25f, 0.0f};
    s.boxSize = {0.9f, 0.04f, 0.1f};
    s.startSpeed = {0.0f, 0.02f};
    s.startVelocity = {0.0f, 0.18f, 0.0f};
    s.spread = 0.15f;
    // Gravity points up here, so the sparks gather speed as they rise instead of falling back.
    s.gravity = {0.0f, 0.04f, 0.0f};
    s.startSize = {0.004f, 0.012f};
    s.startLifetime = {1.5f, 3.0f};
    s.noise = true;
    s.noiseStrength = {0.05f, 0.12f};
    s.noiseFrequency = 2.0f;
    s.noiseScrollSpeed = 0.4f;
    s.colorOverLifetime = true;
    const auto param = [](const char* name, EParam type, float value, float max) {
        auto p = Param(name, type);
        // Sorts the parameter into its group: colours, the colour type and the acceleration go to
        // `_particle`, the rest to `_emitter`. The name is made a std::string because comparing
        // two char pointers with == would compare addresses, not text.
        p->Group = type == EParam::Color || std::string(name) == "_color_type" || std::string(name) == "_acceleration"
                       ? "_particle"
                       : "_emitter";
        p->Float = value;
        p->FloatMax = max;
        // `max` also bounds the vector, so the same helper serves the single numbers and the
        // ranges such as size and lifetime.
        p->Vec2Max = glm::vec2(max);
        return p;
    };
    auto rate = param("_emit_rate", EParam::Float, 60, 200);
    auto speed = param("_start_speed", EParam::Vector2, 0, 1);
    auto size = param("_start_size", EParam::Vector2, 0, 0.1f);
    auto life = param("_start_lifetime", EParam::Vector2, 0, 10);
    auto seed = param("_seed", EParam::Float, 5, 100);
    auto type = param("_color_type", EParam::Enum, 1, 1);
    type->Enums = {"_single", "_random"};
    Data::AEParamList list{rate, speed, size, life, seed, type};
    const Data::Color colours[] = {{1.0f, 0.55f, 0.1f, 1},
                                   {1.0f, 0.8f, 0.3f, 1},
                                   {1.0f, 0.3f, 0.05f, 1},
                                   {1, 0.95f, 0.8f, 1}};
    for (int k = 0; k < 4; ++k) {
        // The names are chosen by position and have to stay in step with the four entries of
        // `colours`.
        auto c = param(k == 0 ? "_color1" : k == 1 ? "_color2" : k == 2 ? "_color3" : "_color4", EParam::Color, 0, 1);
        c->Color = colours[k];
        list.push_back(c);
    }
    list.push_back(param("_acceleration", EParam::Float, 0.2f, 4));
    view->Params = list;
}
} // namespace

// Turns a menu path into an asset name: "view" followed by the fourth and fifth parts, in lower
// case. "a/b/c/Model/Phone" gives "viewmodelphone". Parts after the fifth are ignored, and a path
// without both parts gives an empty string.
std::string BuiltInModels::AssetNameOf(const std::string& menuPath) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = menuPath.find('/', from)) != std::string::npos; from = at + 1)
        parts.push_back(menuPath.substr(from, at - from));
    // Adds what follows the last slash. After a trailing slash this is an empty part, so
    // "a/b/c/Model/" has five parts and is turned down by the check for empty ones.
    parts.push_back(menuPath.substr(from));
    if (parts.size() < 5 || parts[3].empty() || parts[4].empty()) return "";
    std::string name = "view" + parts[3] + parts[4];
    // tolower is undefined for negative values, which a plain char can hold for bytes beyond
    // ASCII; taking the character as unsigned char avoids that.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Passes the builder functions on without running them, so no mesh or picture is made here. The
// Has checks let it be called again, and they leave a template already registered under the same
// key in place.
void BuiltInModels::Register() {
    if (!Engine::Templates::Has(kPhone)) Engine::Templates::Register(kPhone, BuildPhone);
    if (!Engine::Templates::Has(kLighting)) Engine::Templates::Register(kLighting, BuildLighting);
    if (!Engine::Templates::Has(kCamera)) Engine::Templates::Register(kCamera, BuildCamera);
    if (!Engine::Templates::Has(kPhone2)) Engine::Templates::Register(kPhone2, BuildPhone2);
    if (!Engine::Templates::Has(kOldTV)) Engine::Templates::Register(kOldTV, BuildOldTV);
    if (!Engine::Templates::Has(kLaptop)) Engine::Templates::Register(kLaptop, BuildLaptop);
    if (!Engine::Templates::Has(kEmbers)) Engine::Templates::Register(kEmbers, BuildEmbers);
    if (!Engine::Templates::Has(kPhoneBroken)) Engine::Templates::Register(kPhoneBroken, BuildPhoneBroken);
    if (!Engine::Templates::Has(kBook)) Engine::Templates::Register(kBook, BuildBook);
    // Makes the node for a key chosen in the new-node menu. The asset name is worked out from the
    // key itself, so a new menu entry needs no code here as long as its path has the form
    // AssetNameOf expects.
    Ops::OPNewNode::RegisterKind(kNewNodeMenu, [](const std::string& key) -> Ops::NodePtr {
        const std::string name = AssetNameOf(key);
        // A key that yields no name makes no node, so whoever calls this must be ready for null.
        if (name.empty()) return nullptr;
        return Logic::Node::New<Logic::NodeViewModel>(name);
    });
}

} // namespace Quorvel::Models

/*
 * Shows a solved camera track as coloured markers over the picture and lets the user pick markers
 * to place new nodes. The solver and the 3D pass reach the tool through the hooks, while gestures
 * pose the global camera, project the points to the screen and fill hittedIdxs_. A release with a
 * selection opens the menu, whose actions use the mean position in anchor_. Selection and deletion
 * marks are positions in the list FilteredPoints returns, so they hold only while the solve and
 * the filter share stay the same. PoseCamera has to run before Project, which reads the camera it
 * sets.
 */
#include "ui/tools/UICameraTracker.h"

#include "core/Context.h"
#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/Material.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/mesh/Mesh.h"
#include "engine/render3d/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/GroupParam.h"
#include "model/params/PBool.h"
#include "model/params/PEnum.h"
#include "model/params/PPath.h"
#include "model/playback/Playback.h"
#include "ops/OPManager.h"
#include "ops/OPNewNode.h"
#include "render/GlobalCamera.h"
#include "render/RenderManager.h"
#include "ui/viewport/UISelectionBox.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIPopMenu.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/UIPathEditor.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/SFMUpdater.h"
#include "vision/tracking/SfmData.h"
#include "vision/tracking/TrackerServices.h"
#include "ui/kit/PanelFrame.h"
#include "ui/kit/PressDrag.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvel::UI {

using Engine::SceneObject;
using Engine::UI::PointerEventData;
using Engine::UI::RectOf;

namespace {

// A small octahedron per marker, in one mesh with its colours.
void AddMarker(std::vector<glm::vec3>& v, std::vector<glm::vec4>& c, std::vector<std::uint32_t>& idx, glm::vec3 at,
               float r, glm::vec4 colour) {
    // Face indices count from the first of this marker's six vertices, so the second marker in a
    // mesh starts at 6 and its first face is 6, 8, 10.
    const auto base = static_cast<std::uint32_t>(v.size());
    for (glm::vec3 d : {glm::vec3(r, 0, 0), glm::vec3(-r, 0, 0), glm::vec3(0, r, 0), glm::vec3(0, -r, 0),
                        glm::vec3(0, 0, r), glm::vec3(0, 0, -r)}) {
        v.push_back(at + d);
        c.push_back(colour);
    }
    // Each face joins one x, one y and one z tip; 4 is the +z tip and 5 the -z tip.
    const std::uint32_t faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                       {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& f : faces) idx.insert(idx.end(), {base + f[0], base + f[1], base + f[2]});
}

// Full-strength rainbow colour; only the fraction of h counts. For one third the three channels
// come out as 0, 1, 0, which is green.
glm::vec4 Hue(float h) {
    h = h - std::floor(h);
    const glm::vec3 k = glm::clamp(glm::abs(glm::mod(h * 6.0f + glm::vec3(0, 4, 2), 6.0f) - 3.0f) - 1.0f, 0.0f, 1.0f);
    return {k, 1.0f};
}

SceneObject* Overlay(SceneObject* parent, const char* name, const char* key, glm::vec4 colour) {
    Engine::UI::Image* bkg = ShellWidgets::Panel(parent, name, glm::vec4(0, 0, 0, 0.55f), false);
    RectOf(bkg->Owner())->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    RectOf(bkg->Owner())->SetSizeDelta({420, 64});
    auto* label = ShellWidgets::Text(bkg->Owner(), "Text", Extension::LocString(key), 20.0f);
    label->color = colour;
    // The label must not catch pointer events meant for the tool beneath it.
    label->raycastTarget = false;
    RectOf(label->Owner())->StretchToParent({16, 0}, {-16, 0});
    bkg->Owner()->SetActive(false);
    return bkg->Owner();
}

// Null when no view is shown or its tracker slot holds no tool of this type; the tool returned may
// be switched off.
UICameraTracker* RegionTool() {
    UIViewContainer* view = UIViewContainer::Shown();
    return view ? dynamic_cast<UICameraTracker*>(view->CameraTracker) : nullptr;
}

UICameraTracker* ShownTool() {
    UICameraTracker* tool = RegionTool();
    return tool && tool->IsOn() ? tool : nullptr;
}

// Without a main dispatcher the call runs at once instead of being dropped.
void Later(int frames, std::function<void()> fn) {
    if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(std::move(fn), frames);
    else fn();
}

} // namespace

void UICameraTracker::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

void UICameraTracker::Build() {
    SolvingObj = Overlay(Owner(), "Solving", "_solving", glm::vec4(1.0f));
    SolveFailedObj = Overlay(Owner(), "SolveFailed", "_solve_failed", glm::vec4(1.0f, 0.4f, 0.3f, 1.0f));
    // The filter slider along the bottom of the view.
    Engine::UI::Image* box = ShellWidgets::Panel(Owner(), "Filter", glm::vec4(0, 0, 0, 0.5f));
    auto* r = RectOf(box->Owner());
    r->SetAnchors({0.5f, 0}, {0.5f, 0});
    r->SetPivot({0.5f, 0});
    r->SetSizeDelta({360, 44});
    r->SetAnchoredPosition({0, 16});
    auto* title = ShellWidgets::Text(box->Owner(), "Title", Extension::LocString("_points_shown"), 15.0f);
    title->raycastTarget = false;
    // In the 360 wide box the title ends at 130 and the slider bar begins at 140, so they do not
    // overlap.
    RectOf(title->Owner())->StretchToParent({12, 0}, {-230, 0});
    Engine::UI::Image* back = ShellWidgets::Panel(box->Owner(), "Slider", ShellColors::Bar());
    RectOf(back->Owner())->StretchToParent({140, 14}, {-12, -14});
    SceneObject* fill = Engine::UI::CreateUiObject("Fill", back->Owner());
    fill->AddComponent<Engine::UI::Image>()->color = ShellColors::Accent();
    RectOf(fill)->StretchToParent();
    FilterSlider = back->Owner()->AddComponent<Engine::UI::Slider>();
    FilterSlider->fillRect = RectOf(fill);
    // The share is stored first because the redraw filters with it. The index lists are emptied
    // because an index such as 80 would lie past the end once a smaller share keeps only 50
    // points.
    FilterSlider->onValueChanged.AddListener([this](float v) {
        FilterPercentage = v;
        Logic::Playback::ClearFrameCache();
        redrawLayer();
        Clear();
    });
    box->Owner()->SetActive(false);
    // Borrowed from the region, so Region and its editor have to exist before Build runs;
    // otherwise the pointer stays null and the masking steps are skipped.
    PathEditor = Region ? Region->PathEditor : nullptr;
}

Data::DataCameraTracker* UICameraTracker::tracker() const {
    return dynamic_cast<Data::DataCameraTracker*>(data_.get());
}

// Null when the prop is no camera tracker or has no solve yet; the rest of the tool uses this as
// its test for "solved".
std::shared_ptr<Data::SfmData> UICameraTracker::SolveData() const {
    auto* t = tracker();
    return t ? t->SfmData : nullptr;
}

bool UICameraTracker::SliderShown() const { return FilterSlider && FilterSlider->Owner()->Parent()->ActiveSelf(); }

void UICameraTracker::showSlider() {
    if (FilterSlider) FilterSlider->Owner()->Parent()->SetActive(SolveData() != nullptr);
}

void UICameraTracker::redrawLayer() const {
    if (node_) node_->Draw(-1, true);
}

void UICameraTracker::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    Show(true);
    ResetPathEditor();
    FilterPercentage = kDefaultFilter;
    // Set without notifying, so the listener does not add a second redraw to the one below.
    if (FilterSlider) FilterSlider->SetValueWithoutNotify(FilterPercentage);
    // Taps and drags reach the tool only over a solve: before it the path editor takes them.
    EnableSurface(SolveData() != nullptr);
    Logic::Playback::ClearFrameCache();
    redrawLayer();
    showSlider();
}

void UICameraTracker::Refresh() {
    // The solve driver sets the solving overlay once per frame; a refresh between two of them
    // (a time change, an edit) must not blink it away while the solve still runs.
    if (SolvingObj) SolvingObj->SetActive(SolvingObj->ActiveSelf() && Logic::SFMUpdater::Main().IsTracking());
    // A failure message therefore lasts only until the next refresh.
    if (SolveFailedObj) SolveFailedObj->SetActive(false);
    showSlider();
    EnableSurface(SolveData() != nullptr);
    if (PathEditor && PathEditor->IsOn()) PathEditor->Refresh();
}

void UICameraTracker::Deactivate() {
    if (!IsOn()) return;
    // Switched off before the redraw, so that ShownSolve already answers null when the layer is
    // drawn again.
    Show(false);
    const auto& ctx = OpenProject::Current().Context;
    // Skips the redraw while the project is being left; with no context at all the redraw still
    // happens.
    if (!(ctx && ctx->IsBackingHome())) {
        Logic::Playback::ClearFrameCache();
        redrawLayer();
    }
    ClosePathEditor();
    if (menu_) menu_->Deactivate();
    menu_ = nullptr;
    if (UISelectionBox* box = Region ? Region->SelectionBoxMade() : nullptr) box->Hide();
}

// At most one overlay is on after this: Success turns both off and also ends the masking edit.
void UICameraTracker::SetState(EState s) {
    if (SolvingObj) SolvingObj->SetActive(s == EState::Solving);
    if (SolveFailedObj) SolveFailedObj->SetActive(s == EState::Failed);
    if (s == EState::Success) ClosePathEditor();
}

void UICameraTracker::ClosePathEditor() {
    // Only the masking path: the editor may serve another tool.
    if (PathEditor && PathEditor->IsOn() && data_ && PathEditor->Data().data == data_) PathEditor->Deactivate();
}

void UICameraTracker::ResetPathEditor() {
    auto* t = tracker();
    auto path = t ? t->Get<Data::PPath>("_masking/_shape_path") : nullptr;
    auto enable = t ? t->Get<Data::PBool>("_masking/_enable") : nullptr;
    // A non-null path or enable implies that t is non-null, which makes reading t->SfmData valid
    // here. If any condition fails, the editor is closed, so this can be called after any change
    // to the masking settings.
    if (PathEditor && path && enable && enable->Boolean() && !t->SfmData) {
        auto s = UIPathEditor::Setup::OnPath(data_, prop_, node_, path, t->GetVectorGraphics());
        s.fillType = t->Get<Data::PEnum>("_masking/_vector_fill_type");
        s.trackingData = nullptr;
        PathEditor->Activate(s);
    } else {
        ClosePathEditor();
    }
    showSlider();
}

void UICameraTracker::Clear() {
    hittedIdxs_.clear();
    tobeDeleteIdxs_.clear();
}

bool UICameraTracker::marked(int index) const {
    return std::find(tobeDeleteIdxs_.begin(), tobeDeleteIdxs_.end(), index) != tobeDeleteIdxs_.end();
}

// Builds the list on each call, and it is empty without a solve. Code that keeps an index has to
// look it up in a list made with the same FilterPercentage.
std::vector<std::shared_ptr<Data::QVSfMPoint3D>> UICameraTracker::FilteredPoints() const {
    auto sfm = SolveData();
    return sfm ? sfm->GetFilteredPoints(FilterPercentage) : std::vector<std::shared_ptr<Data::QVSfMPoint3D>>{};
}

// Changes the shared global camera, not a copy. Without a solve or a layer it leaves the camera as
// it was.
void UICameraTracker::PoseCamera() const {
    auto sfm = SolveData();
    if (!sfm || !node_) return;
    Renderer::GlobalCamera::ApplySfmData2Camera(sfm->SensorWidth, sfm->SensorHeight, sfm->FocalLen);
    glm::vec3 pos;
    glm::quat rot;
    // The time is clamped at zero, so a layer time that maps to -0.5 in the world takes the pose
    // at 0.
    sfm->GetCameraPose(std::max(node_->ToWorldTime(node_->GetCurTime(), true), 0.0f), pos, rot);
    Renderer::GlobalCamera::Camera.position = pos;
    Renderer::GlobalCamera::Camera.rotation = rot;
}

bool UICameraTracker::Project(const glm::vec3& world, glm::vec2& screen) const {
    // Works on a copy, so the aspect set below does not leak into the global camera.
    Engine::Camera camera = Renderer::GlobalCamera::Camera;
    const auto& root = OpenProject::Current().Root;
    // The height test avoids a division by zero, and the float casts keep 1920 by 1080 at about
    // 1.78 rather than 1.
    if (root && root->RT && root->RT->Height() > 0)
        camera.aspect = float(root->RT->Width()) / float(root->RT->Height());
    const glm::vec3 v = camera.WorldToViewportPoint(world);
    // Returns with screen untouched, which openMenu relies on for its fallback position.
    if (v.z <= 0.0f) return false;
    screen = ToolSpace::DeNormalize(glm::vec2(v));
    return true;
}

void UICameraTracker::DrawSfmData(const Data::SfmData&, const Engine::Camera& camera) {
    // Reset before the early returns, so a draw with nothing to show reports 0 markers.
    drawnMarkers_ = 0;
    showSlider();
    auto cmd = Renderer::RenderManager::SharedCommandBuffer;
    const auto points = FilteredPoints();
    if (!cmd || points.empty()) return;
    // The first and last points are taken as the ends of the error range, so the list has to be
    // ordered by rising RMSE.
    const float e0 = points.front()->RMSE, e1 = points.back()->RMSE;
    std::vector<glm::vec3> v;
    std::vector<glm::vec4> c;
    std::vector<std::uint32_t> idx;
    // Markers keep a steady size on screen, as the 3D move arrows do.
    auto radius = [&](glm::vec3 at) { return 0.3f * 0.06f * std::max(glm::distance(camera.position, at), 0.01f); };
    for (int i = 0; i < int(points.size()); ++i) {
        if (marked(i)) continue;
        // With errors from 0.2 to 1.0, a point at 0.4 gets 0.75, a violet. When the errors are
        // equal the range is zero, and the fixed value avoids dividing by it.
        const float h = e1 > e0 ? 1.0f - (points[size_t(i)]->RMSE - e0) / (e1 - e0) : 1.0f;
        // The radius is 0.018 of the distance to the camera: 0.18 at ten units, 0.36 at twenty.
        AddMarker(v, c, idx, points[size_t(i)]->Pos(), radius(points[size_t(i)]->Pos()), Hue(h));
        ++drawnMarkers_;
    }
    // Selected points get a second, white marker half as large again, which drawnMarkers_ does not
    // count. The range check covers a selection that has outlived a longer list.
    for (int i : hittedIdxs_)
        if (i >= 0 && i < int(points.size()) && !marked(i))
            AddMarker(v, c, idx, points[size_t(i)]->Pos(), 1.5f * radius(points[size_t(i)]->Pos()), glm::vec4(1.0f));
    if (v.empty()) return;
    // Made on the first draw that has markers and then kept, while the mesh is rebuilt on each
    // draw.
    if (!material_) material_ = Engine::Material::Create("Quorvel/3D/gizmo_handle");
    auto mesh = Engine::Mesh::Create();
    mesh->SetVertices(std::move(v));
    mesh->SetColors(std::move(c));
    mesh->SetIndices(std::move(idx));
    // The vertices are already in world space, hence the identity matrix.
    cmd->DrawMesh(mesh, glm::mat4(1.0f), *material_);
}

void UICameraTracker::OnPointerDown(PointerEventData& e) {
    if (e.button != Engine::UI::PointerButton::Left) return;
    // Cleared on press and not at drag end, so that OnPointerUp can still tell a band from a tap.
    dragged_ = false;
}

void UICameraTracker::OnBeginDrag(PointerEventData& e) {
    if (PassToPan(e, 0)) return;
    dragged_ = true;
    startDragPos_ = e.position;
}

void UICameraTracker::OnDrag(PointerEventData& e) {
    if (PassToPan(e, 1)) return;
    if (SolvingObj && SolvingObj->ActiveSelf()) return;
    if (UISelectionBox* box = Region ? Region->SelectionBox() : nullptr)
        box->Draw(startDragPos_, e.position, kSelectionColor);
    // The band is drawn even without a solve, but there are no points to select then.
    if (!SolveData()) return;
    PoseCamera();
    // A live preview of the selection; OnPointerUp computes the final one.
    selectInBox(startDragPos_, e.position, true);
    redrawLayer();
}

void UICameraTracker::OnEndDrag(PointerEventData& e) {
    if (PassToPan(e, 2)) return;
    if (UISelectionBox* box = Region ? Region->SelectionBoxMade() : nullptr) box->Hide();
}

// With filteredOnly true, points marked for deletion are tested too; with false they are left out.
void UICameraTracker::selectInBox(glm::vec2 a, glm::vec2 b, bool filteredOnly) {
    hittedIdxs_.clear();
    // Sorting the corners lets the band be dragged in any direction: from (300, 200) to (100, 50)
    // gives lo (100, 50) and hi (300, 200). Points exactly on the edge stay out.
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    const auto points = FilteredPoints();
    for (int i = 0; i < int(points.size()); ++i) {
        if (!filteredOnly && marked(i)) continue;
        glm::vec2 s;
        if (Project(points[size_t(i)]->Pos(), s) && s.x > lo.x && s.x < hi.x && s.y > lo.y && s.y < hi.y)
            hittedIdxs_.push_back(i);
    }
}

void UICameraTracker::OnPointerUp(PointerEventData& e) {
    if (e.button != Engine::UI::PointerButton::Left) return;
    // While the solving overlay is up, a release selects nothing and opens no menu.
    if (!SolveData() || (SolvingObj && SolvingObj->ActiveSelf())) return;
    PoseCamera();
    hittedIdxs_.clear();
    if (!dragged_) {
        const auto points = FilteredPoints();
        float best = std::numeric_limits<float>::max();
        int found = -1;
        for (int i = 0; i < int(points.size()); ++i) {
            glm::vec2 s;
            if (marked(i) || !Project(points[size_t(i)]->Pos(), s)) continue;
            const glm::vec2 d = s - e.position;
            // Squared distances are enough for a comparison. There is no distance limit, so a tap
            // picks the closest unmarked point in front of the camera, and the first one on a tie.
            if (const float dd = glm::dot(d, d); dd < best) {
                best = dd;
                found = i;
            }
        }
        if (found >= 0) hittedIdxs_.push_back(found);
    } else {
        selectInBox(startDragPos_, e.position, false);
    }
    // Runs even when nothing was hit, to take the previous highlight off the picture.
    redrawLayer();
    // openMenu divides by the number of hits, so it must not run on an empty selection.
    if (!hittedIdxs_.empty()) openMenu();
}

void UICameraTracker::openMenu() {
    const auto points = FilteredPoints();
    glm::vec3 sum(0.0f);
    for (int i : hittedIdxs_) sum += points[size_t(i)]->Pos();
    // Points at (0, 0, 0) and (2, 4, 6) give the anchor (1, 2, 3). It is stored because the menu
    // entries read it later, when one is chosen.
    anchor_ = sum / float(hittedIdxs_.size());
    // The menu opens at the view centre if the anchor lies behind the camera and Project leaves
    // the value alone.
    glm::vec2 at = ToolSpace::ViewCenter();
    Project(anchor_, at);
    Engine::UI::RectTransform* layer = PanelFrame::Get().Helper.Get();
    SceneObject* parent = layer ? layer->Owner() : Owner();
    // An earlier menu is closed first, since menu_ tracks only one.
    if (menu_) menu_->Deactivate();
    menu_ = UIPopMenu::Open(parent);
    if (!menu_) return;
    auto loc = [](const char* key) { return Extension::LocString(key); };
    UIPopMenuList list;
    list.emplace_back(loc("_create_text"), "", [this] { CreateNode("_NewNode/_Text2"); });
    list.emplace_back(loc("_create_3d_text"), "", [this] { CreateNode("_NewNode/_Text3D"); });
    list.emplace_back(loc("_create_group"), "", [this] { CreateNode("_NewNode/_Group"); });
    list.emplace_back(loc("_copy_transform"), "", [this] { CopyTransform(); });
    menu_->Activate(at, std::nullopt, nullptr, list);
}

void UICameraTracker::CreateNode(const char* key) {
    // Only forgets the pointer, so that a later openMenu or Deactivate does not call into this
    // menu again.
    menu_ = nullptr;
    auto& project = OpenProject::Current();
    // Set before the op is queued, so that the layer's parent group is already named as the
    // target.
    if (project.Context && node_ && node_->Parent) project.Context->AddForGroup = node_->Parent->shared_from_this();
    Ops::OPManager::Main().Enqueue(std::make_shared<Ops::OPNewNode>(key, anchor_));
    Logic::Playback::ClearFrameCache();
    // A weak reference, because the layer may be deleted during the wait and must not be kept
    // alive by it.
    std::weak_ptr<Logic::Node> layer = node_;
    // The op has only been queued at this point, so the layer is redrawn two frames later.
    Later(2, [layer] {
        if (auto n = layer.lock()) n->Draw(-1, true);
    });
}

void UICameraTracker::CopyTransform() {
    menu_ = nullptr;
    auto& project = OpenProject::Current();
    if (!project.Context || !node_) return;
    auto t = std::make_shared<Data::DataTransform>(node_.get());
    t->Enable3D = true;
    if (Data::PVector3* p = t->Pos3D()) p->Set(anchor_);
    project.Context->ClippedProp = t;
    // The copied prop replaces any copied node, so the clipboard does not hold both.
    project.Context->ClippedNode.reset();
}

UICameraTracker* UICameraTracker::ShownInRegion() { return ShownTool(); }

// The hooks look the tool up on each call and hold no pointer, so they follow a change of the
// shown view. Running this again assigns the same functions.
void UICameraTracker::InstallHooks() {
    auto& services = Data::TrackerServices::Get();
    services.ShownSolve = [] {
        UICameraTracker* tool = ShownTool();
        return tool ? tool->SolveData() : nullptr;
    };
    services.MaskingEdited = [] {
        UICameraTracker* tool = ShownTool();
        // The region's editor is shared, so being on is not enough: it must also be editing this
        // tool's own prop.
        return tool && tool->PathEditor && tool->PathEditor->IsOn() && tool->PathEditor->Data().data == tool->Data();
    };
    using State = Data::TrackerServices::CameraTool::EState;
    auto& tool = services.CameraTracker;
    tool.SetState = [](State s) {
        // Goes to the region's tool even while it is off. The enums are converted by value, so
        // Solving 0, Success 1 and Failed 2 have to match on both sides.
        if (UICameraTracker* t = RegionTool()) t->SetState(static_cast<EState>(s));
    };
    tool.ClearDeleteIdxs = [] {
        if (UICameraTracker* t = RegionTool()) t->ClearDeleteIdxs();
    };
    tool.GetTobeDeletedPoints = [] {
        UICameraTracker* t = RegionTool();
        // Hands out a copy of the marks, or an empty list when the region has no tool.
        return t ? t->GetTobeDeletedPoints() : std::vector<int>{};
    };
    tool.Clear = [] {
        if (UICameraTracker* t = RegionTool()) t->Clear();
    };
}

} // namespace Quorvel::UI

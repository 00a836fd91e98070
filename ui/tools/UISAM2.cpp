/*
 * Turns taps on the preview into a list of positive and negative points and hands that list to the
 * segmenter after a change. The list is the state that counts: markers are rebuilt from it, and
 * undo and redo swap whole copies of it. A tap is judged on release, using the drag and zoom flags
 * gathered since the press, and is annotated at once or, for the first annotation, after a short
 * delay. Hiding the tool keeps the points, and activating it with another prop drops them.
 */
#include "ui/tools/UISAM2.h"

#include "core/Dispatcher.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "props/shapes/DataAISAM2.h"
#include "ui/viewport/UIViewContainer.h"
#include "ui/viewport/UIZoom.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/props/UIPropItem.h"
#include "ui/tools/SAM2TrackerEditor.h"
#include "ui/tools/ToolPool.h"
#include "ui/tools/ToolSpace.h"
#include "ui/tools/ToolTemplates.h"
#include "ui/tools/UIBoundViewer.h"
#include "ui/tools/UIHandler.h"
#include "vision/segment/SAM2.h"
#include "ui/kit/PressDrag.h"

namespace Quorvel::UI {

using Engine::UI::PointerEventData;
namespace SW = ShellWidgets;

namespace {
// The same names register the marker templates and fetch markers from the pool, so both uses must
// agree.
constexpr const char* kPositive = "Sam2Positive";
constexpr const char* kNegative = "Sam2Negative";
constexpr glm::vec4 kWhite{1.0f}, kGrey{0.5f, 0.5f, 0.5f, 1.0f}, kBlack{0.0f, 0.0f, 0.0f, 1.0f};
} // namespace

void UISAM2::Awake() {
    ComposePressDrag(this);
    UIViewTool::Awake();
}

void UISAM2::RegisterTemplates() {
    // Markers only: no hit area, so a tap next to a point adds another one.
    const auto marker = [](const char* svg, glm::vec4 color) {
        // The builder outlives this call, so it captures by value; the icon path is a string
        // literal and stays valid.
        return [svg, color](Engine::SceneObject& root) {
            auto* h = root.AddComponent<UIHandler>();
            h->Icon = ToolTemplates::Body(root, 36, 28, svg, color, false);
        };
    };
    Engine::Templates::Register(ToolTemplates::Path(kPositive), marker("SVG/add", {0.2f, 0.9f, 0.3f, 1.0f}));
    Engine::Templates::Register(ToolTemplates::Path(kNegative), marker("SVG/close", {1.0f, 0.3f, 0.3f, 1.0f}));
    SAM2TrackerEditor::RegisterTemplate();
}

void UISAM2::Build() {
    const char* svgs[2] = {"SVG/add", "SVG/close"};
    for (int i = 0; i < 2; ++i) {
        // The two mode buttons land at x 44 and 108. The action buttons below start at 188 and
        // keep the 64 step, which leaves a wider gap of 80 between the groups.
        const glm::vec2 at(44.0f + 64.0f * static_cast<float>(i), -44.0f);
        Engine::SceneObject* b = SW::IconAt(Owner(), i == 0 ? "Positive" : "Negative", svgs[i], {0, 1}, at, SW::kIcon,
                                            [this, i] { OnClickBtn(i); });
        Bkgs[static_cast<size_t>(i)] = b->FindChild("Hit")->GetComponent<Engine::UI::Image>();
        Icons[static_cast<size_t>(i)] = b->FindChild("Icon")->GetComponent<Engine::UI::Image>();
    }
    const auto button = [this](const char* name, const char* svg, float x, std::function<void()> fn) {
        Engine::SceneObject* b = SW::IconAt(Owner(), name, svg, {0, 1}, {x, -44.0f}, SW::kIcon, std::move(fn));
        return b->FindChild("Icon")->GetComponent<Engine::UI::Image>();
    };
    UndoIcon = button("Undo", "SVG/undo", 188.0f, [this] { Undo(); });
    RedoIcon = button("Redo", "SVG/redo", 252.0f, [this] { Redo(); });
    ClearIcon = button("Clear", "SVG/delete", 316.0f, [this] { OnClearPoints(); });
    Tip = ShellWidgets::Text(Owner(), "Tip", Extension::LocString("_sam2_tip"), 22.0f, Engine::UI::HAlign::Center);
    auto* r = Engine::UI::RectOf(Tip->Owner());
    r->SetAnchors({0, 0}, {1, 0});
    r->SetPivot({0.5f, 0});
    r->SetSizeDelta({0, 40});
    r->SetAnchoredPosition({0, 12});
    // The tip spans the full width at the bottom and would otherwise catch taps meant for the
    // picture.
    Tip->raycastTarget = false;
    Engine::UI::Image* busy = SW::Icon(Owner(), "Loading", "SVG/loading", 64);
    Loading = busy->Owner();
    Loading->SetActive(false);
}

Data::DataAISAM2* UISAM2::Sam() const { return dynamic_cast<Data::DataAISAM2*>(data_.get()); }

Data::DataTransform* UISAM2::Transform() const { return node_ ? node_->Transform().get() : nullptr; }

bool UISAM2::LoadingShown() const { return Loading && Loading->ActiveSelf(); }

void UISAM2::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIViewTool::Activate(node, data, prop);
    Show(true);
    EnableSurface(true);
    OnClickBtn(0);
    // Coming back to the same prop keeps its points and their history. The weak pointer does not
    // keep a closed prop alive, and once expired it locks to null and so differs from a live prop.
    if (lastData_.lock() != data) DestroyHandlers();
    lastData_ = data;
    Refresh();
}

void UISAM2::Deactivate() { Show(false); }

void UISAM2::RefreshRowEditor() {
    if (!InMINI() && prop_) prop_->RefreshEditor();
}

void UISAM2::Refresh() {
    RefreshRowEditor();
    if (Region && Region->BoundViewer) Region->BoundViewer->Refresh();
    Data::DataAISAM2* sam = Sam();
    if (!Tip || !sam) return;
    Tip->Owner()->SetActive(points_.empty() && sam->MaskDatas.empty() && !Data::SAM2::Annotated());
    if (Loading) Loading->SetActive(false);
    // LocalPos holds the untransformed position, so markers follow the layer when its transform
    // changes.
    for (UIHandler* h : handlers_) h->Place(ToolSpace::ToScreen(Transform(), h->LocalPos));
    const auto dim = [](Engine::UI::Image* icon, bool on) {
        if (icon) icon->color = on ? kWhite : kGrey;
    };
    dim(UndoIcon, !undoStack_.empty());
    dim(RedoIcon, !redoStack_.empty());
    dim(ClearIcon, !points_.empty());
}

void UISAM2::OnClickBtn(int mode) {
    for (size_t i = 0; i < Icons.size(); ++i) {
        if (Icons[i]) Icons[i]->color = kWhite;
        if (Bkgs[i]) Bkgs[i]->color = glm::vec4(0.0f);
    }
    // Values other than 1 select the positive mode, which also keeps the index inside the
    // two-entry arrays.
    const size_t m = mode == 1 ? 1 : 0;
    if (Icons[m]) Icons[m]->color = kBlack;
    if (Bkgs[m]) Bkgs[m]->color = kWhite;
    curPointMode_ = static_cast<PointMode>(m);
}

// The stacks hold whole point lists. With points {a, b} and undo stack [{}, {a}], an undo pushes
// {a, b} for redo, makes {a} current and leaves [{}]; one more undo empties the points, and
// AnnotatePoints then clears the mask instead of predicting.
void UISAM2::Undo() {
    if (undoStack_.empty()) return;
    redoStack_.push_back(points_);
    points_ = std::move(undoStack_.back());
    undoStack_.pop_back();
    ResetHandlers();
    AnnotatePoints();
}

void UISAM2::Redo() {
    if (redoStack_.empty()) return;
    undoStack_.push_back(points_);
    points_ = std::move(redoStack_.back());
    redoStack_.pop_back();
    ResetHandlers();
    AnnotatePoints();
}

void UISAM2::OnClearPoints() {
    // This empties the undo and redo stacks too, so a clear cannot be taken back with Undo.
    DestroyHandlers();
    RefreshRowEditor();
    Refresh();
    if (Data::DataAISAM2* sam = Sam()) sam->ClearHandlers();
    RedrawLayer();
}

void UISAM2::DestroyHandlers() {
    ToolPool::ReleaseAll(handlers_);
    points_.clear();
    undoStack_.clear();
    redoStack_.clear();
}

void UISAM2::RedrawLayer() {
    if (node_) node_->Draw(-1.0f, true);
}

glm::vec2 UISAM2::ToImagePoint(glm::vec2 np) const {
    // The layer is centred at 0.5. For a size of (0.5, 1), the point (0.375, 0.75) becomes (0.25,
    // 0.75) within the picture, and the flip of y gives (0.25, 0.25).
    glm::vec2 size = node_ ? ToolSpace::NormScreen(node_->GetSize(false)) : glm::vec2(1.0f);
    // An empty layer would divide by zero; the full viewport stands in for its size.
    if (size.x <= 0.0f || size.y <= 0.0f) size = glm::vec2(1.0f);
    const glm::vec2 p = (np - 0.5f + size * 0.5f) / size;
    // The viewport counts up from the bottom; the segmenter's frames count rows from the top.
    return {p.x, 1.0f - p.y};
}

void UISAM2::AnnotatePoints() {
    Data::DataAISAM2* sam = Sam();
    if (!sam) return;
    if (points_.empty()) {
        sam->ClearHandlers();
        RedrawLayer();
        return;
    }
    std::vector<glm::vec2> positive, negative;
    for (const SamPoint& p : points_)
        (p.Mode == PointMode::Positive ? positive : negative).push_back(ToImagePoint(p.NP));
    sam->Annotate(positive, negative);
}

void UISAM2::ResetHandlers() {
    ToolPool::ReleaseAll(handlers_);
    for (const SamPoint& p : points_)
        if (auto* h = ToolPool::Get<UIHandler>(p.Mode == PointMode::Positive ? kPositive : kNegative, Owner())) {
            h->Activate(UIHandler::Drags{}, false);
            // Has to be set before the Refresh below, which places the markers from it.
            h->LocalPos = p.NP;
            handlers_.push_back(h);
        }
    Refresh();
}

void UISAM2::AnnotateAt(glm::vec2 screen) {
    // The copy is taken before the point is added, so one undo removes exactly this tap. A new
    // point also makes the undone lists stale, hence the cleared redo stack.
    undoStack_.push_back(points_);
    redoStack_.clear();
    points_.push_back({ToolSpace::ToValue(Transform(), screen), curPointMode_});
    AnnotatePoints();
    ResetHandlers();
}

void UISAM2::OnPointerDown(PointerEventData&) {
    dragged_ = false;
    // Noted at the press, because the zoom may be over by the time the finger lifts.
    zooming_ = Region && Region->Zoom && Region->Zoom->IsZooming();
}

void UISAM2::OnBeginDrag(PointerEventData& e) {
    dragged_ = true;
    PassToPan(e, 0);
}

void UISAM2::OnDrag(PointerEventData& e) {
    dragged_ = true;
    PassToPan(e, 1);
}

void UISAM2::OnEndDrag(PointerEventData& e) {
    dragged_ = false;
    PassToPan(e, 2);
}

void UISAM2::OnPointerUp(PointerEventData& e) {
    if (dragged_ || e.dragging || zooming_ || e.button != Engine::UI::PointerButton::Left || !Sam()) return;
    Data::SAM2* engine = Data::SAM2::Instance();
    if (!engine) engine = Data::SAM2::CheckInit(); // without the models this offers their download
    if (Env::IsMobile() && Engine::Input::TouchCount() != 1) return;
    if (engine && engine->IsTracking()) return;
    const glm::vec2 at = e.position;
    if (Data::SAM2::Annotated()) {
        AnnotateAt(at);
        return;
    }
    // A tap made while the first annotation is waiting is dropped, or a second one would be queued
    // beside it.
    if (LoadingShown()) return;
    if (Loading) Loading->SetActive(true);
    // The first annotation encodes the frame, which takes a while: the busy mark shows first.
    Engine::Handle<Engine::SceneObject> self(Owner());
    const auto annotate = [this, self, at] {
        // The call may run some frames later, when the tool's object is gone, so the handle is
        // tested before this is touched. The position was copied for the same reason.
        if (!self.Get()) return;
        AnnotateAt(at);
        if (Loading) Loading->SetActive(false);
    };
    if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(annotate, kFirstAnnotateDelay);
    else annotate();
}

} // namespace Quorvel::UI

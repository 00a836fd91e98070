#include "ui/vision/FaceDIYEditor.h"

#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiPool.h"
#include "mini/MINIHooks.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/GroupParam.h"
#include "model/params/PList.h"
#include "model/playback/FetchManager.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/colour/ColourPanelParts.h"
#include "ui/colour/MRWidget.h"
#include "ui/props/ParamEdit.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIIcon.h"
#include "ui/kit/UITag.h"
#include "ui/vision/FaceDIYContour.h"
#include "ui/vision/FaceDIYHandler.h"
#include "ui/vision/FaceDIYRect.h"
#include "vision/face/DataFaceDIY.h"

#include <vector>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::Image;
using Engine::UI::RectOf;

namespace {
constexpr float kFace = 320, kThumb = 84, kHandle = 28;

// Ties a tag of the tag bar to the prop's point list and to the rest places of that list's points,
// both in the same order.
struct Group {
    const char* tag;
    const char* path;
    std::vector<glm::vec2> rest; // each point's place on the schematic face
};
// The points in the prop's order (outline from the left cheek round the chin; eyes outer, top,
// inner and lower lids; nose tip, wings and bridge; mouth corners and lips; brows outside in).
const std::vector<Group>& Groups() {
    // The order has to match contours(), since OnSelectTag uses one index for both, and each tag
    // has to be spelled as in Activate's list. The number of rest places sets how many handles are
    // made, and the handle numbers are the ones FaceDIYContour::Pairs joins.
    static const std::vector<Group> groups = {
        {"_Face",
         "_face_contour",
         {{0.14f, 0.56f}, {0.18f, 0.36f}, {0.3f, 0.18f}, {0.5f, 0.09f}, {0.7f, 0.18f}, {0.82f, 0.36f}, {0.86f, 0.56f}}},
        {"_Eye",
         "_eye_contour",
         {{0.25f, 0.6f},
          {0.33f, 0.65f},
          {0.41f, 0.6f},
          {0.33f, 0.55f},
          {0.59f, 0.6f},
          {0.67f, 0.65f},
          {0.75f, 0.6f},
          {0.67f, 0.55f}}},
        {"_Nose", "_nose_contour", {{0.5f, 0.4f}, {0.41f, 0.37f}, {0.59f, 0.37f}, {0.5f, 0.56f}}},
        {"_Mouth", "_mouth_contour", {{0.37f, 0.26f}, {0.5f, 0.3f}, {0.63f, 0.26f}, {0.5f, 0.2f}}},
        {"_Brow",
         "_brow_contour",
         {{0.22f, 0.71f}, {0.32f, 0.75f}, {0.43f, 0.72f}, {0.57f, 0.72f}, {0.68f, 0.75f}, {0.78f, 0.71f}}},
    };
    return groups;
}

FaceDIYContour* BuildContour(Engine::SceneObject* face, Engine::SceneObject* root, const Group& g,
                             Engine::SceneObject* lines) {
    Engine::SceneObject* o = Child(face, g.path);
    RectOf(o)->StretchToParent();
    auto* c = o->AddComponent<FaceDIYContour>();
    c->Path = g.path;
    c->LandMarkRect = RectOf(face);
    c->LineContainer = lines;
    for (size_t i = 0; i < g.rest.size(); ++i) {
        Engine::SceneObject* h = Child(o, "Handler" + std::to_string(i));
        Place(h, g.rest[i], g.rest[i], {0.5f, 0.5f}, {0, 0}, {kHandle, kHandle});
        Image* dot = Img(h, "Dot", glm::vec4(1.0f), true);
        dot->SetIcon("SVG/circle");
        RectOf(dot->Owner())->StretchToParent({6, 6}, {-6, -6});
        auto* handler = h->AddComponent<FaceDIYHandler>();
        handler->Index = static_cast<int>(i);
        handler->Text = Caption(h, "Text", 12, Engine::UI::HAlign::Center);
        Place(handler->Text->Owner(), {0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}, {30, 16});
        c->Handlers.push_back(handler);
    }
    Engine::SceneObject* s = Child(root, std::string("Radius") + g.tag);
    Place(s, {1, 0}, {1, 0}, {1, 0}, {-24, 30}, {220, 16});
    c->RadiusSlider = s->AddComponent<MRSlider>();
    c->RadiusSlider->Bind(ColourPanelParts::Slider(s, "Bar"));
    s->SetActive(false);
    o->SetActive(false);
    return c;
}

void Build(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, FaceDIYEditor::kHeight);
    auto* e = root.AddComponent<FaceDIYEditor>();
    if (Engine::SceneObject* bar = Engine::UI::UiPool::Get("Prefab/UI/TagBar", &root)) {
        bar->SetName("Tags");
        Place(bar, {0, 1}, {1, 1}, {0, 1}, {0, 0}, {-170, FaceDIYEditor::kTagBar});
        e->TagContainer = bar->GetComponent<UITagContainer>();
    }
    const float y = -FaceDIYEditor::kTagBar / 2;
    Image* hide = IconAt(&root, "HideBtn", "SVG/hide", {1, 1}, {-140, y}, 28, [e] { e->OnClickHide(); })
                      ->FindChild("Icon")
                      ->GetComponent<Image>();
    e->HideClose = Icon(hide->Owner()->Parent(), "HideClose", "SVG/close", 28);
    e->DebugIcon = IconWidget(&root, "DebugIcon", "SVG/tracking", {1, 1}, {-88, y}, 28, [e] { e->OnClickDebug(); });
    IconAt(&root, "ResetBtn", "SVG/refresh", {1, 1}, {-36, y}, 26, [e] { e->OnClickReset(); });

    // The schematic face: its rectangle measures every handle's place.
    Engine::SceneObject* face = Child(&root, "LandMarkRect");
    Place(face, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -FaceDIYEditor::kTagBar - 14}, {kFace, kFace});
    Image* head = Img(face, "Head", {1, 1, 1, 0.12f}, false);
    head->SetIcon("SVG/circle");
    Place(head->Owner(), {0.1f, 0.02f}, {0.9f, 0.9f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Engine::SceneObject* lines = Child(face, "LineContainer");
    RectOf(lines)->StretchToParent();
    std::vector<FaceDIYContour*> contours;
    for (const Group& g : Groups()) contours.push_back(BuildContour(face, &root, g, lines));
    e->FaceContour = contours[0], e->EyeContour = contours[1], e->NoseContour = contours[2];
    e->MouthContour = contours[3], e->BrowContour = contours[4];
    for (FaceDIYContour* c : contours) c->Editor = e;

    for (size_t i = 0; i < 3; ++i) {
        Engine::SceneObject* t = Child(&root, "FaceRect" + std::to_string(i));
        Place(t, {0, 1}, {0, 1}, {0, 1}, {24, -FaceDIYEditor::kTagBar - 14 - (kThumb + 14) * static_cast<float>(i)},
              {kThumb, kThumb});
        Img(t, "Bkg", {0.16f, 0.17f, 0.2f, 1}, true);
        RectOf(t->FindChild("Bkg"))->StretchToParent();
        auto* rect = t->AddComponent<FaceDIYRect>();
        Engine::SceneObject* picture = Child(t, "Image");
        RectOf(picture)->StretchToParent({4, 4}, {-4, -4});
        rect->Image = picture->AddComponent<Engine::UI::RawImage>();
        rect->Image->raycastTarget = false;
        rect->Frame = Img(t, "Frame", {1, 1, 1, 0.35f}, false);
        RectOf(rect->Frame->Owner())->StretchToParent();
        e->FaceRects[i] = rect;
        t->SetActive(false);
    }
}
} // namespace

void FaceDIYEditor::RegisterTemplate() { Engine::Templates::Register(kTemplate, Build); }

// Null when there is no data or the data is of another type, so callers test it before use.
Data::DataFaceDIY* FaceDIYEditor::Face() const { return dynamic_cast<Data::DataFaceDIY*>(data_.get()); }

void FaceDIYEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    // The panels are shown again after every edit: the same prop keeps the group it showed.
    const bool same = data && data_ == data && !lastTag_.empty();
    // The comparison above has to come first, as this call moves data away; from here on the prop
    // is read through data_.
    UIpropEditor::Activate(prop, std::move(data));
    GetHeight();
    for (FaceDIYRect* r : FaceRects) r->Select(false);
    for (FaceDIYRect* r : FaceRects) r->Activate(this);
    Owner()->SetActive(true);
    // The index is checked against the three thumbnails before it is used, so a value outside 0 to
    // 2 leaves none selected.
    if (Data::DataFaceDIY* face = Face(); face && face->FaceIndex >= 0 && face->FaceIndex < 3)
        FaceRects[static_cast<size_t>(face->FaceIndex)]->Select(true);
    const std::string tag = same ? lastTag_ : std::string("_Face");
    // The group is opened later, not within this call. The tag is captured by value, so a change
    // of lastTag_ in between doesn't alter which group opens.
    ColourPanelCalls::Later(
        this,
        [this, tag] {
            static const std::vector<std::string> tags = {"_Face", "_Eye", "_Nose", "_Mouth", "_Brow"};
            lastTag_ = tag;
            if (TagContainer)
                TagContainer->Activate(
                    tags, [this](const std::string& t) { OnSelectTag(t); }, tag, true);
            else OnSelectTag(tag);
        },
        1);
    showFaces();
}

// Hides every thumbnail and then refills as many as there are faces, so a face that has gone
// leaves no old picture. With five faces only the first three are shown.
void FaceDIYEditor::showFaces() {
    for (FaceDIYRect* r : FaceRects) r->Deactivate();
    Data::DataFaceDIY* face = Face();
    if (!face) return;
    const std::vector<cv::Mat> faces = face->Faces();
    for (size_t i = 0; i < faces.size() && i < FaceRects.size(); ++i) FaceRects[i]->Refresh(faces[i]);
}

// Gives the contour whose own object is switched on, or null when no group has been opened.
FaceDIYContour* FaceDIYEditor::Shown() const {
    for (FaceDIYContour* c : contours())
        if (c->Owner()->ActiveSelf()) return c;
    return nullptr;
}

void FaceDIYEditor::OnSelectTag(const std::string& tag) {
    lastTag_ = tag;
    // Every group is closed before one is opened, because they all draw into the same line
    // container. A tag that matches no group leaves the face empty.
    for (FaceDIYContour* c : contours()) c->Deactivate();
    for (size_t i = 0; i < Groups().size(); ++i)
        if (tag == Groups()[i].tag) contours()[i]->Activate(data_);
}

void FaceDIYEditor::Refresh() {
    Data::DataFaceDIY* face = Face();
    if (!face) return;
    if (HideClose) HideClose->Owner()->SetActive(face->Hided);
    if (DebugIcon) {
        DebugIcon->SetState(UIIcon::EState::Normal);
        DebugIcon->SetEnabled(face->DebugView);
    }
    // Only the group on show is redrawn; the hidden ones catch up when Activate refreshes them.
    for (FaceDIYContour* c : contours())
        if (c->Owner()->ActiveInHierarchy()) c->Refresh();
    showFaces();
}

void FaceDIYEditor::redraw() {
    // Clearing comes before drawing, so the draw can't pick up frames fetched with the old
    // setting.
    if (auto& fetch = OpenProject::Current().FetchMgr) fetch->Clear();
    if (auto* node = data_ ? data_->Layer() : nullptr) node->Draw(-1, true);
}

void FaceDIYEditor::OnClickHide() {
    // The flag is flipped directly on the prop, not through ParamEdit as the reset is.
    if (Data::DataFaceDIY* face = Face()) face->Hided = !face->Hided;
    Refresh();
    redraw();
}

void FaceDIYEditor::OnClickDebug() {
    if (Data::DataFaceDIY* face = Face()) face->DebugView = !face->DebugView;
    Refresh();
    redraw();
}

// Resets only the group last shown, found through its tag. With no matching group, no data or no
// list it does nothing.
void FaceDIYEditor::OnClickReset() {
    const Group* group = nullptr;
    for (const Group& g : Groups())
        if (lastTag_ == g.tag) group = &g;
    auto list = group && data_ ? data_->Get<Data::PList>(group->path) : nullptr;
    if (!list) return;
    // All the points of the list go through one ParamEdit call, and null entries are skipped.
    ParamEdit::Apply(list->List, [this, list] {
        for (const auto& p : list->List)
            if (p) p->Reset();
        Refresh();
        ColourPanelCalls::RefreshTool();
    });
}

void FaceDIYEditor::SelectRect(FaceDIYRect* rect) {
    Data::DataFaceDIY* face = Face();
    if (!face) return;
    int index = 0;
    for (size_t i = 0; i < FaceRects.size(); ++i) {
        // Exactly the pressed thumbnail ends up selected. If rect isn't among them, none is and
        // the index stays 0.
        FaceRects[i]->Select(FaceRects[i] == rect);
        if (FaceRects[i] == rect) index = static_cast<int>(i);
    }
    face->ValidFace = false;
    // Another face: the frames cached for the one before are stale (the MINI preview keeps none,
    // and its play indicator comes back to the layer's time).
    if (index != face->FaceIndex) {
        if (!ColourPanelCalls::IsMINI()) {
            if (auto& fetch = OpenProject::Current().FetchMgr) fetch->Clear();
        } else if (auto* node = face->Layer(); node && MINI::MINIHooks::Get().SetPreviewIndicator) {
            MINI::MINIHooks::Get().SetPreviewIndicator(node->GetLocalTimeP());
        }
    }
    // Stored only after the comparison above, which needs the previous index. The steps from here
    // on run even when the same face is pressed again, so that press also resets the frames and
    // redraws.
    face->FaceIndex = index;
    face->ResetFrames(0);
    face->OnFetched(-1);
    if (auto* node = face->Layer()) node->Draw(-1, true);
}

void FaceDIYEditor::OnPooled() {
    // Lines and circles are made while the panel runs and aren't part of the template, so they are
    // removed before the panel is reused; the next activation makes new ones.
    for (FaceDIYContour* c : contours()) c->DestroyLines();
}

} // namespace Quorvel::UI

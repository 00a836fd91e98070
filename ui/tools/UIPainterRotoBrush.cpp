/*
 * Feeds brush strokes to the roto data and turns the result into the layer's mask. A stroke goes
 * through Begin, Paint and End to the data; after a dragged one, the learner gets the kept picture
 * together with the painted canvas, and its answer replaces the mask. Activate and Deactivate also
 * register and drop the two shortcuts.
 */
#include "ui/tools/UIPainterRotoBrush.h"

#include "engine/gpu/ReadBack.h"
#include "engine/ui/EventSystem.h"
#include "media/QVRotoBrush.h"
#include "model/nodes/Node.h"
#include "model/params/PBool.h"
#include "render/RenderManager.h"
#include "render/tasks/OwedPictures/OwedPictures.h"
#include "vision/paint/DataRotoBrush.h"

namespace Quorvel::UI {

void UIPainterRotoBrush::Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) {
    UIBrushTool::Activate(node, data, prop);
    Native::QVRotoBrush::Init();
    if (auto* roto = dynamic_cast<Data::DataRotoBrush*>(data.get())) paintData_ = roto;
    AddKeys();
}

void UIPainterRotoBrush::Deactivate() {
    UIBrushTool::Deactivate();
    RemoveKeys();
}

// Plain Z and X, through the event system so that typing into a field never reaches them.
void UIPainterRotoBrush::AddKeys() {
    Engine::UI::EventSystem* events = Engine::UI::EventSystem::Current();
    // Nothing to do while the shortcuts are already registered with this same event system, so a
    // repeated Activate does not add a second pair. For a different system the old pair is removed
    // first.
    if (!events || (keys_.Get() == events && clearKey_)) return;
    RemoveKeys();
    keys_ = Engine::Handle<Engine::UI::EventSystem>(events);
    clearKey_ = events->AddShortcut(Engine::Key::Z, false, false, [this] { ClearMask(); });
    evalKey_ = events->AddShortcut(Engine::Key::X, false, false, [this] { EvalMask(); });
}

void UIPainterRotoBrush::RemoveKeys() {
    if (Engine::UI::EventSystem* events = keys_.Get()) {
        events->RemoveShortcut(clearKey_);
        events->RemoveShortcut(evalKey_);
    }
    keys_ = nullptr;
    clearKey_ = evalKey_ = 0;
}

void UIPainterRotoBrush::TakeImage() {
    // A picture already held is reused, so later strokes and evaluations work on the same one
    // until ClearMask drops it.
    if (image_ || !node_ || !node_->RT) return;
    Renderer::OwedPictures::DrawOwnTarget(*node_); // an edit may have left it to be drawn later
    // The owed draw has to be issued and flushed before the read back, which would otherwise copy
    // an older target.
    Renderer::RenderManager::Flush();
    image_ = Engine::ReadBack::ToTexture2D(node_->RT);
}

void UIPainterRotoBrush::ClearMask() {
    if (!IsOn() || !paintData_) return;
    paintData_->RotoMask.reset();
    RedrawLayer();
    image_.reset();
}

void UIPainterRotoBrush::EvalMask() {
    if (!IsOn() || !paintData_) return;
    TakeImage();
    paintData_->RotoMask = Native::QVRotoBrush::Eval(image_);
    RedrawLayer();
}

void UIPainterRotoBrush::BeginStroke(float time, glm::vec2 p) {
    if (paintData_) paintData_->BeginPaint(time, p.x, p.y);
}

void UIPainterRotoBrush::PaintStroke(glm::vec2 p, bool dragging) {
    if (paintData_) paintData_->Paint(p.x, p.y, dragging);
}

void UIPainterRotoBrush::EndStroke() {
    if (paintData_) paintData_->EndPaint();
}

void UIPainterRotoBrush::AfterDraggedStroke() {
    if (!paintData_) return;
    TakeImage();
    auto erase = paintData_->Get<Data::PBool>("_erase");
    paintData_->RotoMask = Native::QVRotoBrush::Learn(image_, paintData_->Canvas().Texture(),
                                                      erase && erase->Boolean());
    RedrawLayer();
}

} // namespace Quorvel::UI

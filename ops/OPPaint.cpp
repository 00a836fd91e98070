/*
 * Makes a paint stroke undoable by exchanging whole prop objects in the layer's prop list. The
 * constructor clones the prop as it stands, so it has to run before the stroke changes anything.
 * From then on at most one of before_ and after_ is held: a swap empties the side it puts in and
 * fills the other with the object it took out.
 */
#include "ops/OPPaint.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "engine/serial/Serializer.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"
#include "model/params/NData.h"
#include "model/playback/Playback.h"

#include <algorithm>

namespace Quorvel::Ops {

// before_ is cloned from live_, which works because live_ is declared earlier in the class. A prop
// that is not in its layer's list leaves node_ empty and index_ at -1, and SwapIn then does
// nothing.
OPPaint::OPPaint(std::shared_ptr<Data::NData> prop, std::string kind)
    : kind_(std::move(kind)), live_(std::move(prop)), before_(live_ ? Copy(*live_) : nullptr) {
    auto* node = live_ ? live_->Layer() : nullptr;
    if (node && node->Props) {
        auto it = std::find(node->Props->begin(), node->Props->end(), live_);
        if (it != node->Props->end()) {
            node_ = node->shared_from_this();
            index_ = static_cast<int>(it - node->Props->begin());
        }
    }
}

std::shared_ptr<Data::NData> OPPaint::Copy(const Data::NData& prop) {
    std::string error;
    auto copy = std::static_pointer_cast<Data::NData>(
        Engine::Serial::CloneObject(prop, Data::NData::StaticType(), &error));
    if (!copy) Engine::Log::Error("can't copy paint prop:" + error);
    return copy;
}

// The after side is the live prop itself until an undo takes it out.
void OPPaint::SaveModified() {}

std::shared_ptr<Data::NData> OPPaint::SwapIn(const std::shared_ptr<Data::NData>& in) {
    // The list can have changed length since the stroke, so the index is checked again at each
    // swap.
    if (!node_ || !node_->Props || index_ < 0 || index_ >= static_cast<int>(node_->Props->size()) || !in)
        return nullptr;
    auto& slot = (*node_->Props)[static_cast<size_t>(index_)];
    // Held by value because the slot is overwritten below, while the old prop is still needed to
    // match the contexts and as the result.
    std::shared_ptr<Data::NData> out = slot;
    in->OnFixRef(node_.get());
    if (out) out->OnAddedOrRemoved(false);
    slot = in;
    in->OnAddedOrRemoved(true);
    // A context that had the outgoing prop selected would otherwise go on pointing at an object no
    // longer in the layer.
    for (auto* ctx : {OpenProject::Current().Context.get(), Context.get()})
        if (ctx && ctx->Prop == out) ctx->Prop = in;
    live_ = in;
    Logic::Playback::ClearFrameCache();
    node_->Draw(-1, true);
    return out;
}

bool OPPaint::UpdateUndo() {
    if (before_) {
        after_ = SwapIn(before_);
        before_.reset();
    }
    return true;
}

bool OPPaint::UpdateRedo() {
    if (after_) {
        before_ = SwapIn(after_);
        after_.reset();
    }
    return true;
}

} // namespace Quorvel::Ops

/*
 * Declares the region parameters of the motion tracker and stabiliser, which are one class told
 * apart by Type, and manages the pen-tool view and the ownership of the recorded motion. The base
 * class creates the TrackingData; here it is tied to a node, cleared on reset and cloned on
 * copying. AssignTo and CreateInstanceForClone both clone it, so two props do not share one
 * recording.
 */
#include "vision/tracking/DataMotionTracker.h"

#include "core/Extension.h"
#include "model/nodes/Node.h"
#include "model/params/PPath.h"
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataMotionTracker, "Quorvel.Data.DataMotionTracker", DataTracker) {
    b.Field("Type", &DataMotionTracker::Type);
}

DataMotionTracker::DataMotionTracker(Logic::NodeBase* node, EType type) : DataTracker(node), Type(type) {
    ParamTable t(*this);
    // The indices 0, 1 and 2 are what the ShownWhen lists below refer to, and DataTracker relies
    // on them too, so the order of the names must not change. The default 1 is the rectangle.
    t.Choice("_shape_type", 1, {"_Ellipse", "_Rectangle", "_PenTool"}).Influence();
    t.Add(std::make_shared<PPath>("_shape_path", this)).ShownWhen("_shape_type", {2}).Influence();
    t.Vec2("_shape_center", {0.5f, 0.5f}, glm::vec2(-1.0f), glm::vec2(1.0f))
        .ShownWhen("_shape_type", {0, 1})
        .Influence();
    t.Vec2("_shape_size", {0.1f, 0.1f}, glm::vec2(0.0f), glm::vec2(2.0f))
        .ShownWhen("_shape_type", {0, 1})
        .Clamp()
        .CanSync()
        .Sync(false)
        .Influence();
    t.Float("_shape_rotation", 0.0f, 0.0f, 360.0f).ShownWhen("_shape_type", {0, 1}).Cycle(360.0f).Influence();
    t.Float("_shape_scale", 1.0f, 0.0f, 4.0f).ShownWhen("_shape_type", {}).Influence();
    // No choice has the index -1, so this condition matches none of the three shapes. The
    // parameter still has to exist, because the view is given its path.
    t.Choice("_vector_fill_type", 0, {"_Fill", "_Stroke"}).ShownWhen("_shape_type", {-1});
    NewView();
    if (TrackingData) TrackingData->Node = node;
}

void DataMotionTracker::NewView() {
    view_.reset();
    view_ = TrackerServices::Get().NewRegionView(*this, "_shape_path", "_vector_fill_type");
}

void DataMotionTracker::OnFixRef(Logic::NodeBase* node) {
    // The base goes first: it makes sure that TrackingData exists and is attached to the node
    // before the view is rebuilt.
    DataTracker::OnFixRef(node);
    NewView();
}

void DataMotionTracker::OnAddedOrRemoved(bool added) {
    if (added || !view_) NewView();
    else view_.reset();
}

std::shared_ptr<NData> DataMotionTracker::NewMotionTracker(Logic::Node& node, const std::string&) {
    return std::make_shared<DataMotionTracker>(&node, EType::MotionTracker);
}

std::shared_ptr<NData> DataMotionTracker::NewStabilizer(Logic::Node& node, const std::string&) {
    return std::make_shared<DataMotionTracker>(&node, EType::Stabilizer);
}

std::string DataMotionTracker::GetName() const {
    return Extension::LocString(Type == EType::Stabilizer ? "_Stabilizer" : "_MotionTracker");
}

void DataMotionTracker::AssignTo(NData& target) const {
    NData::AssignTo(target);
    // Targets of another type receive only what the base call copies.
    if (auto* t = dynamic_cast<DataMotionTracker*>(&target)) {
        t->TrackingData = TrackingData ? TrackingData->Clone() : std::make_shared<DataTracking>();
        // The clone is tied to the target's node, not to the node of this prop.
        t->TrackingData->Node = t->Node;
        t->Type = Type;
    }
}

void DataMotionTracker::ResetParameters() {
    NData::ResetParameters();
    // Empties the recording in place, so other holders of the pointer see it cleared as well.
    if (TrackingData) TrackingData->Clear();
}

std::shared_ptr<NData> DataMotionTracker::CreateInstanceForClone() const {
    auto copy = std::make_shared<DataMotionTracker>(Node, Type);
    // Replaces the empty recording that the constructor has just made. The copy keeps this prop's
    // Node until it is given another.
    copy->TrackingData = TrackingData ? TrackingData->Clone() : std::make_shared<DataTracking>();
    copy->TrackingData->Node = Node;
    return copy;
}

} // namespace Quorvel::Data

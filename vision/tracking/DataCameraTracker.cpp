#include "vision/tracking/DataCameraTracker.h"

#include "model/params/PBool.h"
#include "model/params/PPath.h"
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataCameraTracker, "Quorvel.Data.DataCameraTracker", NData) {
    b.Field("SfmData", &DataCameraTracker::SfmData);
}

DataCameraTracker::DataCameraTracker(Logic::NodeBase* node) : NData(node) {
    ParamTable t(*this);
    t.Float("_focal_length", 1.0f, 0.1f, 4.0f).Clamp().Influence();
    auto masking = t.SwitchedList("_masking");
    masking.Add(std::make_shared<PPath>("_shape_path", this));
    masking.Choice("_vector_fill_type", 0, {"_Fill", "_Stroke"}).Hidden();
    masking.Switch("_invert");
    auto advanced = t.List("_advance_settings");
    advanced.Float("_contiguous_overlap_count", 5.0f, 0.0f, 15.0f).Clamp().SnapToInt().Influence();
    advanced.Float("_match_dist", 0.5f, 0.1f, 1.0f).Clamp().Influence();
}

bool DataCameraTracker::EnableMasking() const {
    auto on = Get<PBool>("_masking/_enable");
    return on && on->Boolean();
}

} // namespace Quorvel::Data

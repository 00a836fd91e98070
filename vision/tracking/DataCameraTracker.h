#pragma once
// The camera-tracker prop of a video layer: the settings of the camera solve, an optional masking
// shape left out of the solve, and the solve's result.
#include <memory>
#include <string>

#include "model/params/NData.h"
#include "vision/tracking/SfmData.h"

namespace Quorvel::Data {

class DataCameraTracker : public NData {
    QV_SERIAL_CLASS(DataCameraTracker)
public:
    DataCameraTracker() = default;
    explicit DataCameraTracker(Logic::NodeBase* node);

    std::shared_ptr<Data::SfmData> SfmData; // none before a successful solve

    bool EnableMasking() const;
    ETransformSpace TransformSpace() const override { return ETransformSpace::Local; }
    std::string GetEditor() const override { return "Prefab/UI/PropEditor/CameraTracker"; }
};

} // namespace Quorvel::Data

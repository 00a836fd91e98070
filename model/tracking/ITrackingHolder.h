#pragma once
// A prop that holds a tracking record: the tracker props and tracked masks (their own track) and
// the layer transform (a track applied to the layer). The model and the operations reach the
// record through this, since most of those props live above the model.
#include <memory>

namespace Quorvel::Data {

class DataTracking;

class ITrackingHolder {
public:
    virtual ~ITrackingHolder() = default;
    virtual std::shared_ptr<DataTracking> GetTrackingRecord() const = 0;
    virtual void SetTrackingRecord(std::shared_ptr<DataTracking> record) = 0;
};

} // namespace Quorvel::Data

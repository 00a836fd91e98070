/*
 * Connects the tracker props to the vector-graphics view by filling two callbacks in
 * TrackerServices. One makes a view bound to a prop's path and fill parameters, the other draws a
 * pen region for a tracker. InstallTrackerRegions has to run before either callback is used. Both
 * report a missing view through their result, as null or false, so callers must test it.
 */
#include "props/shapes/DataTrackerRegionView.h"

#include "model/params/PEnum.h"
#include "model/params/PPath.h"
#include "props/shapes/ShapeViewSlot.h"
#include "props/shapes/views/VectorViewServices.h"
#include "vision/tracking/DataTracker.h"
#include "vision/tracking/TrackerServices.h"

namespace Quorvel::Shapes {

namespace {
class RegionView final : public Data::TrackerRegionView {
public:
    // The slot can stay empty after Create, so the data is bound only when a view exists;
    // NewRegionView tests for the same case.
    RegionView(Data::NData& prop, const std::string& pathKey, const std::string& fillKey) {
        slot_.Create(&prop);
        if (auto* view = slot_.Get())
            view->SetData(&prop, prop.Get<Data::PPath>(pathKey), prop.Get<Data::PEnum>(fillKey));
    }
    ViewVectorGraphics* View() const override { return slot_.Get(); }
    void RenderForCameraTracking(const Engine::RenderTargetIdentifier& target, float time, int w, int h,
                                 bool invert) override {
        if (auto* view = slot_.Get()) view->RenderForCameraTracking(target, time, w, h, invert);
    }

private:
    ShapeViewSlot slot_;
};
} // namespace

void InstallTrackerRegions() {
    auto& s = Data::TrackerServices::Get();
    s.NewRegionView = [](Data::NData& prop, const std::string& pathKey,
                         const std::string& fillKey) -> std::unique_ptr<Data::TrackerRegionView> {
        auto view = std::make_unique<RegionView>(prop, pathKey, fillKey);
        // A wrapper without a view would draw nothing, so it is dropped here and the caller gets
        // null.
        if (!view->View()) return nullptr;
        return view;
    };
    s.RenderPenRegion = [](const Data::DataTracker& prop, const Engine::RenderTargetIdentifier& target, int w, int h) {
        ViewVectorGraphics* view = prop.GetVectorGraphics();
        // TrackingOf takes a non-const prop, while the callback receives a const one.
        auto tracking = VectorViewServices::Get().TrackingOf(const_cast<Data::DataTracker&>(prop));
        if (!view || !tracking) return false;
        view->RenderForTracking(target, *tracking, w, h);
        return true;
    };
}

} // namespace Quorvel::Shapes

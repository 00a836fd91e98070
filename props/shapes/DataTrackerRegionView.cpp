#include "props/shapes/DataTrackerRegionView.h"

#include "props/shapes/ShapeViewSlot.h"
#include "props/shapes/views/VectorViewServices.h"
#include "vision/tracking/DataTracker.h"
#include "vision/tracking/TrackerServices.h"

namespace Quorvel::Shapes {

namespace {
class RegionView final : public Data::TrackerRegionView {
public:
    explicit RegionView(Data::DataTracker& prop) { slot_.Create(&prop); }
    ViewVectorGraphics* View() const override { return slot_.Get(); }

private:
    ShapeViewSlot slot_;
};
} // namespace

void InstallTrackerRegions() {
    auto& s = Data::TrackerServices::Get();
    s.NewRegionView = [](Data::DataTracker& prop) -> std::unique_ptr<Data::TrackerRegionView> {
        auto view = std::make_unique<RegionView>(prop);
        if (!view->View()) return nullptr;
        return view;
    };
    s.RenderPenRegion = [](const Data::DataTracker& prop, const Engine::RenderTargetIdentifier& target, int w, int h) {
        ViewVectorGraphics* view = prop.GetVectorGraphics();
        auto tracking = VectorViewServices::Get().TrackingOf(const_cast<Data::DataTracker&>(prop));
        if (!view || !tracking) return false;
        view->RenderForTracking(target, *tracking, w, h);
        return true;
    };
}

} // namespace Quorvel::Shapes

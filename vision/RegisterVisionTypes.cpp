/*
 * Plugs the paint, face and tracking code into tables owned by other parts of the program: types,
 * prop classes, render command factories, menu entries and service hooks. It runs straight through
 * and keeps no state of its own. The rest of the program can then reach these classes through a
 * key, a menu path or a function pointer.
 */
#include "vision/RegisterVisionTypes.h"

#include "model/nodes/Node.h"
#include "model/params/PropClasses.h"

#include "model/nodes/Node.h"
#include "ops/OPNewProp.h"
#include "vision/face/DataFaceDIY.h"
#include "render/RenderCommand.h"
#include "vision/paint/DataPaint.h"
#include "vision/paint/DataPainter.h"
#include "vision/paint/DataRotoBrush.h"
#include "vision/paint/RCFlow.h"
#include "vision/paint/RCPaint.h"
#include "vision/paint/RCRotoBrush.h"
#include "vision/tracking/DataCameraTracker.h"
#include "vision/tracking/DataMotionTracker.h"
#include "vision/tracking/DataTracker.h"
#include "model/tracking/TrackingServices.h"
#include "vision/tracking/TrackingUpdater.h"
#include "vision/tracking/SfmData.h"
#include "model/nodes/draw/CameraTrans.h"

namespace Quorvel {

void RegisterVisionTypes() {
    (void)Data::PaintPoint::StaticType();
    (void)Data::DataPaintStroke::StaticType();
    (void)Data::DataPaintFrame::StaticType();
    (void)Data::DataPaint::StaticType();
    (void)Data::DataPainterStroke::StaticType();
    (void)Data::DataPainter::StaticType();
    (void)Data::DataLiquify::StaticType();
    (void)Data::DataFlowMap::StaticType();
    (void)Data::DataRotoBrushStroke::StaticType();
    (void)Data::DataRotoBrush::StaticType();
    Data::PropClasses::Add<Data::DataPaint>();
    Data::PropClasses::Add<Data::DataPainter>();
    Data::PropClasses::Add<Data::DataLiquify>();
    Data::PropClasses::Add<Data::DataFlowMap>();
    Data::PropClasses::Add<Data::DataRotoBrush>();
    // The lambdas are generic, so each factory hands on whatever argument the command table
    // passes, and code that asks for a command needs only the enum value.
    Renderer::RenderCommand::Register(Renderer::ERenderCommand::Paint,
                                      [](auto p) { return std::make_shared<Renderer::RCPaint>(p); });
    Renderer::RenderCommand::Register(Renderer::ERenderCommand::Flow,
                                      [](auto p) { return std::make_shared<Renderer::RCFlow>(p); });
    Renderer::RenderCommand::Register(Renderer::ERenderCommand::RotoBrush,
                                      [](auto p) { return std::make_shared<Renderer::RCRotoBrush>(p); });
    (void)Data::DataTracker::StaticType();
    (void)Data::DataFaceDIY::StaticType();
    // The face binder gives DataTexSource a function that looks for a DataFaceDIY prop on the
    // layer being drawn.
    Data::InstallFaceReshapeBinder();
    Data::InstallCameraTrackerMaskBinder();
    Ops::OPNewProp::RegisterKind<Data::DataFaceDIY>(Data::DataFaceDIY::kMenuPath);
    Ops::OPNewProp::RegisterKind<Data::DataLiquify>("_NewProp/_Deform/_Liquify");
    Ops::OPNewProp::RegisterKind<Data::DataFlowMap>("_NewProp/_Deform/_FlowMap");
    Ops::OPNewProp::RegisterKind<Data::DataRotoBrush>("_NewProp/_Mask/_RotoBrush");
    (void)Data::DataMotionTracker::StaticType();
    (void)Data::QVSfMCamera::StaticType();
    (void)Data::QVSfMPoint3D::StaticType();
    (void)Data::SfmData::StaticType();
    (void)Data::DataCameraTracker::StaticType();
    Ops::OPNewProp::RegisterKind<Data::DataCameraTracker>("_NewProp/_Tracker/_CameraTracker");
    // Both of these menu entries lead to DataMotionTracker, so the class alone could not tell them
    // apart; each entry names its own creating function instead.
    Ops::OPNewProp::RegisterProp(Data::DataMotionTracker::kMotionTrackerMenu,
                                 &Data::DataMotionTracker::NewMotionTracker);
    Ops::OPNewProp::RegisterProp(Data::DataMotionTracker::kStabilizerMenu, &Data::DataMotionTracker::NewStabilizer);
    // Plain assignments: whatever the hooks held before is replaced, and a repeated call stores
    // the same functions again.
    Logic::TrackingServices::Get().IsTracking = &Logic::TrackingUpdater::IsTracking;
    // Stop acts on an instance, so the lambda asks for Main() when it is called and holds no
    // updater itself.
    Logic::TrackingServices::Get().Stop = [] { Logic::TrackingUpdater::Main().Stop(); };
    Logic::CameraTransServices::Get().SolvedPose = &Data::SfmData::RenderPose;
}

} // namespace Quorvel

/*
 * Makes the model's stored classes known by calling StaticType on each, then hands a smaller set
 * of prop classes to PropClasses. The first group covers parameters, tracking records, layers,
 * effects and media; the second holds only props that a layer carries. Nothing is returned or kept
 * here: the work lies in the side effects of the calls, so the function has to run before project
 * data is read or written.
 */
#include "model/RegisterModelTypes.h"

#include "model/nodes/Data3DSettings.h"
#include "model/nodes/DataMoveAlongPath.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/DataRepeTile.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "model/nodes/draw/DataAdjustment.h"
#include "model/nodes/draw/DataBlend.h"
#include "model/nodes/draw/DataTexSource.h"
#include "model/nodes/draw/DataTimeDisplacement.h"
#include "model/nodes/draw/DataTimeEffect.h"
#include "model/nodes/draw/NodeAdjustment.h"
#include "model/nodes/draw/NodeCamera.h"
#include "model/nodes/draw/NodeFill.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/draw/NodeView.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/nodes/draw/TimeEffectKinds.h"
#include "model/nodes/media/DataSpeedRamp.h"
#include "model/nodes/media/DataTimeRemap.h"
#include "model/nodes/media/NodeMedia.h"
#include "model/nodes/media/NodeMediaAudio.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/params/AEParam.h"
#include "model/params/AnimParam.h"
#include "model/params/ConstParams.h"
#include "model/params/GroupParam.h"
#include "model/params/NData.h"
#include "model/params/NodeBase.h"
#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PGrid.h"
#include "model/params/PKeyFrame.h"
#include "model/params/PList.h"
#include "model/params/PropClasses.h"
#include "model/params/PPath.h"
#include "model/params/PText.h"
#include "model/tracking/DataMotion.h"
#include "model/tracking/DataTracking.h"

namespace Quorvel {

// The results of StaticType are thrown away on purpose, and the void casts say so; deleting a line
// as unused would drop that class's registration. A new stored class needs its own line here
// together with the include of its header, since both StaticType and PropClasses::Add need the
// full class definition. The using directives stay inside the body, so names from Data and Logic
// do not mix in the rest of the namespace.
void RegisterModelTypes() {
    using namespace Data;
    using namespace Logic;
    // params/: parameters and the prop base
    (void)NData::StaticType();
    (void)BookMark::StaticType();
    (void)AEParam::StaticType();
    (void)NodeBase::StaticType();
    (void)PKeyFrame::StaticType();
    (void)BaseParam::StaticType();
    (void)ConstParam::StaticType();
    (void)AnimParam::StaticType();
    (void)PList::StaticType();
    (void)PBool::StaticType();
    (void)PFloat::StaticType();
    (void)PEnum::StaticType();
    (void)PText::StaticType();
    (void)PColor::StaticType();
    (void)GroupParam::StaticType();
    (void)PVector2::StaticType();
    (void)PVector3::StaticType();
    (void)SetParam::StaticType();
    (void)PPath::StaticType();
    (void)PGrid::StaticType();
    (void)PBoolConst::StaticType();
    (void)PEnumConst::StaticType();
    (void)PFloatConst::StaticType();
    (void)PTextConst::StaticType();
    (void)PGroupConst::StaticType();
    (void)PResConst::StaticType();
    // tracking/: the region-track record transforms and tracker props hold
    (void)DataMotion::StaticType();
    (void)DataTracking::StaticType();
    // nodes/: the layer base, groups and the props every layer carries
    (void)Node::StaticType();
    (void)NodeGroup::StaticType();
    (void)DataTimeLine::StaticType();
    (void)DataTransform::StaticType();
    (void)DataProjectSetting::StaticType();
    (void)Data3DSettings::StaticType();
    (void)DataMoveAlongPath::StaticType();
    (void)DataRepeTile::StaticType();
    // nodes/draw: the draw cycle's props and layer kinds, time effects
    (void)DataBlend::StaticType();
    (void)DataAdjustment::StaticType();
    (void)DataTexSource::StaticType();
    (void)DataTimeEffect::StaticType();
    (void)DataTimeEcho::StaticType();
    (void)DataTimeSlice::StaticType();
    (void)DataTimeWarpRGB::StaticType();
    (void)DataTimeDisplacement::StaticType();
    (void)NodeAdjustment::StaticType();
    (void)NodeFill::StaticType();
    (void)NodeCamera::StaticType();
    (void)NodeToolBox::StaticType();
    (void)NodeView::StaticType();
    (void)NodeShape::StaticType();
    (void)NodeShape2::StaticType();
    (void)NodeSaber::StaticType();
    (void)NodeViewModel::StaticType();
    (void)NodeViewModelCustom::StaticType();
    (void)NodeViewText::StaticType();
    (void)NodeViewText2::StaticType();
    (void)NodeViewText3D::StaticType();
    // nodes/media: video, image and audio layers, time remap and speed ramp
    (void)NodeMedia::StaticType();
    (void)NodeMediaVideo::StaticType();
    (void)NodeMediaImage::StaticType();
    (void)NodeMediaAudio::StaticType();
    (void)DataTimeRemap::StaticType();
    (void)DataSpeedRamp::StaticType();
    // The props a layer carries, built fresh to hold stored values to their class's ranges
    PropClasses::Add<DataTransform>();
    // Each class in this list also has a StaticType call above, so a new layer prop needs two
    // entries. The reverse does not hold: DataTimeLine and DataProjectSetting, for example, are
    // registered above but not listed here.
    PropClasses::Add<Data3DSettings>();
    PropClasses::Add<DataMoveAlongPath>();
    PropClasses::Add<DataRepeTile>();
    PropClasses::Add<DataBlend>();
    PropClasses::Add<DataAdjustment>();
    PropClasses::Add<DataTexSource>();
    // The time effects are listed by their own classes, so a further kind must be added by name;
    // DataTimeEffect itself has a StaticType call but no entry here.
    PropClasses::Add<DataTimeEcho>();
    PropClasses::Add<DataTimeSlice>();
    PropClasses::Add<DataTimeWarpRGB>();
    PropClasses::Add<DataTimeDisplacement>();
    // These two come from the media headers but are treated like the other props; the media layer
    // classes themselves are registered above only.
    PropClasses::Add<DataTimeRemap>();
    PropClasses::Add<DataSpeedRamp>();
}

} // namespace Quorvel

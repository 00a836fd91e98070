/*
 * Fills the tables through which the program finds its prop kinds: stored classes, render passes
 * by command kind, view templates, new-prop menu entries and layer converters. It is one straight
 * list grouped by folder, with the helpers Stored and Pass for the two commonest kinds of entry.
 * Passes are keyed by ERenderCommand and not by class, so classes that answer the same kind share
 * one pass. A prop kind appears only in the tables it needs, so a class without a pass or menu
 * line here is nothing unusual.
 */
#include "props/RegisterPropTypes.h"

#include "model/nodes/Node.h"
#include "model/params/PropClasses.h"
#include "ops/OPNewProp.h"
#include "props/colour/DataColorCurve.h"
#include "props/colour/DataColorGrading.h"
#include "props/colour/DataCustomLut.h"
#include "props/colour/RCCustomLut.h"
#include "props/colour/DataHSLAdjust.h"
#include "props/colour/DataHSLCurve.h"
#include "props/colour/RCColorCurve.h"
#include "props/colour/RCColorGrading.h"
#include "props/effects/DataEffect.h"
#include "props/shapes/LayerConverters.h"
#include "props/effects/EffectAssets.h"
#include "props/effects/LensFlareTemplates.h"
#include "props/effects/SceneLensFlare.h"
#include "props/mesh/DataExtruder.h"
#include "props/mesh/DataFracture.h"
#include "props/mesh/DataMesh.h"
#include "props/mesh/DataMeshWarp.h"
#include "props/mesh/DataPolygonDeform.h"
#include "props/mesh/DataPuppet.h"
#include "props/mesh/DataShatter.h"
#include "props/mesh/RCFracture.h"
#include "props/mesh/RCMesh.h"
#include "props/mesh/RCShatter.h"
#include "props/mesh/ViewFractureMesh.h"
#include "props/mesh/ViewRaindrop.h"
#include "props/mesh/ViewShatterMesh.h"
#include "props/mesh/ViewMesh.h"
#include "props/shapes/DataAISAM2.h"
#include "props/shapes/DataClippingMask.h"
#include "props/shapes/DataColorMask.h"
#include "props/shapes/DataHumanClip.h"
#include "props/shapes/DataInnerMask.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/DataShape2.h"
#include "props/shapes/DataShapeMask.h"
#include "props/shapes/DataShapeSplit.h"
#include "props/shapes/RCColorMask.h"
#include "props/shapes/RCShape.h"
#include "props/shapes/RCShape2.h"
#include "props/shapes/RCShapeMask.h"
#include "props/shapes/ShapeMaskBase.h"
#include "props/shapes/views/ViewShape.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "props/text/DataText.h"
#include "props/text/DataText2.h"
#include "props/text/DataTextAnimation.h"
#include "props/text/DataTextCircularWarp.h"
#include "props/text/DataTextCounter.h"
#include "props/text/DataTextPathWarp.h"
#include "props/text/ViewText.h"
#include "props/text/extrudo/ExtrudoRegistration.h"
#include "props/text3d/DataText3D.h"
#include "props/text3d/DataTextAnimation3D.h"
#include "props/text3d/ViewText3D.h"
#include "render/RenderCommand.h"

namespace Quorvel {

namespace {
using Renderer::ERenderCommand;

// T must offer StaticType and be acceptable to PropClasses. The type info is asked for before the
// class is added, and its value is dropped on purpose.
template <class T>
void Stored() {
    (void)T::StaticType();
    Data::PropClasses::Add<T>();
}

// The pass that draws the props answering `kind`.
template <class RC>
void Pass(ERenderCommand kind) {
    // This registers a factory, so no RC is built yet; each call of the lambda makes a new one
    // around its argument. RC therefore needs a constructor that takes whatever RenderCommand
    // passes in.
    Renderer::RenderCommand::Register(kind, [](auto p) { return std::make_shared<RC>(p); });
}

} // namespace

void RegisterPropTypes() {
    using namespace Data;
    using namespace Renderer;
    // colour/
    Stored<DataColorGrading>();
    Stored<DataColorCurve>();
    Stored<DataHSLCurve>();
    Stored<DataHSLAdjust>();
    Pass<RCColorGrading>(ERenderCommand::ColorGrading);
    // Serves each prop whose GetCommand answers ColorCurve, which is what ColourCurveProp returns
    // unless a class overrides it. A further curve prop of that base needs no Pass line of its
    // own.
    Pass<RCColorCurve>(ERenderCommand::ColorCurve);
    Stored<DataCustomLut>();
    Pass<RCCustomLut>(ERenderCommand::CustomLut);
    // Where a class supplies kMenuPath the path is taken from there; the others are spelled out at
    // the call. A change to a path has to be made in whichever place holds it.
    Ops::OPNewProp::RegisterKind<DataCustomLut>(DataCustomLut::kMenuPath);
    Ops::OPNewProp::RegisterKind<DataColorGrading>("_NewProp/_ColorCorrection/_ColorGrading");
    Ops::OPNewProp::RegisterKind<DataColorCurve>("_NewProp/_ColorCorrection/_ColorCurve");
    Ops::OPNewProp::RegisterKind<DataHSLCurve>("_NewProp/_ColorCorrection/_HSLCurve");
    Ops::OPNewProp::RegisterKind<DataHSLAdjust>("_NewProp/_ColorCorrection/_HSLAdjust");
    // effects/
    Stored<AE::EffectShaderSlot>();
    Stored<AE::EffectClassValue>();
    Stored<AE::EffectParamRename>();
    Stored<AE::EffectAssetFile>();
    Stored<DataEffect>();
    AE::LensFlareTemplates::Register();
    AE::SceneLensFlare::Register();
    // mesh/
    Stored<DataMesh>();
    Stored<DataExtruder>();
    Stored<DataMeshWarp>();
    Stored<DataPolygonDeform>();
    Stored<DataPuppet>();
    Stored<DataFracture>();
    Stored<DataShatter>();
    Pass<RCMesh>(ERenderCommand::Mesh);
    // The command kind is spelled Fracturer, while the pass and the prop class say Fracture.
    Pass<RCFracture>(ERenderCommand::Fracturer);
    Pass<RCShatter>(ERenderCommand::Shatter);
    Mesh::ViewMesh::RegisterTemplate();
    Mesh::ViewFractureMesh::RegisterTemplate();
    // ViewRaindrop has a template but no stored class or pass of that name in this group.
    Mesh::ViewRaindrop::RegisterTemplate();
    Mesh::ViewShatterMesh::RegisterTemplate();
    Ops::OPNewProp::RegisterKind<DataShatter>(DataShatter::kMenuPath);
    // The path sets the place in the menu, not the folder of the source: the mesh props are split
    // between the 3D effects and the deforms. DataMesh gets no menu entry here.
    Ops::OPNewProp::RegisterKind<DataExtruder>("_NewProp/_Effect/3D/_Extruder");
    Ops::OPNewProp::RegisterKind<DataFracture>("_NewProp/_Effect/3D/_Fracture");
    Ops::OPNewProp::RegisterKind<DataMeshWarp>("_NewProp/_Deform/_MeshWarp");
    Ops::OPNewProp::RegisterKind<DataPolygonDeform>("_NewProp/_Deform/_PolygonDeform");
    Ops::OPNewProp::RegisterKind<DataPuppet>("_NewProp/_Deform/_Puppet");
    // shapes/
    Stored<ShapeMaskBase>();
    Stored<DataShape>();
    Stored<DataShape2>();
    Stored<DataShapeMask>();
    Stored<DataInnerMask>();
    Stored<DataClippingMask>();
    Stored<DataColorMask>();
    Stored<DataHumanClip>(); // its pass is the plain copy
    Stored<DataShapeSplit>();
    Stored<DataMaskFile>();
    Stored<DataAISAM2>();
    InstallSam2MaskBinder();
    InstallSam2MaskFiles();
    Pass<RCShape>(ERenderCommand::Shape);
    Pass<RCShape2>(ERenderCommand::Shape2);
    Pass<RCColorMask>(ERenderCommand::ColorMask);
    Pass<RCShapeMask>(ERenderCommand::ShapeMask);
    Shapes::ViewVectorGraphics::RegisterTemplate();
    Shapes::ViewShape::RegisterTemplate();
    // DataShapeMask is created by its own function, passed as a pointer, whereas RegisterKind is
    // given just the type.
    Ops::OPNewProp::RegisterProp(DataShapeMask::kMenuPath, &DataShapeMask::NewForMenu);
    Ops::OPNewProp::RegisterKind<DataClippingMask>(DataClippingMask::kMenuPath);
    Ops::OPNewProp::RegisterKind<DataColorMask>(DataColorMask::kMenuPath);
    // One kind under two paths: both entries create a DataAISAM2, so a change to one usually
    // concerns the other.
    Ops::OPNewProp::RegisterKind<DataAISAM2>("_NewProp/_AI/_SAM2");
    Ops::OPNewProp::RegisterKind<DataAISAM2>("_NewProp/_Mask/_SAM2");
    // The pairs come from LayerConverters, so a converter added to its defaults is registered here
    // without another line.
    for (auto& [type, converter] : Shapes::LayerConverters::Defaults())
        Ops::OPNodeConvert::RegisterConverter(type, converter);
    // text/
    Stored<DataText>();
    Stored<DataText2>();
    Stored<DataTextAnimation>();
    Stored<DataTextCircularWarp>();
    Stored<DataTextCounter>();
    Stored<DataTextPathWarp>();
    Text::ViewText::RegisterTemplate();
    Halvane::Extrudo::RegisterExtrudoComponents();
    Ops::OPNewProp::RegisterKind<DataTextCircularWarp>("_NewProp/_TextEffect/_TextCircularWarp");
    // The last part of a path need not follow the class name: DataTextCounter is listed as
    // _Counter.
    Ops::OPNewProp::RegisterKind<DataTextCounter>("_NewProp/_TextEffect/_Counter");
    Ops::OPNewProp::RegisterKind<DataTextPathWarp>("_NewProp/_TextEffect/_TextPathWarp");
    // text3d/
    Stored<DataText3D>();
    Stored<DataTextAnimation3D>();
    Text3D::ViewText3D::RegisterTemplate();
}

} // namespace Quorvel

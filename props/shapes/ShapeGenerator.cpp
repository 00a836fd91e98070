/*
 * Records a shape's coverage into a temporary target and returns that target's name. The prop
 * writes its shader values first, then its type text picks the drawing: the vector view, the paint
 * texture or the shape material. A blur moves the result to a second target and the first is
 * released here, so the caller has one name to release.
 */
#include "props/shapes/ShapeGenerator.h"

#include "model/params/ParamRead.h"
#include "model/ProjectConfig.h"
#include "model/params/NData.h"
#include "model/params/PEnum.h"
#include "props/shapes/IShapeDrawable.h"
#include "props/shapes/ShapeShader.h"
#include "props/shapes/views/ViewVectorGraphics.h"
#include "render/IRenderProperty.h"
#include "render/RenderCommand.h"
#include "render/RenderManager.h"
#include "vision/paint/DataPaint.h"

namespace Quorvel::Shapes {

using Renderer::RenderCommand;
using Renderer::RenderManager;

std::string ShapeGenerator::Begin(Data::NData& prop, const Engine::RenderTargetIdentifier& source) {
    auto cmd = RenderManager::SharedCommandBuffer;
    if (!cmd) return "";
    const std::string rt = "Shape_RT";
    RenderManager::GetTempRT(rt, -1, -1, Engine::FilterMode::Bilinear, 1);
    // Runs before the overrides below, so their values stand whatever the prop wrote.
    if (auto* rp = dynamic_cast<Renderer::IRenderProperty*>(&prop)) rp->SetShader(source, *cmd);
    // The primitive shape reaches the shader as an uninverted painted picture.
    if (prop.GetTypeInfo().ShortName() == "DataShape2") {
        cmd->SetGlobalInt("_shape_type", 5);
        cmd->SetGlobalInt("_shape_invert", 0);
    }
    int w = 0, h = 0;
    ProjectConfig::Instance().GetRes(w, h, false);
    cmd->SetGlobalVector("_resolution", glm::vec4(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f));

    auto type = prop.Get<Data::PEnum>("_shape_type");
    const std::string text = type ? type->GetEnumStr() : std::string();
    // A parameter of 0.1 becomes a radius of 0.25. Even the default of 0.001 gives 0.0025, which
    // is above kMinBlur and so gets a blur pass.
    float blur = prop.Params.contains("_shape_blur") ? Data::FloatOf(prop, "_shape_blur", 0.0f) * kBlurFactor : 0.0f;
    auto* drawable = dynamic_cast<IShapeDrawable*>(&prop);
    auto shape = RenderManager::GetMat("shape", "Quorvel/RenderCommand/");

    if (text.find("_PenTool") != std::string::npos) {
        ViewVectorGraphics* view = drawable ? drawable->GetVectorGraphics() : nullptr;
        if (view) view->Render2D(source, rt);
        else cmd->Blit(source, rt);
    } else if (text.find("_Paint") != std::string::npos) {
        Data::DataPaint* paint = drawable ? drawable->GetPaintData() : nullptr;
        if (paint && paint->PaintTex) {
            cmd->SetGlobalTexture("_paint_tex", paint->PaintTex);
            cmd->Blit(source, rt, shape);
        } else {
            RenderCommand::Clear(rt); // nothing painted yet
        }
        // Replaces the prop's own blur: a painted shape is blurred by its paint data's setting
        // alone.
        blur = paint && paint->Params.contains("_blur") ? Data::FloatOf(*paint, "_blur", 0.0f) * kBlurFactor : 0.0f;
    } else {
        cmd->Blit(source, rt, shape);
    }

    // Negated so that a blur that is not a number also returns the plain target.
    if (!(blur > kMinBlur)) return rt;
    const std::string blurred = RenderCommand::DoGaussianBlur(rt, w, h, blur, "_shape_blur_rt");
    RenderManager::ReleaseTempRT(rt);
    return blurred;
}

} // namespace Quorvel::Shapes

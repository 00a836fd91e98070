#pragma once
// The device mock-ups (camera, laptop, old television, two phones): a picture on the device's
// screen, the template's default picture or the image of the layer "_model_tex" picks, which
// some kinds first map through a texture-transform shader into a screen-sized target. This base
// holds the screen target and the picture; each kind places its model and shades its parts.
#include "props/models/ViewModel.h"

#include <glm/vec2.hpp>

namespace Engine {
class RenderTexture;
class Texture;
} // namespace Engine

namespace Quorvel::Models {

class ViewModelDevice : public ViewModel {
public:
    ~ViewModelDevice() override;

    std::shared_ptr<Engine::Texture> DefaultTex;

    // The offset and scale given to the transform shader for "_tex_offset" (ox, oy) and
    // "_tex_scale" (sx, sy) on a W x H screen target.
    struct Transform {
        glm::vec2 offset, scale;
    };
    virtual Transform MapTransform(glm::vec2 offset, glm::vec2 scale, float W, float H) const = 0;
    // Whether the picked picture goes through the transform shader (and a screen target).
    virtual bool MapsPicture() const;
    // The screen target's size: the project render size at full resolution.
    virtual glm::ivec2 ScreenSize() const;
    // The matrix applied after the layer's and the renderer's (identity by default).
    virtual glm::mat4 Placement() const { return glm::mat4(1.0f); }
    // True when the parameters hold "_tex_offset".
    bool UseTexTransform() const;

    // Makes, remakes (after a size change) or keeps the screen target.
    void CheckCreateTempTex();
    const std::shared_ptr<Engine::RenderTexture>& ScreenTarget() const { return tempTex_; }
    // The picture now: DefaultTex without a pick, else the picked image (mapped when the kind maps).
    std::shared_ptr<Engine::Texture> Picture();

    void SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data) override;
    void Render3D(int mode) override;
    void RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                  const Engine::RenderTargetIdentifier& target, float w, float h) override;

protected:
    // The colour pass of one renderer with matrix m (first pass of each material).
    virtual void DrawColor(size_t i, const glm::mat4& m, Engine::CommandBuffer& cmd) = 0;
    // Anything the kind turns before the matrices (the laptop's lid).
    virtual void BeforeMatrices() {}
    // Extra inputs of the transform material (the old television's map and mask).
    virtual void SetTransformExtras(Engine::Material&) const {}
    virtual const char* TransformShader() const { return "texture_transform"; }
    // The reflection looks' pickers: "_material/_panoramic_texture" picks image and video layers
    // by path, "_material/_matcap_texture" offers the matcaps.
    void UseReflectionPickers();
    // The matcap of "_matcap_texture"-like options.
    std::shared_ptr<Engine::Texture> MatCapOf(const std::string& key) const;
    std::shared_ptr<Engine::Material> transMat_;

private:
    std::shared_ptr<Engine::RenderTexture> tempTex_;
};

} // namespace Quorvel::Models

#pragma once
// The view of a 3D model layer: the model's renderers, a camera used only for thumbnails, and
// the parameter descriptors its prop is made from. It draws the model into the 3D pass (depth,
// motion and colour), draws thumbnails, and passes the layer's source through in 2D. An
// imported model fills the renderers from its file; a skinned one is baked at the layer's time.
#include "engine/gpu/CommandBuffer.h"
#include "engine/render3d/Camera.h"
#include "engine/scene/Component.h"
#include "model/nodes/draw/NodeView.h"
#include "model/params/AEParam.h"
#include "model/params/ParamTypes.h"

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Material;
class Mesh;
} // namespace Engine

namespace Quorvel::Data {
class DataViewModel;
}

namespace Quorvel::Models {

class SkinnedModel;

// One drawn part of a model.
struct ModelRenderer {
    std::string name;
    bool active = true;
    // A renderer without a mesh component is placed by the layer's transform and drawn as it is.
    bool hasMeshComponent = true;
    bool skinned = false;
    int source = -1;                    // its mesh in the imported model
    std::shared_ptr<Engine::Mesh> mesh; // the shared (bind-pose) mesh; one submesh per material
    std::vector<std::shared_ptr<Engine::Material>> materials;
    glm::mat4 localToWorld{1.0f}; // relative to the model's root object
    glm::vec3 localScale{1.0f};
};

class ViewModel : public Engine::Component, public Logic::IViewRenderer {
public:
    static constexpr const char* kCustomTemplate = "view_model_custom";
    // The largest side of an imported model once fitted (layer plane units).
    static constexpr float kModelFit = 0.3f;
    static void RegisterTemplates(); // idempotent

    Engine::Camera Camera; // thumbnails only
    std::vector<ModelRenderer> Renderers;
    Data::AEParamList Params;
    // The root object's local placement (ObjTransform).
    glm::vec3 RootPosition{0.0f}, RootScale{1.0f};
    glm::quat RootRotation{1, 0, 0, 0};
    // One baked mesh per renderer; made on first need.
    std::vector<std::shared_ptr<Engine::Mesh>> Buffers;
    std::shared_ptr<SkinnedModel> Model; // an imported model's file contents
    glm::mat4 Fit{1.0f};                 // the imported model's bind pose fitted around the origin

    std::shared_ptr<Data::DataViewModel> Data() const { return data_.lock(); }
    Logic::Node* Layer() const { return node_; }

    virtual std::shared_ptr<Data::DataViewModel> CreateData(const std::string& name, Logic::Node* node);
    virtual void SetData(Logic::Node* node, const std::shared_ptr<Data::DataViewModel>& data);
    virtual void ResetForPlaying() {}
    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(int mode) override;
    virtual void RenderTo(bool preview, const Engine::RenderTargetIdentifier& source,
                          const Engine::RenderTargetIdentifier& target, float viewportWidth, float viewportHeight);

    // The thumbnail's target, camera and clear, "_model_tex" the checker picture, the camera
    // position and the layer's time; false without a command buffer.
    bool ThumbnailSetUp(const Engine::RenderTargetIdentifier& target, float w, float h);
    void ApplyToTransform(float time);
    void ResetTransform();
    // Divides out the local scale of the first renderer (baked meshes carry it already).
    glm::mat4 GetBakeFixMat() const;

    // Reads a model file into the renderers: one per mesh, scaled to a unit size and centred, each
    // with its material's pictures and colours.
    bool LoadModel(const std::string& path, std::string* error = nullptr);
    // The animation states (clips) of an imported model; 0 without one.
    int AnimationStates() const;
    // The state the layer plays ("_animation/_animation" while "_animation/_enable" is on), -1
    // for none, and the time in it: "_animation/_evolution" of the clip's length.
    int PlayingClip() const;
    float ClipTime(int clip) const;
    // The mesh of renderer i in the pose (skinned) or with the morph weights of `clip` at `seconds`
    // (the renderer's shared mesh when neither moves it).
    std::shared_ptr<Engine::Mesh> Bake(size_t i, int clip, float seconds, const std::vector<glm::mat4>& pose);

private:
    glm::mat4 RootMatrix() const;
    void DrawColorImported(const ModelRenderer& r, const std::shared_ptr<Engine::Mesh>& mesh, int k, const glm::mat4& m,
                           Engine::CommandBuffer& cmd);
    std::weak_ptr<Data::DataViewModel> data_;
    Logic::Node* node_ = nullptr;
};

} // namespace Quorvel::Models

#pragma once
// The transform prop every layer carries: 2D placement (position, pivot, rotation, scale,
// opacity), a link to another layer, motion blur, border mode or the legacy motion tile, and
// the 3D placement with render settings and material. It binds the Transform2D pass globals and
// offers the point conversions the canvas tools use.
#include "model/params/NData.h"
#include "model/tracking/DataTracking.h"
#include "model/tracking/ITrackingHolder.h"
#include "render/IRenderProperty.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Data {

class PVector2;
class PVector3;
class PFloat;
class PList;
class PEnum;

class DataTransform : public NData, public Renderer::IRenderProperty, public ITrackingHolder {
    QV_SERIAL_CLASS(DataTransform)
    DataTransform();
    explicit DataTransform(Logic::Node* node);

    // A track applied to the layer (a motion tracker's record, copied); none until one is applied,
    // so a layer that never followed a track stores nothing for it.
    std::shared_ptr<DataTracking> TrackingData;
    std::shared_ptr<DataTracking> GetTrackingRecord() const override { return TrackingData; }
    void SetTrackingRecord(std::shared_ptr<DataTracking> record) override { TrackingData = std::move(record); }
    bool Enable3D = false;

    // ---- parameter look-ups (null when absent or of another class) ----
    PVector2* Pos() const;
    PVector2* Scale() const;
    PVector2* Pivot() const;
    PFloat* Rot() const;
    PVector3* Pos3D() const;
    PVector3* Scale3D() const;
    PVector3* Rot3D() const;
    // The transform of the layer's parent, none at the top of the tree.
    DataTransform* Parent() const;
    Logic::Node* Layer() const;

    // ---- 2D matrices ----
    glm::vec2 GetViewportFixRatio(bool considerScale) const;
    glm::mat4 GetTransMat(glm::vec2 ratio, float time, bool considerLink,
                          std::vector<const DataTransform*>* checkRecursive) const;
    glm::mat4 GetWorldTransMat(float time, bool considerLink) const;
    float GetWorldOpacity(float time) const;
    // (start, end, vertical offset) of the legacy media crop.
    glm::vec3 CropRange() const;

    // ---- 3D ----
    glm::mat4 LocalMatrix3D(float time) const;
    // The layer "_3d_more/_link_with" picks, or none.
    Logic::Node* LinkedNode3D() const;

    // ---- Transform2D pass ----
    // The applied track's smoothed warp now; "_do_motion_warp" 0 without one.
    void SetMotionWarpShader(Engine::CommandBuffer& cmd) const;
    // The pass globals on `cmd`; the border or legacy tile globals on the shared command buffer.
    void SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) override;
    std::shared_ptr<Engine::Material> GetMaterial() override;
    Renderer::ERenderCommand GetCommand() override { return Renderer::ERenderCommand::Transform2D; }

    // ---- property rows ----
    // A fresh map of the rows the property panel lists (rebuilt on every call).
    const ParamMap& GetUIParams() const override;
    void OnDataChanged(const std::string& name, EDataChange change);
    static bool IsQuadTransform(const Logic::Node* node);

    // ---- point conversions of the canvas tools (viewport units) ----
    glm::vec2 TransformPoint(glm::vec2 p) const;
    glm::vec2 TransformPoint(glm::vec2 p, float time) const;
    glm::vec2 InverseTransformPoint(glm::vec2 p) const;
    glm::vec2 ToWorld(glm::vec2 p) const;
    glm::vec2 ToWorld(glm::vec2 p, float time) const;
    std::vector<const DataTransform*> GetHierarchy() const;
    glm::vec2 ToLocal(glm::vec2 p) const;
    glm::vec2 TL() const;
    glm::vec2 TR() const;
    glm::vec2 BL() const;
    glm::vec2 BR() const;
    glm::vec2 WTL() const;
    glm::vec2 WTR() const;
    glm::vec2 WBL() const;
    glm::vec2 WBR() const;
    glm::vec2 WPIVOT() const;
    glm::vec2 GetWorldScale() const;
    glm::vec2 SolveScale(glm::vec2 p1, glm::vec2 p2) const;
    glm::vec2 SamplePathSeg(int idx, float t) const;
    glm::vec3 GetLocalPos3D() const;

    // ---- NData overrides ----
    bool AllowDelete() const override { return false; }
    void OnFixRef(Logic::NodeBase* node) override;
    void AssignTo(NData& target) const override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // One global the Transform2D pass binds (on the pass's buffer or on the shared one).
    struct Global {
        enum class Kind { Int, Float, Vector, Matrix, FloatArray } kind = Kind::Int;
        std::string name;
        bool shared = false; // on the render manager's shared command buffer
        int i = 0;
        float f = 0.0f;
        glm::vec4 v{0.0f};
        glm::mat4 m{1.0f};
        std::vector<float> array;
    };
    // What SetShader binds, evaluated now, in binding order.
    std::vector<Global> CollectShaderGlobals() const;
    static void BindGlobal(Engine::CommandBuffer& cmd, const Global& g);

private:
    void Build(Logic::Node* node);
    mutable ParamMap uiParams_;
};

} // namespace Quorvel::Data

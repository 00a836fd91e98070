#pragma once
// The view through which a 2D text layer draws: a scene object ("view_text") carrying the text
// mesh (child "Text") and a camera that never renders by itself. It builds the run-time SDF font
// from the prop's font choice, reports characters the font lacks, brings the text mesh up to date
// every frame and draws it into the layer's target (2D) or the shared 3D scene. The four text-box
// edge handles are read and written in viewport points.
#include "engine/mesh/Mesh.h"
#include "engine/render3d/Camera.h"
#include "engine/scene/Component.h"
#include "engine/textmesh/FontAsset.h"
#include "engine/textmesh/TextMesh.h"
#include "model/nodes/draw/NodeView.h"
#include "props/text/TextPipe.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class NData;
class DataText2;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Text {

class ViewText : public Engine::Component, public Logic::IViewRenderer {
public:
    static constexpr const char* kTemplate = "view_text";
    // The template's text box (world units) and the em of "_font_size" 1.
    static constexpr float kBoxWidth = 16.0f;
    // The text object's local scale while its layer is 3D.
    static constexpr float kScale3D = 0.5f;
    static constexpr float kBoxHeight = 9.0f;
    static constexpr float kFontScale = 4.0f;
    // Makes sure the "view_text" template is registered (idempotent).
    static void RegisterTemplate();
    // The atlas settings for a quality option ("_High" or other) and the shadow switch.
    static Engine::FontAssetSettings AtlasSettings(const std::string& quality, bool shadow);

    Engine::Camera Camera;              // the view's own camera (position, clip planes)
    float CameraOrthoWidth = kBoxWidth; // the camera's orthographic size: the visible width
    Engine::TextMesh* Text = nullptr;   // set by the template

    void SetData(std::shared_ptr<Data::NData> data);
    std::shared_ptr<Data::NData> GetData() const { return data_.lock(); }
    // No font asset. (A view that fell back to the app font after a missing one is released too
    // once its asset is freed, so a layer re-entering its time range rebuilds it.)
    bool IsReleased() const { return !fontAsset_; }
    bool FontMissing() const { return fontMissing_; }
    const std::shared_ptr<Engine::FontAsset>& FontAsset() const { return fontAsset_; }
    const std::shared_ptr<Engine::Material>& Mat() const { return mat_; }

    // Loads the font named by `path` ("English/Roboto", or a user font file name), rebuilds the
    // font asset and refreshes the text. The file it chose is returned (for the log and tests).
    std::string ResetFont(const std::string& path, bool redraw);
    void ResetText(bool redraw);
    void ReleaseAsset();
    // The per-frame update at the layer-local `time`; `pipes` receives the animation's records (or none).
    void UpdateText(float time, std::vector<TextPipe>* pipes = nullptr);

    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(int mode) override;
    void CopyToMesh(Engine::Mesh& m) const;
    // The per-character effect pass over a cleared target: the characters not animating drawn
    // once, each animating one drawn alone, run through the effect kind of "_effect2" (1 blur,
    // 2 glitch, 3 glow, 4 directional blur and glow) at its progress and composited over them.
    // False (nothing drawn) without animation records or a font.
    bool RenderEffects(int effect, const glm::mat4& curMat, Data::NData& dta,
                       const Engine::RenderTargetIdentifier& target);
    size_t ScratchMeshCount() const { return meshBuffer_.size(); }

    // Edge handles in viewport points: the middle of that edge of the box inside its margins.
    glm::vec2 WLeft() const { return HandlePoint(0); }
    glm::vec2 WTop() const { return HandlePoint(1); }
    glm::vec2 WRight() const { return HandlePoint(2); }
    glm::vec2 WBottom() const { return HandlePoint(3); }
    void SetWLeft(glm::vec2 p) { SetHandle(0, p); }
    void SetWTop(glm::vec2 p) { SetHandle(1, p); }
    void SetWRight(glm::vec2 p) { SetHandle(2, p); }
    void SetWBottom(glm::vec2 p) { SetHandle(3, p); }
    // The box's margins as the prop holds them now: an undo changes them before the next draw.
    void ReadMargins();

    // Render-target pixels (origin bottom-left) to the world plane of the view and back, through
    // the camera's orthographic projection (near 0.3, far 1000) at the current render size.
    glm::vec3 RTToWorld(float x, float y) const;
    glm::vec3 WorldToRT(const glm::vec3& p) const;

    ~ViewText() override;

private:
    Logic::Node* Layer() const;
    void ResetMaterial();
    void CheckMissingCharacters();
    // The per-frame update of the current (DataText2) and the first-generation (DataText) prop.
    void UpdateText2(Data::NData& data, float time, std::vector<TextPipe>* pipes);
    void DrawMesh(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::Mesh>& mesh, const glm::mat4& m) const;
    // The 2D picture's camera: the view's own, seen in perspective at the picture's aspect.
    Engine::Camera PictureCamera(int w, int h) const;
    // The model matrix of the text mesh (whose 2D model matrix is `model`) on the 3D layer plane,
    // where and as large as that camera shows it.
    glm::mat4 PictureToLayerPlane(const glm::mat4& model) const;
    // Target, viewport, camera and screen globals of the 2D draw.
    void BeginDraw(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                   const Engine::RenderTargetIdentifier& target, bool clear) const;
    // The effect prop of an asset, made for the layer on first use; `made` tells whether it was new.
    std::shared_ptr<Data::NData>& EffectProp(std::shared_ptr<Data::NData>& slot, const char* path, bool& made);
    void ApplyMargins(const Data::NData& data, float time);
    glm::vec3 EdgePoint(int handle) const;
    glm::vec2 HandlePoint(int handle) const;
    void SetHandle(int handle, glm::vec2 p);
    static void RenderSize(int& w, int& h);

    std::weak_ptr<Data::NData> data_;
    Engine::RenderTargetIdentifier drawSource_; // the source of the current 2D draw
    std::shared_ptr<Engine::Material> mat_;
    std::shared_ptr<Engine::FontAsset> fontAsset_;
    bool fontMissing_ = false;
    std::shared_ptr<Engine::FontFace> customFont_;
    std::vector<std::shared_ptr<Engine::Mesh>> meshBuffer_;
    std::shared_ptr<Data::NData> glow_, glitch_, dirBlur_;
};

} // namespace Quorvel::Text

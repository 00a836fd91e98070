#pragma once
// The view of an extruded 3D text layer (template "view_text_3d"). On every 3D render it maps
// the layer's 3D text prop onto the extruded-text settings, lays the text out, builds one mesh
// per glyph record and, in the colour pass, draws every glyph's parts with the 3D camera's
// 3D-text material. Its 2D render passes the layer's input through.
#include "engine/scene/Component.h"
#include "model/nodes/draw/NodeView.h"
#include "props/text/extrudo/ExtrudoLayoutParameter.h"
#include "props/text/extrudo/ExtrudoMeshParameter.h"
#include "props/text/extrudo/IExtrudoFont.h"
#include "props/text/extrudo/TransForQV.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Mesh;
class Texture2D;
} // namespace Engine
namespace Quorvel::Data {
class NData;
class DataText3D;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::Text3D {

class ViewText3D : public Engine::Component, public Logic::IViewRenderer {
public:
    static constexpr const char* kTemplate = "view_text_3d";
    // Makes sure the "view_text_3d" template is registered (idempotent).
    static void RegisterTemplate();

    ViewText3D();
    ~ViewText3D() override;

    std::shared_ptr<Halvane::Extrudo::ExtrudoLayoutParameter> LayoutParameter;
    std::shared_ptr<Halvane::Extrudo::ExtrudoMeshParameter> MeshParameter;

    // Binds `data` when it is a 3D text prop, else none.
    void SetData(const std::shared_ptr<Data::NData>& data);
    std::shared_ptr<Data::DataText3D> GetData() const { return data_.lock(); }

    // Loads the font named by `path` ("English/Roboto", or a user font file name). The file
    // found is returned ("" when none was found; the previous font then stays).
    std::string ResetFont(const std::string& path, bool redraw);
    const std::shared_ptr<Halvane::Extrudo::IExtrudoFont>& Font() const { return font_; }

    // Lays the text out and rebuilds every glyph mesh; false without a font or when building fails.
    bool Rebuild();
    const std::vector<std::shared_ptr<Engine::Mesh>>& Meshes() const { return meshes_; }
    const std::vector<Halvane::Extrudo::TransForQV>& Records() const { return trans_; }
    // The text the last rebuild used (the counter's when the layer shows one).
    std::u16string CurrentText() const;
    // A counter's text: start and end truncated, value = start + clamp(progress) x (end - start)
    // truncated; with padZero zeros after any sign up to the length of the end's text.
    static std::string CounterText(float start, float end, float progress, bool padZero);

    void Render2D(const Engine::RenderTargetIdentifier& source, const Engine::RenderTargetIdentifier& target) override;
    void Render3D(int mode) override;
    void ReleaseAsset();

private:
    Logic::Node* Layer() const;
    void ClearMeshes();

    std::weak_ptr<Data::DataText3D> data_;
    std::vector<std::shared_ptr<Engine::Mesh>> meshes_;
    std::vector<Halvane::Extrudo::TransForQV> trans_;
    std::shared_ptr<Halvane::Extrudo::IExtrudoFont> font_;
};

} // namespace Quorvel::Text3D

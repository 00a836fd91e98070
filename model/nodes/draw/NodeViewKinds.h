#pragma once
// The view layers: built-in 3D models, imported 3D models, 2D text of both generations and
// extruded 3D text. Their props and views belong to the model, text and shape subsystems; the
// layers instantiate the view templates, bind them and hand them to the view and 3D passes.
#include "model/nodes/draw/NodeView.h"

namespace Quorvel::Text {
class ViewText;
}
namespace Quorvel::Text3D {
class ViewText3D;
}

namespace Quorvel::Logic {

class NodeViewModel : public NodeView {
    QV_SERIAL_CLASS(NodeViewModel)
public:
    NodeViewModel();
    explicit NodeViewModel(const std::string& path);
    // The template of a built-in model: "view_<folder>_<model>" gives "<folder>/<model in lower
    // case>". When a project is loaded, the folder "particle" becomes "particle2" for the
    // butterflies and digital-rain models and "particle1" for the others.
    static std::string TemplatePath(const std::string& assetPath, bool loading);
    bool OnFixRef(std::string* error = nullptr) override;
    void Draw3D(int mode) override;
    void OnConstructed() override;
};

class NodeViewModelCustom : public NodeView {
    QV_SERIAL_CLASS(NodeViewModelCustom)
public:
    NodeViewModelCustom();
    explicit NodeViewModelCustom(const std::string& path);
    // The model file in the current project's models folder: ProjectBaseDir / <the project folder
    // of the stored path> / "Models" / <file name>; "" when the stored path is empty or its parts
    // would lead outside the projects folder.
    std::string ModelPath() const;
    void SetModelPath(const std::string& path) { AssetPath = path; }
    // AssetPath = ProjectBaseDir / projGUID / "Models" / <file name after the last "\" or "/">;
    // returns it ("" and unchanged for an unsafe GUID or file name).
    std::string FixPath(const std::string& projGUID);
    void LoadViewModel(std::function<void()> cb);
    bool OnFixRef(std::string* error = nullptr) override;
    void Draw3D(int mode) override;
    void OnConstructed() override;
};

class NodeViewText : public NodeView {
    QV_SERIAL_CLASS(NodeViewText)
public:
    NodeViewText();
    explicit NodeViewText(const std::string& text);
    bool OnFixRef(std::string* error = nullptr) override;
    virtual void RefreshFont(bool redraw);
    void ResetText(bool redraw);
    // Destroys the view's object (before a preset replaces the text prop).
    void ReleaseFont();
    void Draw3D(int mode) override;
    void OnConstructed() override;

protected:
    virtual const char* ViewTemplate() const { return "view_text"; }
    // The steps the 2D and 3D text layers share, over their prop and view classes.
    template <class View>
    View* ViewAs() const;
    template <class Prop, class View>
    void ConstructText();
    template <class Prop, class View>
    bool FixRefText(std::string* error);
    template <class Prop, class View>
    void RefreshFontOf(bool redraw);
    std::string text_;
};

class NodeViewText2 : public NodeViewText {
    QV_SERIAL_CLASS(NodeViewText2)
public:
    NodeViewText2();
    explicit NodeViewText2(const std::string& text);
    // In range within 0.0001 s of the span; past the end during an export (checkReleaseMemory) the
    // picture target is freed.
    bool TimeInRange(float wtime, bool checkReleaseMemory) override;
    void Draw3D(int mode) override;
    // The layer's text view (none until its object is instantiated).
    Text::ViewText* TextView() const;
    // The "_font" choice's picked font into the view, or the missing-font dialog when none is picked.
    void RefreshFont(bool redraw) override;
    bool OnFixRef(std::string* error = nullptr) override;
    void OnConstructed() override;
};

class NodeViewText3D : public NodeViewText {
    QV_SERIAL_CLASS(NodeViewText3D)
public:
    NodeViewText3D();
    explicit NodeViewText3D(const std::string& text);
    void Draw3D(int mode) override;
    // The layer's 3D text view (none until its object is instantiated).
    Text3D::ViewText3D* TextView3D() const;
    // The "_font" choice's picked font into the view, or the missing-font dialog when none is picked.
    void RefreshFont(bool redraw) override;
    bool OnFixRef(std::string* error = nullptr) override;
    void OnConstructed() override;

protected:
    const char* ViewTemplate() const override { return "view_text_3d"; }
};

// The 3D draw chain of the second-generation text and shape layers: the first 3D geometry prop in
// the 3D pipeline, else the layer's 2D picture on a quad, else the view.
void Draw3DChain(Node& node, IViewRenderer* view, int mode);

} // namespace Quorvel::Logic

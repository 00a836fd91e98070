#pragma once
// The tool of shape layers, shape and inner masks, the path-based props and the props whose mask
// is shown: it picks the editor that serves the prop (or the prop's mask) by its kind and shape
// type, the path editor, the rectangle and ellipse tool, the centre viewer or the painter, and
// shows the bound viewer with it.
#include "ui/tools/UIViewTool.h"

namespace Quorvel::UI {

class UIMiniShape;

class UIShape : public UIViewTool {
public:
    UIMiniShape* MiniShape = nullptr;

    // Makes the own rectangle and ellipse tool (once, by the view region).
    void Build();
    void Activate(const NodePtr& node, const PropPtr& data, UIPropItem* prop) override;
    void Refresh() override;
    void Deactivate() override;
    void DeactivateEditor();

    // The shape type's option text without its tags ("" for a path prop).
    static std::string ShapeType(const Data::NData& target);

private:
    bool isPathProp() const;
    bool activated_ = false;
};

} // namespace Quorvel::UI

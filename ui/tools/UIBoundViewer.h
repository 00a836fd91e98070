#pragma once
// The outlines of the edited layer's parent group (dashed, in the group's label colour) and of
// the project's root (thin, grey), shown while a transform, shape or text tool is on.
#include "ui/kit/Widget.h"
#include "ui/tools/ToolLine.h"

#include <array>
#include <memory>

namespace Quorvel::Data {
class DataTransform;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UIBoundViewer : public Widget {
public:
    void Activate(const std::shared_ptr<Logic::Node>& node);
    void Refresh();
    void Deactivate();
    bool IsOn() const;
    const std::array<ToolLine, 4>& GroupLines() const { return lines_; }
    const std::array<ToolLine, 4>& RootLines() const { return linesRoot_; }

private:
    void createLines();

    std::array<ToolLine, 4> lines_, linesRoot_;
    std::shared_ptr<Logic::Node> node_;
};

// The four edges of a transform's world box, left, top, right, bottom, as straight lines.
void DrawBox(const Data::DataTransform& t, std::array<ToolLine, 4>& lines);

} // namespace Quorvel::UI

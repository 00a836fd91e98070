#include "ui/tools/UIBoundViewer.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

void DrawBox(const Data::DataTransform& t, std::array<ToolLine, 4>& lines) {
    const glm::vec2 bl = t.WBL(), tl = t.WTL(), tr = t.WTR(), br = t.WBR();
    lines[0].Straight(bl, tl);
    lines[1].Straight(tl, tr);
    lines[2].Straight(tr, br);
    lines[3].Straight(br, bl);
}

void UIBoundViewer::createLines() {
    if (_lines[0].Exists()) return;
    const float w = Config::Instance().LINE_WIDTH();
    for (ToolLine& l : _lines)
        l = ToolLine::Create({"range_line", w, UIStyle::Instance().PaletteColor(3), true, 2.0f}, Owner());
    for (ToolLine& l : _lines_root)
        l = ToolLine::Create({"range_line_root", 0.5f * w, {0.5f, 0.5f, 0.5f, 0.5f}}, Owner());
}

void UIBoundViewer::Activate(const std::shared_ptr<Logic::Node>& node) {
    if (!OpenProject::Current().Root || !node) return;
    Owner()->SetActive(true);
    createLines();
    const bool isRoot = node.get() == OpenProject::Current().Root.get();
    const Data::Color c = node->Color;
    for (ToolLine& l : _lines) {
        l.SetColor(glm::vec4(c.r, c.g, c.b, c.a));
        l.SetActive(!isRoot);
    }
    for (ToolLine& l : _lines_root) l.SetActive(true);
    _node = node;
    Refresh();
}

void UIBoundViewer::Refresh() {
    if (!_lines[0].Exists() || !_node) return;
    if (auto t = _node->Transform()) DrawBox(*t, _lines);
    if (const auto& root = OpenProject::Current().Root)
        if (auto t = root->Transform()) DrawBox(*t, _lines_root);
}

void UIBoundViewer::Deactivate() {
    Owner()->SetActive(false);
    for (ToolLine& l : _lines) l.SetActive(false);
    for (ToolLine& l : _lines_root) l.SetActive(false);
}

bool UIBoundViewer::IsOn() const { return Owner()->ActiveSelf(); }

} // namespace Quorvel::UI

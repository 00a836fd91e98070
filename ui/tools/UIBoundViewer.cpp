/*
 * Keeps two sets of four lines, one for the given node's box and one for the root's. Activate
 * creates them on first use, sets colour and visibility, stores the node and lets Refresh place
 * them through DrawBox. Refresh can then be called alone whenever a transform moves.
 */
#include "ui/tools/UIBoundViewer.h"

#include "core/Config.h"
#include "engine/scene/SceneObject.h"
#include "model/OpenProject.h"
#include "model/nodes/DataTransform.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeGroup.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

// Each line starts at the corner where the one before it ended, which closes the box.
void DrawBox(const Data::DataTransform& t, std::array<ToolLine, 4>& lines) {
    const glm::vec2 bl = t.WBL(), tl = t.WTL(), tr = t.WTR(), br = t.WBR();
    lines[0].Straight(bl, tl);
    lines[1].Straight(tl, tr);
    lines[2].Straight(tr, br);
    lines[3].Straight(br, bl);
}

void UIBoundViewer::createLines() {
    // The first line stands for all eight, since they are created together.
    if (lines_[0].Exists()) return;
    const float w = Config::Instance().LINE_WIDTH();
    for (ToolLine& l : lines_)
        l = ToolLine::Create({"range_line", w, UIStyle::Instance().PaletteColor(3), true, 2.0f}, Owner());
    for (ToolLine& l : linesRoot_)
        l = ToolLine::Create({"range_line_root", 0.5f * w, {0.5f, 0.5f, 0.5f, 0.5f}}, Owner());
}

void UIBoundViewer::Activate(const std::shared_ptr<Logic::Node>& node) {
    if (!OpenProject::Current().Root || !node) return;
    Owner()->SetActive(true);
    createLines();
    // For the root itself both boxes would coincide, so only the root's lines are shown.
    const bool isRoot = node.get() == OpenProject::Current().Root.get();
    const Data::Color c = node->Color;
    for (ToolLine& l : lines_) {
        l.SetColor(glm::vec4(c.r, c.g, c.b, c.a));
        l.SetActive(!isRoot);
    }
    for (ToolLine& l : linesRoot_) l.SetActive(true);
    node_ = node;
    Refresh();
}

void UIBoundViewer::Refresh() {
    if (!lines_[0].Exists() || !node_) return;
    if (auto t = node_->Transform()) DrawBox(*t, lines_);
    if (const auto& root = OpenProject::Current().Root)
        if (auto t = root->Transform()) DrawBox(*t, linesRoot_);
}

// The lines can hang under a line container instead of this object, so hiding the owner alone
// would leave them on screen.
void UIBoundViewer::Deactivate() {
    Owner()->SetActive(false);
    for (ToolLine& l : lines_) l.SetActive(false);
    for (ToolLine& l : linesRoot_) l.SetActive(false);
}

bool UIBoundViewer::IsOn() const { return Owner()->ActiveSelf(); }

} // namespace Quorvel::UI

/*
 * Shows the name of the table file held by a colour-grading prop in a centred row, with a button
 * that removes it. Activate writes the name and then forces the row to lay out again over the next
 * two frames. OnClose clears the file, redraws the layer and shows the panels again.
 */
#include "ui/colour/CustomLutEditor.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "model/nodes/Node.h"
#include "props/colour/DataColorGrading.h"
#include "ui/colour/ColourPanelCalls.h"
#include "ui/colour/ColourPanelParts.h"
#include "ui/kit/ShellWidgets.h"

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::RectOf;

namespace {
void Build(Engine::SceneObject& root) {
    ColourPanelParts::PanelRoot(root, CustomLutEditor::kHeight);
    auto* e = root.AddComponent<CustomLutEditor>();
    Engine::SceneObject* row = Child(&root, "LayoutGroup");
    Place(row, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-48, 56});
    e->LayoutGroup = row->AddComponent<Engine::UI::HorizontalLayoutGroup>();
    e->LayoutGroup->spacing = 12;
    // The group only positions its children and leaves their sizes alone, so the name keeps the
    // 520 by 40 set below.
    e->LayoutGroup->childControlWidth = e->LayoutGroup->childForceExpandWidth = false;
    e->LayoutGroup->childControlHeight = e->LayoutGroup->childForceExpandHeight = false;
    Icon(row, "Icon", "SVG/file", 32);
    e->FileName = Caption(row, "FileName", kText);
    RectOf(e->FileName->Owner())->SetSizeDelta({520, 40});
    IconAt(row, "CloseBtn", "SVG/close", {0, 0.5f}, {0, 0}, 28, [e] { e->OnClose(); });
}
} // namespace

void CustomLutEditor::RegisterTemplate() { Engine::Templates::Register(kTemplate, Build); }

void CustomLutEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    UIpropEditor::Activate(prop, std::move(data));
    GetHeight();
    // The cast gives null for missing data or another prop type, and the label then keeps its
    // previous text.
    if (auto* grading = dynamic_cast<Data::DataColorGrading*>(data_.get()); grading && FileName)
        FileName->SetText(grading->CubeFileName);
    // Hidden for a frame and shown again: the row lays out the new name's width.
    ColourPanelCalls::Later(
        this, [this] { LayoutGroup->Owner()->SetActive(false); }, 1);
    // Must stay after the hiding call and run later than it: where Later runs its action at once,
    // the two still end with the row visible.
    ColourPanelCalls::Later(
        this, [this] { LayoutGroup->Owner()->SetActive(true); }, 2);
}

void CustomLutEditor::OnClose() {
    auto* grading = dynamic_cast<Data::DataColorGrading*>(data_.get());
    if (!grading) return;
    // Without the file the prop bakes its table from its parameters again.
    grading->CubeFile.clear();
    // The file is cleared before this draw, so the picture no longer depends on it. A prop without
    // a layer skips the draw, but the panels are still shown again.
    if (auto* node = grading->Layer()) node->Draw(-1, true);
    ColourPanelCalls::ResetUI();
}

} // namespace Quorvel::UI

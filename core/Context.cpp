/*
 * Answers questions about the current screen from one atomic state value, and resets or copies the
 * selection and clipboards. The screen tests compare the enum's numbers, so renumbering EUIState
 * changes their results.
 */
#include "core/Context.h"

#include "core/AppServices.h"
#include "engine/log/Log.h"

namespace Quorvel {

const char* ToString(EUIState state) {
    switch (state) {
    case EUIState::Prop: return "Prop";
    case EUIState::Curve: return "Curve";
    case EUIState::Band: return "Band";
    case EUIState::Wiggle: return "Wiggle";
    case EUIState::Export: return "Export";
    case EUIState::Home: return "Home";
    case EUIState::MINI: return "MINI";
    case EUIState::TP: return "TP";
    case EUIState::Expression: return "Expression";
    }
    // Reached only by a value cast from outside the enumerators.
    return "Prop";
}

bool Context::IsProject() const {
    const int s = static_cast<int>(UIState());
    return (s >= 0 && s <= 3) || s == 8;
}

bool Context::IsParamEditor() const {
    const int s = static_cast<int>(UIState());
    return (s >= 1 && s <= 3) || s == 8;
}

bool Context::DoShortcut() const {
    const int s = static_cast<int>(UIState());
    return s >= 0 && s <= 3;
}

// Until the panel installs its callback the answer is false; the first test avoids calling an
// empty std::function.
bool Context::IsBatchExporting() const { return BatchExportShown && BatchExportShown(); }

bool Context::IsBackingHome() const {
    // Going home destroys the output group (and its tree) before the editor closes.
    return AppServices::Get().OutputGone();
}

std::shared_ptr<Logic::Node> Context::SubNode() const {
    // Both conditions are needed: an open time editor with nothing selected still yields Node,
    // which may itself be null.
    if (TimeEditorOpened && SelectedTimeEditorNode) return SelectedTimeEditorNode;
    return Node;
}

// Node, Prop, Param and the screen state are kept.
void Context::Reset() {
    TimeEditorOpened = false;
    ForceHighResolution = false;
    SelectedTimeEditorNode.reset();
    ClippedProp.reset();
    ClippedNode.reset();
    ClippedPath.reset();
    ClippedCurveCur.reset();
    ClippedCurveNext.reset();
}

std::shared_ptr<Context> Context::Clone() const {
    // Built field by field because the atomic member makes Context non-copyable. The pointers are
    // shared, not deep-copied, and a field not assigned here starts at its default in the clone.
    auto c = std::make_shared<Context>();
    c->Node = Node;
    c->AddForGroup = AddForGroup;
    c->Prop = Prop;
    c->Param = Param;
    c->SetUIState(UIState());
    c->TimeEditorOpened = TimeEditorOpened;
    c->SelectedTimeEditorNode = SelectedTimeEditorNode;
    c->ForceHighResolution = ForceHighResolution;
    c->ClippedProp = ClippedProp;
    c->ClippedNode = ClippedNode;
    c->ClippedPath = ClippedPath;
    return c;
}

} // namespace Quorvel

/*
 * Runs the link toggle of a vector: Activate binds the vector and a click flips its flag.
 */
#include "ui/props/PSync.h"

#include "ui/curves/UICurveEditorSimple.h"
#include "ui/curves/UIParamEditor.h"

#include "engine/log/Log.h"
#include "model/params/GroupParam.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PressDrag.h"
#include "engine/scene/SceneObject.h"

namespace Quorvel::UI {

void PSync::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void PSync::Activate(std::shared_ptr<Data::GroupParam> param) {
    param_ = std::move(param);
    RefreshIcon();
}

void PSync::RefreshIcon() {
    if (!Icon || !param_) return;
    Icon->SetIcon(param_->Sync ? "SVG/link" : "SVG/link_break");
    Icon->color = UIStyle::Instance().Front(0);
}

void PSync::OnClick() {
    if (!param_) return;
    // The flag changes first because what follows depends on it: the vector's own callback when it
    // has one, then the icon, then the menu of the simple curve editor if that editor exists.
    param_->Sync = !param_->Sync;
    if (param_->OnSyncCB) param_->OnSyncCB();
    RefreshIcon();
    if (UIParamEditor* editor = UIParamEditor::Instance(); editor && editor->_CurveEditorSimple)
        editor->_CurveEditorSimple->RefreshParamMenu();
}

} // namespace Quorvel::UI

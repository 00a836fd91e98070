/*
 * Runs the swap button: Activate binds it to a resolution and a callback, and a click swaps first,
 * so the callback reads the new values. Without a resolution, a click does nothing.
 */
#include "ui/props/PSwap.h"

#include "model/params/ConstParams.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PressDrag.h"
#include "engine/scene/SceneObject.h"

namespace Quorvel::UI {

void PSwap::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void PSwap::Activate(std::shared_ptr<Data::PResConst> res, std::function<void()> clickCB) {
    res_ = std::move(res);
    clickCB_ = std::move(clickCB);
    if (Icon) Icon->color = UIStyle::Instance().Front(0);
}

void PSwap::OnClick() {
    if (!res_) return;
    res_->Swap();
    if (clickCB_) clickCB_();
}

} // namespace Quorvel::UI

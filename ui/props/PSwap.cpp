#include "ui/props/PSwap.h"

#include "model/params/ConstParams.h"
#include "ui/shell/UIStyle.h"

namespace Quorvel::UI {

void PSwap::Activate(std::shared_ptr<Data::PResConst> res, std::function<void()> clickCB) {
    _res = std::move(res);
    _clickCB = std::move(clickCB);
    if (Icon) Icon->color = UIStyle::Instance().Front(0);
}

void PSwap::OnClick() {
    if (!_res) return;
    _res->Swap();
    if (_clickCB) _clickCB();
}

} // namespace Quorvel::UI

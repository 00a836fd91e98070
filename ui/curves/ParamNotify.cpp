#include "ui/curves/ParamNotify.h"

#include "model/params/BaseParam.h"

namespace Quorvel::UI {

void NotifyKeyChanged(Data::BaseParam& param) {
    const auto callbacks = param.OnValueChanged; // a listener may replace the registrations
    for (const auto& cb : callbacks)
        if (cb) (*cb)(param.Name, Data::EDataChange::KeyFrame);
}

} // namespace Quorvel::UI

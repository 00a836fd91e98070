#pragma once
// The link toggle between the fields of a vector: shows and flips the vector's Sync flag (a
// direct change of the model, not an undoable edit).
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "ui/kit/Widget.h"

#include <memory>

namespace Quorvel::Data {
class GroupParam;
}

namespace Quorvel::UI {

class PSync : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    Engine::UI::Image* Icon = nullptr;

    void Activate(std::shared_ptr<Data::GroupParam> param);
    void RefreshIcon();
    void OnClick();
    void OnPointerClick(Engine::UI::PointerEventData&) { OnClick(); }

    const std::shared_ptr<Data::GroupParam>& Param() const { return param_; }

private:
    std::shared_ptr<Data::GroupParam> param_;
};

} // namespace Quorvel::UI

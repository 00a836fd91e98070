#pragma once
// The one colour picker of the editor, opened by a colour row's swatch (wheel) or its eyedropper
// button. One opening, from Activate to Deactivate, is one undoable edit of the colour; while it
// shows, the colour renders as picked instead of from its keys.
#include "engine/scene/Handle.h"
#include "ui/kit/Widget.h"
#include "ui/props/ParamEdit.h"

#include <memory>

namespace Engine::UI {
class Image;
}
namespace Quorvel::Data {
class PColor;
}

namespace Quorvel::UI {

class UIColorTexPicker;
class UIColorWheel;
class UIParamColor;

class UIColorPicker : public Widget {
public:
    enum class EMode { ColorWheel = 0, TexturePicker = 1 };

    UIColorWheel* ColorWheel = nullptr;
    UIColorTexPicker* TexPicker = nullptr;
    Engine::UI::Image* PickerIcon = nullptr;
    Engine::SceneObject* CloseArea = nullptr;

    // The picker, made hidden on first use over the editor (or over `near`'s canvas).
    static UIColorPicker* Instance(Engine::SceneObject* near = nullptr);
    static UIColorPicker* Existing();
    static bool IsShown();

    void Activate(EMode mode, const std::shared_ptr<Data::PColor>& color, UIParamColor* uiParam);
    void OnClickPicker();
    void Deactivate();
    EMode Mode() const { return curMode_; }
    const std::shared_ptr<Data::PColor>& Color() const { return color_; }
    // The edit of the colour, open while the picker shows: one undo step per opening.
    ParamEdit& Edit() { return edit_; }

    void OnDestroy() override;

private:
    void openMode();
    // The property panel's rows show the colour as it is picked.
    static void refreshPanel();

    std::shared_ptr<Data::PColor> color_;
    Engine::Handle<UIParamColor> uiParam_;
    EMode curMode_ = EMode::ColorWheel;
    ParamEdit edit_{{true, false, [] { refreshPanel(); }}};
};

} // namespace Quorvel::UI

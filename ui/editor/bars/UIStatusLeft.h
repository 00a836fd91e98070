#pragma once
// The bar that heads the left pane of the landscape layout, above the property panel: it names
// the panel shown below it (the inspector with the layer's name, the parameter being edited,
// the sequencer or the export screen) and carries back, undo and redo, which call the top bar's.
#include "ui/kit/Widget.h"

#include <string>

namespace Engine::UI {
class Button;
class Image;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIStatus;

class UIStatusLeft : public Widget {
public:
    Engine::UI::Button* RedoIcon = nullptr;
    Engine::UI::Button* UndoIcon = nullptr;
    Engine::UI::Label* Label = nullptr;
    Engine::UI::Button* BackIcon = nullptr;
    Engine::UI::Image* Bkg = nullptr;

    // The bar's controls built into the left pane's region `region` (once; later calls return
    // the same bar), its buttons calling `top`.
    static UIStatusLeft* Attach(Engine::SceneObject* region, UIStatus* top);

    void ActivateProp(const std::string& name);
    void ActivateParam(const std::string& title);
    void ActivateToolBox();
    void ActivateExport();

    void OnBack();
    void Undo();
    void Redo();

    // White icons, dimmed to 0.8 while their stack is empty.
    void RefreshRedoUndoIcon();
    void Update() override;

private:
    void show(const std::string& label, bool back, const glm::vec4& bkg, bool undoRedo);

    UIStatus* top_ = nullptr;
};

} // namespace Quorvel::UI

#pragma once
// The row of a preset page (built by a prop row: one leaf per preset file, its ExtraParam the
// prop kind's preset folder, and a last "_SavePreset"): the name, editable to rename the file,
// a load button and a delete button; "_SavePreset" shows a save button alone.
#include "ui/explorer/UIExplorerItem.h"

namespace Engine::UI {
class Button;
class Graphic;
class InputField;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIExplorerItemPreset : public UIExplorerItem {
public:
    Engine::UI::InputField* Name = nullptr;
    Engine::UI::Button* Delete = nullptr;
    Engine::UI::Button* Save = nullptr;
    Engine::UI::Button* Load = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;

    void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) override;
    void OnLoad();
    void OnDelete();
    // The name field's end of editing: the preset file takes the new name.
    void OnRename(const std::string& name);
};

} // namespace Quorvel::UI

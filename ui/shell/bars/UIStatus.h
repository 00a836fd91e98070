#pragma once
// The strip at the top of the view region: what is being edited (the selected layer with its
// path, or the project line for the root), undo and redo, and the layer's action icons.
#include "engine/scene/Component.h"
#include "model/nodes/Node.h"

#include <memory>
#include <string>

namespace Engine::UI {
class Image;
class Label;
class Button;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIStatus : public Engine::Behaviour {
public:
    enum class EType { Node = 0, Param = 1, Export = 2, ToolBox = 3 };

    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Label* Name = nullptr;
    Engine::UI::Label* PathInfo = nullptr;
    Engine::SceneObject* IconGroup = nullptr;
    Engine::UI::Button* HideIcon = nullptr;
    Engine::UI::Button* UndoIcon = nullptr;
    Engine::UI::Button* RedoIcon = nullptr;

    static UIStatus* Create(Engine::SceneObject* parent);

    // Node mode shows `node` (the root gives the project line); Param mode shows `path` and
    // `title`; Export and ToolBox show their names.
    void Activate(EType type, const std::shared_ptr<Logic::Node>& node, const std::string& path = "",
                  const std::string& title = "");
    EType Type() const { return _type; }
    const std::shared_ptr<Logic::Node>& ShownNode() const { return node_; }

    // The back button: closes the parameter editor, then the export screen, when shown.
    void OnBack();
    void Undo();
    void Redo();
    void OnDeleteNode();
    void OnDuplicateNode();
    void OnHideNode();
    void RefreshRedoUndoIcon();
    // The project line: resolution, frame rate, duration and layer count.
    static std::string ProjectLine();

    void Update() override;

private:
    static std::string pathOf(const Logic::Node& node);

    EType _type = EType::Node;
    std::shared_ptr<Logic::Node> node_;
    double lastUpdatedTime_ = -1.0;
};

} // namespace Quorvel::UI

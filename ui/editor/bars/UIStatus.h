#pragma once
// The strip at the top of the view region: what is being edited (the selected layer with its
// path, or the project line for the root), undo and redo, and the layer's action icons: hide,
// solo, rename, the layer menu and the tool menu.
#include "engine/scene/Component.h"
#include "model/nodes/Node.h"
#include "ui/kit/UIPopMenuItemData.h"

#include <cstdint>
#include <functional>
#include <vector>

#include <memory>
#include <string>

namespace Engine::UI {
class Image;
class Label;
class Button;
class InputField;
} // namespace Engine::UI

namespace Quorvel::Native {
class QVAsset;
}

namespace Quorvel::UI {

class UIStatus : public Engine::Behaviour {
public:
    enum class EType { Node = 0, Param = 1, Export = 2, ToolBox = 3 };

    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Label* Name = nullptr;
    Engine::UI::Label* PathInfo = nullptr;
    Engine::SceneObject* IconGroup = nullptr;
    Engine::UI::Button* HideIcon = nullptr;
    Engine::UI::Button* SoloIcon = nullptr;
    // The highlight behind the solo icon, shown while solo mode is on.
    Engine::SceneObject* SoloOnIcon = nullptr;
    Engine::UI::Button* ReNameIcon = nullptr;
    Engine::UI::InputField* NameInputField = nullptr;
    Engine::UI::Button* ToolIcon = nullptr;
    Engine::UI::Button* LayerManagerIcon = nullptr;
    // The layer menu's icon for the root (which has no other layer icons).
    Engine::UI::Button* LayerManagerIconRoot = nullptr;
    Engine::UI::Button* UndoIcon = nullptr;
    Engine::UI::Button* RedoIcon = nullptr;
    // The way back in portrait, where this is the only bar: shown in the parameter, export and
    // sequencer modes (landscape has the left pane's bar for them).
    Engine::UI::Button* OnBackExtend = nullptr;

    static UIStatus* Create(Engine::SceneObject* parent);

    // Node mode shows `node` (the root gives the project line) and ends solo mode when
    // `endSolo`; Param mode shows `path` and `title`; Export and ToolBox show their names.
    void Activate(EType type, const std::shared_ptr<Logic::Node>& node, const std::string& path = "",
                  const std::string& title = "", bool endSolo = false);
    EType Type() const { return type_; }
    // The landscape layout's left bar (built into its region on first use), or null.
    class UIStatusLeft* LeftBar();
    const std::shared_ptr<Logic::Node>& ShownNode() const { return node_; }

    // The back button: closes the parameter editor, then the export screen, when shown.
    void OnBack();
    void Undo();
    void Redo();
    void OnDeleteNode();
    void OnDuplicateNode();
    void OnHideNode();
    void OnSoloNode();
    bool SoloOn() const;
    // Renaming: the name field over the name, then the typed text (any text) as the new name.
    void OnReName();
    void OnReNamed(const std::string& v);
    void OnToolMenu();
    void OnOpenLayerManager();
    void OnShowMediaInfo();
    // The menu opened last by the tool or layer icon (null once closed).
    class UIPopMenu* OpenedMenu() const;

    // The entries of the tool menu and the layer menu for `node`.
    UIPopMenuList ToolMenuEntries(const std::shared_ptr<Logic::Node>& node);
    UIPopMenuList LayerMenuEntries();
    // The media information text: the asset's description, then the file size in whole MiB.
    static std::string MediaInfoText(const std::string& description, std::uintmax_t bytes);
    // Snapshots of the shown layer (the root for a layer in the 3D pass) at full size: a PNG in
    // the project's "Output" folder, shown in the file browser, or a new image layer from a PNG
    // in its media folder. The written path, or "" after the save-failed dialog.
    std::string CaptureAndSave();
    std::string CaptureAsNode();
    // `name` fit to be one file-name part: no separators, no reserved characters, no dot names.
    static std::string SafeNameSegment(const std::string& name);
    // The file asset of a video, image or audio layer, else null.
    static const Native::QVAsset* MediaAsset(const Logic::Node& node);
    void RefreshRedoUndoIcon();
    // The project line: resolution, frame rate, duration and layer count.
    static std::string ProjectLine();

    void Update() override;

private:
    static std::string pathOf(const Logic::Node& node);
    void refreshHideIcon();
    void openMenu(Engine::UI::Button* anchor, UIPopMenuList entries);
    void showBack(bool on);
    void setTimeInterp(int mode);
    void openOpticalFlow();
    std::shared_ptr<Logic::Node> captureImage(std::vector<std::uint8_t>& rgba, int& w, int& h);
    std::shared_ptr<Logic::Node> captureToFile(const std::string& subFolder,
                                               const std::function<std::string(const Logic::Node&)>& fileName,
                                               std::string& path);

    EType type_ = EType::Node;
    std::shared_ptr<Logic::Node> node_;
    double lastUpdatedTime_ = -1.0;
    class UIPopMenu* menu_ = nullptr;
};

} // namespace Quorvel::UI

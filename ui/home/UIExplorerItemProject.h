#pragma once
// One tile of the project library: the thumbnail, the editable name, date and size (list tiles),
// the MINI badge and the menu of project actions. Tapping it opens the project; in edit mode a
// tap selects it instead.
#include "project/ProjectLibrary.h"
#include "ui/explorer/UIExplorerItem.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Button;
class Graphic;
class Image;
class InputField;
class Label;
class RawImage;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIExplorerItemProject : public UIExplorerItem {
public:
    ExplorerData::EGroupLayout Layout = ExplorerData::EGroupLayout::Grid;
    Engine::UI::RawImage* Preview = nullptr;
    // Said over the picture's place when the folder's picture file could not be shown.
    Engine::UI::Label* PreviewNote = nullptr;
    Engine::UI::InputField* NameField = nullptr;
    // The field's face, shown only while the name is typed.
    Engine::UI::Image* NameFieldBkg = nullptr;
    Engine::UI::Label* LastModifedTime = nullptr;
    Engine::UI::Label* ProjectSize = nullptr;
    Engine::UI::Image* Cover = nullptr;
    Engine::SceneObject* EditSlot = nullptr;
    Engine::SceneObject* Check = nullptr;
    Engine::UI::Image* Frame = nullptr;
    Engine::UI::Button* MoreIcon = nullptr;
    Engine::SceneObject* MINI = nullptr;
    Engine::UI::Image* Bkg = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;

    // Menu entries of screens built elsewhere, shown once those fill them: the share panel
    // ("_upload_share", while project sharing is offered) and the template player
    // ("_OpenInTemplateMode").
    using ProjectAction = std::function<void(const Project::ProjetFileInfo&)>;
    static ProjectAction& ShareOpener();
    static ProjectAction& TemplatePlayerOpener();

    void Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) override;
    void Select(bool flag) override;
    void OnRelease() override;
    void OnClick() override {} // the selection opens or marks the tile

    bool EditMode() const { return editMode_; }
    void SetEditMode(bool on);
    void OnOpen();
    void OnClickMore();
    // The name field's end of edit: renames the project file.
    void OnRename(const std::string& name);
    void StartRename();
    bool Delete();
    void SetTag(const std::string& tag);
    std::string MyTag() const;
    const Project::ProjetFileInfo& Info() const { return pfi_; }

    void OnDestroy() override;

private:
    void showMore(bool on);
    void showNameField(bool editing);
    bool hasMenu() const;

    Project::ProjetFileInfo pfi_;
    std::shared_ptr<Engine::Texture2D> thumbTex_;
    bool editMode_ = false;
};

} // namespace Quorvel::UI

#pragma once
// The project library of the home screen: a browser with a page of all projects and one page
// per user tag, sorted by the stored order, shown as list rows or grid tiles; a tool row
// (layout, sort key, sort direction, manage) and, in edit mode, a row that tags or deletes the
// selected projects together.
#include "ui/kit/GroupContainer.h"
#include "ui/explorer/ExplorerData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class Graphic;
class Image;
class InputField;
class Label;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIExplorer;
class UIExplorerItemProject;

class UIProjectManager : public GroupContainer {
public:
    using Handler = std::function<void(const std::string& path)>;

    static UIProjectManager* Instance();
    // Builds the panel (hidden) under `parent`, stretched over it.
    static UIProjectManager* Create(Engine::SceneObject* parent);

    Engine::SceneObject* ProjectContainer = nullptr;
    Engine::SceneObject* TopTool = nullptr;
    Engine::SceneObject* TopMenu = nullptr;
    Engine::UI::Label* EditLabel = nullptr;
    Engine::UI::Image* TagIcon = nullptr;
    Engine::UI::Label* TagLabel = nullptr;
    Engine::UI::Image* DelIcon = nullptr;
    Engine::UI::Label* DelLabel = nullptr;
    Engine::UI::Image* LayoutIcon = nullptr;
    Engine::UI::Image* SortMethodIcon = nullptr;
    Engine::UI::Label* SortTypeLabel = nullptr;
    Engine::UI::InputField* TagInputField = nullptr;
    // Says what to do while the library holds no project.
    Engine::UI::Label* EmptyHint = nullptr;
    std::vector<Engine::UI::Graphic*> Fronts;
    bool EditMode = false;

    void Activate(Handler onLoad);
    void Deactivate();
    bool IsShown() const;
    void RefreshItems(bool reset);
    void RefreshItems(Handler handler, bool reset);
    // The browser tree of the projects folder under the current filters and order.
    static std::shared_ptr<ExplorerData> BuildTree();
    void RefreshIcons();
    void RefreshEditMode();
    UIExplorer* Explorer() const { return explorer_; }
    void DestroyExplorer();
    std::vector<UIExplorerItemProject*> Tiles() const;
    std::vector<UIExplorerItemProject*> SelectedTiles() const;

    void OnClickEditMode();
    void OnClickLayout();
    void OnClickSortType();
    void OnClickSortMethod();
    void OnDelete();
    void OnEditTag();
    void OnTagEdited(const std::string& v);
    void CancelTagEdit();

    void LateUpdate() override;
    void OnDestroy() override;

private:
    UIExplorer* explorer_ = nullptr;
    Handler handler_;
    bool tagEditing_ = false;
};

} // namespace Quorvel::UI

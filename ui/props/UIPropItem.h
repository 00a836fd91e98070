#pragma once
// One row of the prop list: a header band (icon, name, toggles, menu button) and, while
// expanded, the prop's parameter rows, its embedded editor and its warning rows; or one of the
// two button rows at the end of the list (add a prop; export, for the root). Parameter rows are
// built the first time the row expands. Long press and drag reorders the prop in its layer.
// The row menu and header actions are in UIPropItemMenu.cpp, the presets in UIPropItemPresets.cpp.
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "ui/kit/GroupContainer.h"
#include "ui/kit/UIFrame.h"
#include "ui/kit/UIIcon.h"
#include "ui/props/UIWarningBox.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Logic {
class Node;
}
namespace Quorvel::Data {
class NData;
class BaseParam;
class DataTracking;
} // namespace Quorvel::Data

namespace Quorvel::UI {

class UIExplorer;
class UIParamItem;
class UIParamItemListAdd;
class UIPropItemInstance;
class UIpropEditor;

class UIPropItem : public GroupContainer {
public:
    enum class EType { Prop = 0, AddBtn = 1, ExportBtn = 2 };
    using NodePtr = std::shared_ptr<Logic::Node>;
    using PropPtr = std::shared_ptr<Data::NData>;
    using ParamPtr = std::shared_ptr<Data::BaseParam>;

    Engine::UI::Image* Bkg = nullptr;
    PropPtr Data;
    NodePtr Node;
    UIFrame* Frame = nullptr;
    Engine::SceneObject* AddBtn = nullptr;
    Engine::SceneObject* ExportBtn = nullptr;
    Engine::UI::Label* Text = nullptr;
    std::vector<UIParamItem*> uiParams_;
    Engine::UI::Image* InReorder = nullptr;
    Engine::UI::Image* Header = nullptr;
    Engine::UI::Image* HideIcon = nullptr;
    Engine::UI::Image* ManualIcon = nullptr;
    Engine::UI::Image* HideClose = nullptr;
    Engine::UI::Image* MenuContainer = nullptr;
    UIIcon* MenuIcon = nullptr;
    UIIcon* MaskIcon = nullptr;
    UIIcon* ThreeDIcon = nullptr;
    UIIcon* TrackingIcon = nullptr;
    Engine::UI::Image* Icon = nullptr;
    Engine::UI::Image* AddBkg = nullptr;
    Engine::UI::Image* AddIcon = nullptr;
    Engine::UI::Image* ExportBkg = nullptr;
    Engine::UI::Image* ExportIcon = nullptr;
    Engine::UI::Label* ExportText = nullptr;
    std::vector<Engine::UI::Image*> Fronts;
    Engine::UI::Button* AddButton = nullptr;
    UIParamItemListAdd* listAdd_ = nullptr;
    std::unique_ptr<UIPropItemInstance> Instance;
    UIpropEditor* editor_ = nullptr;
    bool Built = false;
    std::map<std::string, std::string> recentlyMap_;
    UIExplorer* umenu_ = nullptr;

    UIPropItem();
    ~UIPropItem() override;

    bool Expanded() const;
    void SetExpanded(bool flag);
    Data::DataTracking* TrackingData() const;
    EType Type() const { return type_; }

    void Activate(NodePtr node, PropPtr data, EType type);
    void OnExpand(bool flag);
    void Select(bool flag) override;
    void OnPointerClick(Engine::UI::PointerEventData& e) override;
    void OnLongPress() override;
    void ShowReorder(bool flag) override;
    void ReBuild();
    // The prop whose rows show: its mask while the mask is shown, else the prop.
    PropPtr ShownData() const;
    // Whether the built rows still match what the prop shows (the same parameters, visibility,
    // nesting and warnings, and no embedded editor), so that a refresh of their values shows it.
    bool RowsFit() const;
    // After an edit that kept the rows' shape: the header, its icons and every built row show
    // the current values; nothing is built again.
    void RefreshInPlace();
    void BuildData(const PropPtr& data);
    void BuildEditor(const PropPtr& data);

    static UIParamItem* CreateParam(GroupContainer* owner, const ParamPtr& param, Engine::SceneObject* group,
                                    bool forcesync);
    static UIParamItem* CreateExportPathParam(GroupContainer* owner, const ParamPtr& param, Engine::SceneObject* group,
                                              bool forcesync);
    static UIpropEditor* CreateEditor(const PropPtr& data, UIPropItem* propItem, Engine::SceneObject* parent);
    UIParamItem* FindParam(const ParamPtr& param) const;

    float GetShrinkSize() const;
    float GetExpandSize() const;
    void Refresh();
    void RefreshText();
    void RefreshEditor();
    void UpdateIndicatorPos(float p);
    void OnScrolled();
    void RefreshInstance();
    void RefreshHideIcon();
    void RefreshMaskIcon();
    void Refresh3DIcon();
    void RefreshTrackingIcon();
    void DoEnter();
    void DoExit();
    bool DestroyMenu();

    // Header actions and the row menu.
    void OnClickHide();
    void OnClick3D();
    void OnClickTrackingIcon();
    void OnClickMask();
    void OnClickManual();
    void OnClickMenu();
    void OnAddProp();
    void OnExportVideo();
    void OnClickMenuOption(const std::string& path);
    void OnCreateProp(const std::string& name);
    void _RebuildMaskProp();
    // The texts of the row menu's entries, in order ("name|tag").
    std::vector<std::string> MenuEntries() const;

    // Presets of the row's prop kind.
    std::vector<std::string> GetAllPresets() const;
    bool SavePreset();
    bool LoadPreset(const std::string& fileName);
    void RefreshPresetPage();

    // The parameter-row container (the layout group's object).
    Engine::SceneObject* ParamGroup() const;

    void OnRelease() override;
    void OnDisable() override;

private:
    // A row the prop's rows are built from: a parameter, or (no parameter) a warning.
    struct PlannedRow {
        ParamPtr param;
        std::string warning;
        UIWarningBox::Type type;
    };
    std::vector<PlannedRow> planRows(const PropPtr& data) const;
    static size_t shapeOf(const PropPtr& data, const std::vector<PlannedRow>& plan);
    void refreshHeader();
    size_t shape_ = 0;

    // The row's height for its state (header alone, or with its rows or menu).
    void fitHeight();

    void rebindInstance();
    EType type_ = EType::Prop;
};

} // namespace Quorvel::UI

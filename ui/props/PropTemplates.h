#pragma once
// The object templates of the property panel (panel, prop row, parameter rows, value controls,
// warning row), registered by path, and the row heights of the editor layout they are sized by.
namespace Quorvel::UI {

struct PropTemplates {
    static constexpr const char* Container = "Prefab/UI/Prop/PropContainer";
    static constexpr const char* PropItem = "Prop/PropItem"; // under "Prefab/UI/" (list item)
    static constexpr const char* ParamList = "Prefab/UI/Prop/Param/NParamList";
    static constexpr const char* ParamConst = "Prefab/UI/Prop/Param/NParamConst";
    static constexpr const char* ParamAnim = "Prefab/UI/Prop/Param/NParamAnim";
    static constexpr const char* ParamShapePath = "Prefab/UI/Prop/Param/NParamShapePath";
    static constexpr const char* ParamPath = "Prefab/UI/Prop/Param/NParamPath";
    static constexpr const char* ParamListAdd = "Prefab/UI/Prop/Param/NParamListAdd";
    static constexpr const char* ParamBottom = "Prefab/UI/Prop/Param/NParamBottom";
    static constexpr const char* Float = "Prefab/UI/Prop/Param/PFloat";
    static constexpr const char* Cycle = "Prefab/UI/Prop/Param/PCycle";
    static constexpr const char* Color = "Prefab/UI/Prop/Param/PColor";
    static constexpr const char* Text = "Prefab/UI/Prop/Param/PText";
    static constexpr const char* Enum = "Prefab/UI/Prop/Param/PEnum";
    static constexpr const char* Bool = "Prefab/UI/Prop/Param/PBool";
    static constexpr const char* Sync = "Prefab/UI/Prop/Param/PSync";
    static constexpr const char* Swap = "Prefab/UI/Prop/Param/PSwap";
    static constexpr const char* Range = "Prefab/UI/Prop/Param/PRange";
    static constexpr const char* WarningBox = "Prefab/UI/WarningBox";

    static void Register();

    // The layout's PramItemHeight and PropHeaderHeight (PanelFrame::Metrics: the defaults before a layout exists).
    static float ParamHeight();
    static float HeaderHeight();
};

} // namespace Quorvel::UI

#pragma once
// An animatable choice among options (or a pick of a layer); Value is the option index,
// clamped to the range; keys hold.
#include "model/params/AnimParam.h"
#include "model/params/ParamServices.h"

#include <optional>
#include <string>
#include <vector>

namespace Quorvel::Data {

class PEnum : public AnimParam {
    QV_SERIAL_CLASS(PEnum)
    enum class EPickFilter : int { All = 0, Video = 1, Image = 2, ThreeD = 4, Temp2 = 8 };
    // Filters combine: Video | Image picks either.
    friend constexpr EPickFilter operator|(EPickFilter a, EPickFilter b) {
        return static_cast<EPickFilter>(static_cast<int>(a) | static_cast<int>(b));
    }

    PEnum() = default;
    // Option list: Max = number of options - 1.
    PEnum(std::string name, int index, std::optional<std::vector<std::string>> enums, GroupParam* group, NData* prop,
          bool nested = false);
    // Pickers and path handle kinds: Max 99.
    PEnum(std::string name, int index, GroupParam* group, NData* prop);
    // Options from a browser tree resource: Max 99 until the tree is loaded.
    PEnum(std::string name, int index, std::string extraAsset, GroupParam* group, NData* prop);

    std::shared_ptr<NData> DummyEditorData; // not stored
    bool IsTexturePicker = false;
    bool IsPathPicker = false;
    std::optional<std::vector<std::string>> Enums;
    std::string PickedID;
    EPickFilter PickFilter = EPickFilter::All;
    bool OptionLoaded = false;                     // the option tree (not stored)
    std::optional<std::vector<OptionLeaf>> Option; // its leaves once loaded (not stored)
    std::string PickedFont;

    // Texture picker: the picture of the own layer (0), of a child counted from the top, or of
    // a sibling below; null for other choices.
    std::shared_ptr<Engine::RenderTexture> GetPickedTexture();
    // Path picker: the UID of candidate `index` (1-based; 0 or out of range: none).
    void SetPickedID(int index);
    Logic::NodeBase* GetPickedNode() const;

    std::string GetEnumStr();
    std::string ToUIString();
    void LoadExtra(std::function<void()> callback);
    // Reads the option tree again (a font imported since it was read is one more option); a
    // font choice's value follows its `PickedFont` to that font's place in the new tree.
    void ReloadExtra();
    // A font choice: `PickedFont` from the option tree's leaf at the evaluated index ("_English"
    // with "Roboto" gives "English/Roboto"; a user's font file its file name). False when there is
    // no leaf there or it is the import entry (`PickedFont` is then cleared and the font stays);
    // true when the font is to be rebuilt, also when the tree is not loaded (logged). At the index
    // `PickedFont` was taken at, `PickedFont` stays as it is.
    bool PickFontOfValue();

    void OnFixRef(NData* prop) override;
    void SetShader(Engine::CommandBuffer* cmd, Engine::RenderTexture* source) override;
    ShaderBinding GetShaderBinding() const override;
    std::shared_ptr<BaseParam> CreateInstanceForClone() const override;
    void AssignTo(BaseParam& ret) const override;
    // "_force_type" adds `cb` to the registrations; every other choice keeps `cb` alone.
    void SetOnValueChanged(ValueChangedCallback cb) override;
    bool ForceHold() const override { return true; }

private:
    void InitCommon(int index);
    // The font a leaf stands for ("English/Roboto", a user font's file name); empty for no leaf
    // or the import entry.
    std::string FontOfLeaf(long index) const;
    // Points the value at `PickedFont`'s leaf in the tree just read, and notes that index.
    void BindPickedFont();
    int fontIndex_ = -1; // the index `PickedFont` was taken at (not stored)
    void BindPickedTexture(Engine::CommandBuffer* cmd);
};

} // namespace Quorvel::Data

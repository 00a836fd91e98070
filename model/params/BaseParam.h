#pragma once
// The base of every parameter of a prop: one float value with its range and display hints,
// its key (map key, label key and shader global name at once), back references to its prop,
// vector group and influenced parameter, visibility rules, MINI exposure and change callback.
#include "engine/serial/Serializer.h"
#include "model/params/ParamTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class CommandBuffer;
class RenderTexture;
} // namespace Engine

namespace Quorvel::Logic {
class Node;
class NodeBase;
} // namespace Quorvel::Logic

namespace Quorvel::Data {

class NData;
class AnimParam;
class GroupParam;
class PEnum;
class PEnumConst;
class PBool;

// A value-changed callback; its identity (the pointer) lets a switch register it only once.
using ValueChangedFn = std::function<void(const std::string& key, EDataChange change)>;
using ValueChangedCallback = std::shared_ptr<const ValueChangedFn>;
inline ValueChangedCallback MakeValueChanged(ValueChangedFn fn) {
    return std::make_shared<const ValueChangedFn>(std::move(fn));
}

// What a parameter binds as a shader global (the global is named like the parameter).
struct ShaderBinding {
    enum class Kind { None, Int, Float, Vector, Color } kind = Kind::None;
    std::string name;
    int i = 0;
    float f = 0;
    float v[4] = {0, 0, 0, 0};

    static ShaderBinding OfInt(std::string name, int value) {
        ShaderBinding s;
        s.kind = Kind::Int;
        s.name = std::move(name);
        s.i = value;
        return s;
    }
    static ShaderBinding OfFloat(std::string name, float value) {
        ShaderBinding s;
        s.kind = Kind::Float;
        s.name = std::move(name);
        s.f = value;
        return s;
    }
    static ShaderBinding OfVector(std::string name, float x, float y, float z = 0, float w = 0) {
        ShaderBinding s;
        s.kind = Kind::Vector;
        s.name = std::move(name);
        s.v[0] = x;
        s.v[1] = y;
        s.v[2] = z;
        s.v[3] = w;
        return s;
    }
};
// Sends one binding to the command buffer.
void BindShaderGlobal(Engine::CommandBuffer* cmd, const ShaderBinding& binding);

class BaseParam : public Engine::Serial::Object {
    QV_SERIAL_CLASS(BaseParam)
    BaseParam();
    BaseParam(std::string name, float val, float min, float max, NData* prop);

    // --- members in declared order (those marked "file" are stored) ---
    bool Clamp = false;                                  // file
    bool HideInUI = false;                               // file
    bool Percentage = false;                             // file
    float Cycle = -1;                                    // file
    float OriValue = 0;                                  // file
    float Min = 0;                                       // file
    float Max = 0;                                       // file
    float UISensitivity = 1;                             // file
    float UIBrightness = 1;                              // file
    float Value = 0;                                     // file
    std::string Name;                                    // file
    EMINIFlags MINIFlags = EMINIFlags::None;             // file
    std::optional<std::string> _MININame;                // file
    std::optional<std::string> _MINIGroup;               // file
    int MINIOrder = 0;                                   // file
    std::optional<std::string> ExtraAsset;               // file
    GroupParam* Group = nullptr;                         // restored by the group
    AnimParam* Parent = nullptr;                         // restored by the influenced parameter
    NData* Prop = nullptr;                               // file, as a reference
    std::optional<std::string> VisibilityDependEnumName; // file
    std::optional<std::vector<int>> VisibilityIndexs;    // file
    std::optional<std::string> VisibilityDependBoolName; // file
    bool SnapToInt = false;                              // file
    bool MultipleOf2 = false;                            // file
    bool Expanded = false;                               // file
    bool Selected = false;                               // file
    std::vector<ValueChangedCallback> OnValueChanged;
    std::function<void()> OnUndoRedo;
    // The parameters its change callback writes (a colour key's ranges follow its picked colour):
    // an edit of this parameter records them too, so that its undo puts them back as they were.
    std::vector<std::weak_ptr<BaseParam>> UndoCompanions;

    // --- virtual slots ---
    virtual void OnFixRef(NData* prop);
    virtual ParamSetResult Set(float v, bool refreshUI) = 0;
    virtual void SetShader(Engine::CommandBuffer* cmd, Engine::RenderTexture* source);
    virtual std::shared_ptr<BaseParam> CreateInstanceForClone() const = 0;
    virtual float UIFloat() const;
    virtual void AssignTo(BaseParam& ret) const;
    virtual void Reset();
    virtual void SetOnValueChanged(ValueChangedCallback cb);
    // The global this parameter binds now (Kind::None: nothing).
    virtual ShaderBinding GetShaderBinding() const;

    // --- interface ---
    std::shared_ptr<BaseParam> Clone() const;
    Logic::NodeBase* Node() const;
    // The layer whose prop holds this parameter (null for the output group's or a loose prop's).
    Logic::Node* Layer() const;
    float Range() const { return Max - Min; }

    void SetMINI(EMINIFlags b);
    void UnsetMINI(EMINIFlags b);
    bool HasMINI(EMINIFlags b) const;
    void ToogleMINI(EMINIFlags b);
    std::string GetMINIGroup() const;
    void SetMINIGroup(const std::string& g);
    std::string GetMININame() const;
    void SetMININame(const std::string& n);

    std::string GetUIName() const;
    std::string GetNavName() const;
    std::string Path() const;

    PEnum* VisibilityDependEnum() const;
    PEnumConst* VisibilityDependConstEnum() const;
    PBool* VisibilityDependBool() const;
    bool IsVisibleInUI() const;

protected:
    void FireValueChanged(EDataChange change);
    // Resolves a dependency name through the parent's settings or the prop's lists.
    BaseParam* ResolveDependency(const std::optional<std::string>& name, const Engine::Serial::TypeInfo& wanted) const;
};

// Base of the parameters that cannot be animated.
class ConstParam : public BaseParam {
    QV_SERIAL_CLASS(ConstParam)
    ConstParam() = default;
    ConstParam(std::string name, float val, float min, float max, NData* prop)
        : BaseParam(std::move(name), val, min, max, prop) {}
    // Clamps when Clamp is set, stores, fires the change callback.
    ParamSetResult Set(float v, bool refreshUI) override;
};

// Truncation toward zero as a C-style cast does, with NaN as 0 and +infinity as the most
// negative integer (the value such a cast produces on the platforms the data came from).
int TruncToInt(float v);

} // namespace Quorvel::Data

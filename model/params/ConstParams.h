#pragma once
// Settings that never animate: typed constants (switch, choice, number, text), the constant
// group and its resolution form.
#include "engine/log/Log.h"
#include "model/params/BaseParam.h"

#include <string>
#include <vector>

namespace Quorvel::Data {

class PBoolConst : public ConstParam {
    QV_SERIAL_CLASS(PBoolConst)
    PBoolConst() = default;
    PBoolConst(std::string name, bool b, NData* prop);
    // The stored value truncated is not 0 (infinities read true).
    bool Boolean() const;
    ShaderBinding GetShaderBinding() const override;
    std::shared_ptr<BaseParam> CreateInstanceForClone() const override;
};

class PEnumConst : public ConstParam {
    QV_SERIAL_CLASS(PEnumConst)
    PEnumConst() = default;
    // Max is the number of options (one past the last index).
    PEnumConst(std::string name, int index, std::vector<std::string> enums, NData* prop);
    std::vector<std::string> Enums;
    // The option at the stored index; "" for an index outside the options.
    std::string GetEnumStr() const;
    ShaderBinding GetShaderBinding() const override;
    std::shared_ptr<BaseParam> CreateInstanceForClone() const override;
};

class PFloatConst : public ConstParam {
    QV_SERIAL_CLASS(PFloatConst)
    PFloatConst() = default;
    PFloatConst(std::string name, float val, float min, float max, NData* prop);
    // With MultipleOf2 the stored value is kept even (after the clamp).
    ParamSetResult Set(float v, bool refreshUI) override;
    ShaderBinding GetShaderBinding() const override;
    std::shared_ptr<BaseParam> CreateInstanceForClone() const override;
};

class PTextConst : public ConstParam {
    QV_SERIAL_CLASS(PTextConst)
    PTextConst() = default;
    PTextConst(std::string name, std::string text, NData* prop);
    std::string Text;
    std::shared_ptr<BaseParam> CreateInstanceForClone() const override;
};

class PGroupConst : public ConstParam {
    QV_SERIAL_CLASS(PGroupConst)
    PGroupConst() = default;
    PGroupConst(std::string name, NData* prop);
    std::vector<std::shared_ptr<ConstParam>> List;

    void Add(std::shared_ptr<ConstParam> child) { List.push_back(std::move(child)); }
    template <class T>
    std::shared_ptr<T> Get(size_t index) const {
        if (index >= List.size() || !List[index]) return nullptr;
        auto t = std::dynamic_pointer_cast<T>(List[index]);
        if (!t)
            Engine::Log::Error("constant group child " + std::to_string(index) + " is a " +
                               List[index]->GetTypeInfo().Name() + ", not the type asked for");
        return t;
    }

    void OnFixRef(NData* prop) override;
    ParamSetResult Set(float, bool) override { return ParamSetResult::None(); }
    std::shared_ptr<BaseParam> CreateInstanceForClone() const override;
    void AssignTo(BaseParam& ret) const override;
    void SetOnValueChanged(ValueChangedCallback cb) override;

protected:
    void CloneChildrenInto(PGroupConst& copy) const;
};

class PResConst : public PGroupConst {
    QV_SERIAL_CLASS(PResConst)
    PResConst() = default;
    PResConst(std::string name, NData* prop) : PGroupConst(std::move(name), prop) {}
    float Width() const;
    float Height() const;
    void SetWidth(float w);
    void SetHeight(float h);
    void Swap();
    std::shared_ptr<BaseParam> CreateInstanceForClone() const override;
};

} // namespace Quorvel::Data

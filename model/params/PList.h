#pragma once
// A named list of child parameters: a section of the property panel, optionally switched by
// one child and titled by another, possibly nested, or a dynamic list of user entries.
#include "engine/log/Log.h"
#include "model/params/BaseParam.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {

class PKeyFrame;

class PList : public BaseParam {
    QV_SERIAL_CLASS(PList)
    PList();
    PList(std::string name, std::string enableParam, std::string enumParam, NData* prop);

    std::vector<std::shared_ptr<BaseParam>> List;
    std::string EnableParamName;
    std::string EnumParamName;
    std::string HelpURL;
    std::string Icon;
    bool DynamicOwner = false;
    bool DynamicChild = false;
    bool DynamicChildEnabled = false;
    std::shared_ptr<PList> RefList; // not stored

    void OnFixRef(NData* prop) override;
    ParamSetResult Set(float v, bool refreshUI) override;
    void SetShader(Engine::CommandBuffer* cmd, Engine::RenderTexture* source) override;
    std::shared_ptr<BaseParam> CreateInstanceForClone() const override;
    void AssignTo(BaseParam& ret) const override;
    void Reset() override;
    void SetOnValueChanged(ValueChangedCallback cb) override;

    void Add(std::shared_ptr<BaseParam> par) { List.push_back(std::move(par)); }
    void Insert(size_t index, std::shared_ptr<BaseParam> par);
    void RemoveAt(size_t index);
    const std::vector<std::shared_ptr<BaseParam>>& Params() const { return List; }
    size_t Count() const { return List.size(); }
    bool ContainsKey(const std::string& key) const;

    BaseParam* Find(const std::string& name) const;
    // The child at an index or by name as T; null when absent, and (logged) of another type.
    template <class T>
    std::shared_ptr<T> Get(size_t index) const {
        if (index >= List.size() || !List[index]) return nullptr;
        return As<T>(List[index]);
    }
    template <class T>
    std::shared_ptr<T> Get(const std::string& name) const {
        for (auto& p : List)
            if (p && p->Name == name) return As<T>(p);
        return nullptr;
    }

    bool Enabled() const;
    void SetEnabled(bool on);
    std::shared_ptr<PList> CloneAll() const;
    void AssignToAll(PList& ret) const;
    void CopyTo(PList& ret) const;
    std::vector<std::shared_ptr<PKeyFrame>> GetKeyFrames(bool deep) const;

private:
    template <class T>
    static std::shared_ptr<T> As(const std::shared_ptr<BaseParam>& p) {
        auto t = std::dynamic_pointer_cast<T>(p);
        if (!t)
            Engine::Log::Error("parameter \"" + p->Name + "\" is a " + p->GetTypeInfo().Name() +
                               ", not the type asked for");
        return t;
    }
};

} // namespace Quorvel::Data

#pragma once
// The MINI controls: one per result of the grouping. Each shows its widgets in the upper panel
// while its bar button is selected, maps a user value onto its parameters and reports its height.
#include "mini/MINIGrouping.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {
class BaseParam;
class NData;
class PBool;
class PColor;
class PEnum;
class PText;
struct ParamSetResult;
} // namespace Quorvel::Data
namespace Quorvel::MINI {
class MINIParamFloat;
}

namespace Quorvel::UI {

class UIMINIParamUp;
class UIMINIParamScroll;
class UIPropItemInstance;
class UIpropEditor;

class MINIParam {
public:
    virtual ~MINIParam() = default;
    virtual std::shared_ptr<Data::BaseParam> GetUIParam() const { return nullptr; }
    virtual void Init() {}
    // Binds the canvas tool of GetUIParam's prop, when the prop has one.
    virtual void Activate();
    // Fills (true) or leaves (false) the upper panel.
    virtual void Select(bool flag, UIMINIParamUp& up);
    virtual std::string GetName(int id) const;
    virtual void ResetUI(UIMINIParamUp& up);
    virtual void Deactivate() {}
    virtual float GetLayoutHeight() const { return 0.0f; }
    virtual void OnSetParam(UIMINIParamUp& up, Data::BaseParam& bp, const Data::ParamSetResult& result) {}
    virtual bool IsGroup() const { return false; }
    // The label the bar button shows instead of GetName(0) without resizing (number controls).
    virtual std::string ButtonLabel() const { return ""; }

    // The control a grouping result becomes; never none.
    static std::shared_ptr<MINIParam> ToMINI(const MINI::ParamResult& r);

protected:
    // The canvas tool of GetUIParam's prop, switched with the selection.
    void SelectTool(bool flag);

    std::shared_ptr<UIPropItemInstance> viewInstance_;
};

class MINIParamFloat : public MINIParam {
public:
    explicit MINIParamFloat(std::shared_ptr<MINI::MINIParamFloat> f) : Float(std::move(f)) {}
    std::shared_ptr<MINI::MINIParamFloat> Float;
    std::vector<UIMINIParamScroll*> Wheels;

    std::shared_ptr<Data::BaseParam> GetUIParam() const override;
    void Init() override;
    void Select(bool flag, UIMINIParamUp& up) override;
    std::string GetName(int id) const override;
    float GetLayoutHeight() const override;
    void OnSetParam(UIMINIParamUp& up, Data::BaseParam& bp, const Data::ParamSetResult& result) override;
    std::string ButtonLabel() const override;
    void Deactivate() override { Wheels.clear(); }
};

class MINIParamColor : public MINIParam {
public:
    std::shared_ptr<Data::PColor> Color;
    std::shared_ptr<Data::BaseParam> GetUIParam() const override;
    void Select(bool flag, UIMINIParamUp& up) override;
    void ResetUI(UIMINIParamUp& up) override;
    void Deactivate() override;
    float GetLayoutHeight() const override { return 500.0f; }

private:
    bool open_ = false;
};

class MINIParamText : public MINIParam {
public:
    std::shared_ptr<Data::PText> Text;
    std::shared_ptr<Data::BaseParam> GetUIParam() const override;
    void Select(bool flag, UIMINIParamUp& up) override;
    float GetLayoutHeight() const override { return 100.0f; }
};

class MINIParamBool : public MINIParam {
public:
    std::shared_ptr<Data::PBool> PB;
    std::shared_ptr<Data::BaseParam> GetUIParam() const override;
    void Activate() override {} // a toggle switches no tool
    void Select(bool flag, UIMINIParamUp& up) override;
    float GetLayoutHeight() const override { return 100.0f; }
};

class MINIParamEnum : public MINIParam {
public:
    std::shared_ptr<Data::PEnum> PE;
    std::shared_ptr<Data::BaseParam> GetUIParam() const override;
    void Select(bool flag, UIMINIParamUp& up) override;
    float GetLayoutHeight() const override { return 100.0f; }
};

class MINIParamEmpty : public MINIParam {
public:
    std::shared_ptr<Data::BaseParam> BP;
    std::shared_ptr<Data::BaseParam> GetUIParam() const override { return BP; }
    void Select(bool flag, UIMINIParamUp& up) override;
};

// A prop's own editor panel over the parameter, in the upper panel.
class MINIParamEditor : public MINIParam {
public:
    std::string Name;
    std::shared_ptr<Data::BaseParam> BP;
    // What the panel edits and names its template by: the prop, or a choice's stand-in.
    std::shared_ptr<Data::NData> DummyEditorData;
    UIpropEditor* PropEditor = nullptr;

    std::shared_ptr<Data::BaseParam> GetUIParam() const override { return BP; }
    void Select(bool flag, UIMINIParamUp& up) override;
    std::string GetName(int) const override { return Name; }
    void ResetUI(UIMINIParamUp& up) override;
    void Deactivate() override;
    float GetLayoutHeight() const override;
    void OnSetParam(UIMINIParamUp& up, Data::BaseParam& bp, const Data::ParamSetResult& result) override;

private:
    void OpenPanel(UIMINIParamUp& up);
};

// A slider from Min to Max over a setter and a getter (motion-blur length and dispersion,
// playback speed).
class MINIParamSlider : public MINIParam {
public:
    std::string Name;
    float Min = 0.0f, Max = 1.0f;
    std::function<void(float)> Setter;
    std::function<float()> Getter;
    void Activate() override {} // no parameter of its own: no tool
    void Select(bool flag, UIMINIParamUp& up) override;
    std::string GetName(int) const override;
    float GetLayoutHeight() const override { return 100.0f; }
};

class MINIParamGroup : public MINIParam {
public:
    std::shared_ptr<MINI::GroupResult> Group;
    std::vector<std::shared_ptr<MINIParam>> Children;
    // Called to show the second level (the bar resets itself to a back button and the children).
    std::function<void(MINIParamGroup&)> Open;
    void Init() override;
    void Activate() override {}
    void Select(bool flag, UIMINIParamUp& up) override;
    std::string GetName(int) const override;
    bool IsGroup() const override { return true; }
};

} // namespace Quorvel::UI

#pragma once
// The base of every parameter whose value can change over the layer's time: a base value,
// keys sorted by time, the wiggle, band and expression influences with their twelve nested
// settings, and the evaluation order expression -> keys or value -> wiggle -> band -> clamp.
#include "model/params/BaseParam.h"
#include "model/params/NestedParamList.h"
#include "model/params/ParamServices.h"
#include "model/params/PKeyFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {

class PFloat;
class PBool;
class PEnum;
class PList;

class AnimParam : public BaseParam {
    QV_SERIAL_CLASS(AnimParam)
    AnimParam();
    AnimParam(std::string name, float v, float min, float max, GroupParam* group, NData* prop, bool nested);
    ~AnimParam() override;

    // --- members in declared order ---
    bool WiggleEnabled = false;
    bool BandEnabled = false;
    bool AboveZero = false;
    bool CanRandomBandChannel = false;
    bool ExpressionEnabled = false;
    std::string _Expression;
    float ExpressionTime = 0;           // not stored
    int Style = 15;                     // EParamInfluencer flags
    NestedParamList NestedParams{this}; // the default set is made when first asked for
    std::vector<std::shared_ptr<PKeyFrame>> KeyFrames;
    bool Nested = false;
    bool autoKey_ = false;                            // not stored
    std::unique_ptr<IExpressionRuntime> interpreter_; // not stored
    float lastExpressionTime_ = 0;                    // not stored
    float expressionUpdateTime_ = 0;                  // not stored

    // --- virtual slots (BaseParam's, then these) ---
    void OnFixRef(NData* prop) override;
    ParamSetResult Set(float v, bool refreshUI) override;
    float UIFloat() const override;
    void AssignTo(BaseParam& ret) const override;
    void Reset() override;
    virtual bool ForceHold() const = 0;
    virtual void UpdateCurValue();
    virtual float _Eval(float time, bool influence);
    virtual void GetRange(float& min, float& max) const;
    virtual ParamSetResult AddKeyFrame(float x);
    virtual void SetAutoKey(bool flag);
    virtual bool GetAutoKey() const;
    // Not deep: the live key list (copied pointers). Deep: own keys then the nested settings'.
    virtual std::vector<std::shared_ptr<PKeyFrame>> GetKeyFrames(bool deep);

    // --- evaluation ---
    float Eval();
    float Eval(float time);
    float Eval(bool influence);
    float Eval(float time, bool influence);
    float Evaluate(float localTime);

    // --- setting and keying ---
    ParamSetResult Set(float v, bool autoKey, bool refreshUI);
    ParamSetResult _Set(float v);
    void SetInternal(float v);
    std::shared_ptr<PKeyFrame> ForceAddKeyFrame(float x);

    // --- influences ---
    BaseParam* GetNestedParam(const std::string& name) const;
    void SetParent();
    float DoWiggle(float v, float t);
    float DoBand(float v, float time);
    const std::string& Expression() const { return _Expression; }
    void SetExpression(const std::string& text);
    void ResetExpression(const std::string& exp);
    void RunExp(float time);
    float DoExp(float time);
    // The expression gate shared by every evaluation: true when the expression runs now.
    bool ExpressionGate(float time, bool influence);

    // Accessors of the nested settings (null when absent or of another class).
    PFloat* BandChannel() const;
    PFloat* BandRange() const;
    PFloat* BandAmplitude() const;
    PFloat* BandAmpMult() const;
    PList* BandSmooth() const;
    PFloat* WiggleAmp() const;
    PFloat* WiggleAmpMult() const;
    PFloat* WiggleFreq() const;
    PFloat* WiggleOctaves() const;
    PBool* BandRandomChannel() const;
    PFloat* WiggleSeed() const;
    PEnum* WiggleType() const;
    PBool* BandSmoothEnabled() const;
    PFloat* BandDecrease() const;
    PFloat* BandDecreaseAcc() const;
    void SetNestedAt(size_t index, std::shared_ptr<BaseParam> p);

    // Layer facts with the defaults of a layer without placement (10 s).
    float LayerCurTime() const;
    float LayerDuration() const;
    int LayerTotalFrame() const;
    float LayerLocalTimeP() const;
    float LayerWorldTime(float localTime) const;

    // Sorts the own key list by time.
    void SortOwnKeys();

protected:
    // The group index used to offset a component's noise wiggle (0 outside a group).
    int IndexInGroup() const;
    // Reads a spectrum value for the band influence at `frame`; false when no audio.
    bool BandValue(int frame, float& value);
};

} // namespace Quorvel::Data

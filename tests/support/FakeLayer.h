#pragma once
// A stand-in layer for the parameter and expression tests: a settable placement (local time 0
// lies at world time Pos, the visible part starts Start seconds into the layer) and its props.
#include "engine/base/Numbers.h"
#include "model/params/NData.h"
#include "model/params/NodeBase.h"
#include "model/params/ParamServices.h"

#include <memory>
#include <string>
#include <vector>

namespace QvTest {

class FakeLayer : public Quorvel::Logic::NodeBase {
    QV_SERIAL_CLASS(FakeLayer)
    float CurTime = 0;
    float Duration = 10;
    float Start = 0;
    float Pos = 0;
    std::vector<std::shared_ptr<Quorvel::Data::NData>> Props;

    float GetCurTime() const override { return CurTime; }
    float GetTimeLineDuration() const override { return Duration; }
    float GetTimeLineStart() const override { return Start; }
    int GetTotalFrame() const override {
        return Engine::RoundToInt(Duration * Quorvel::Data::ParamServices::Get().FPS());
    }
    float GetLocalTimeP() const override { return CurTime / Duration; }
    float ToWorldTime(float t, bool clamp) const override {
        float w = Pos + t;
        return clamp && w < 0 ? 0 : w;
    }
    std::string GetPath() const override { return "Root/Layer"; }
    const std::vector<std::shared_ptr<Quorvel::Data::NData>>& GetPropList() const override { return Props; }
};

} // namespace QvTest

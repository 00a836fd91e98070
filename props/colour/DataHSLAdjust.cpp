/*
 * Gives each tone in kTones a colour point and a range, and passes them to the shader as globals.
 * The tone names serve both as parameter lists and as shader names, so the constructor, SetShader
 * and the shader have to agree on them.
 */
#include "props/colour/DataHSLAdjust.h"

#include "model/params/ParamRead.h"
#include "model/params/ParamTable.h"

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataHSLAdjust, "Quorvel.Data.DataHSLAdjust", NData) {
    b.Field("Mask", static_cast<std::shared_ptr<NData> DataHSLAdjust::*>(&DataHSLAdjust::Mask));
}

DataHSLAdjust::DataHSLAdjust() = default;

DataHSLAdjust::DataHSLAdjust(Logic::NodeBase* node) : ColourCurveProp(node) {
    ParamTable t(*this);
    for (const char* tone : kTones) {
        auto list = t.List(tone);
        list.Add(MakeUnitPoint("_color", glm::vec2(0.0f), this));
        list.Float("_range", 0.8f, 0.01f, 0.99f).Clamp();
    }
}

void DataHSLAdjust::SetShader(const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd) {
    for (const char* tone : kTones) {
        const std::string key(tone);
        const glm::vec2 colour = Vec2Of(*this, key + "/_color", glm::vec2(0.0f));
        cmd.SetGlobalVector(key, glm::vec4(colour, 0.0f, 0.0f));
        // The range is sent as its complement: the default 0.8 arrives as 0.2, so a wider range
        // gives a smaller number.
        cmd.SetGlobalFloat(key + "_range", 1.0f - FloatOf(*this, key + "/_range", 0.8f));
    }
    WriteUseMask(cmd);
    SetMaskShader(source, cmd);
}

} // namespace Quorvel::Data

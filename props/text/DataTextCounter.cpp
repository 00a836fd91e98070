/*
 * Turns animated start, end and progress values into the text of a whole number. CounterText
 * samples the four parameters at one time, and Format does the arithmetic from its arguments
 * alone. Nothing is written to the layer; the caller gets a new string.
 */
#include "props/text/DataTextCounter.h"

#include "model/nodes/Node.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/ParamTable.h"
#include "ops/OPNewProp.h"
#include "props/text/TextParamRead.h"

#include <algorithm>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataTextCounter, "Quorvel.Data.DataTextCounter", NData) {}

DataTextCounter::DataTextCounter() = default;

DataTextCounter::DataTextCounter(Logic::NodeBase* node) : NData(node) {
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
    ParamTable t(*this);
    t.Float("_counter_start", 0.0f, 0.0f, 100.0f).SnapToInt();
    t.Float("_counter_end", 100.0f, 0.0f, 100.0f).SnapToInt();
    t.Float("_counter_progress", 0.0f, 0.0f, 1.0f).Clamp();
    t.Switch("_counter_padzero");
}

void DataTextCounter::OnFixRef(Logic::NodeBase* node) {
    NData::OnFixRef(node);
    node_ = dynamic_cast<Logic::NodeViewText2*>(node);
}

std::shared_ptr<NData> DataTextCounter::CreateInstanceForClone() const {
    return std::make_shared<DataTextCounter>(Node);
}

std::string DataTextCounter::CounterText(float time) const {
    return Format(Text::FloatAt(*this, "_counter_start", time, 0.0f),
                  Text::FloatAt(*this, "_counter_end", time, 100.0f),
                  Text::FloatAt(*this, "_counter_progress", time, 0.0f),
                  Text::SwitchAt(*this, "_counter_padzero", time, false));
}

std::string DataTextCounter::Format(float start, float end, float progress, bool padZero) {
    const int s = TruncToInt(start), e = TruncToInt(end);
    const float q = std::clamp(progress, 0.0f, 1.0f);
    // The ends are truncated before the blend and the result after it, so from 0 to 100 a progress
    // of 0.999 gives 99, not 100. A start above the end counts down.
    const float v = static_cast<float>(s) + q * (static_cast<float>(e) - static_cast<float>(s));
    std::string text = std::to_string(TruncToInt(v));
    if (padZero) {
        // The end value alone sets the width: with end 100 a 7 becomes 007, while a count from 100
        // down to 5 is not padded at all.
        const size_t width = std::to_string(e).size();
        if (text.size() < width) text.insert(0, width - text.size(), '0');
    }
    return text;
}

} // namespace Quorvel::Data

#pragma once
// A modifier of a 2D text layer that replaces its text by a whole number running from a start
// to an end value as its progress goes from 0 to 1. The layer's view asks for the number.
#include "model/params/NData.h"

#include <string>

namespace Quorvel::Logic {
class NodeViewText2;
}

namespace Quorvel::Data {

class DataTextCounter : public NData {
    QV_SERIAL_CLASS(DataTextCounter)
    DataTextCounter();
    explicit DataTextCounter(Logic::NodeBase* node);

    void OnFixRef(Logic::NodeBase* node) override;
    std::shared_ptr<NData> CreateInstanceForClone() const override;

    // The text for the parameters at the layer-local `time`.
    std::string CounterText(float time) const;
    // start and end are truncated toward zero, progress is clamped to 0..1; with padZero the
    // number is filled with "0" on the left to the length of the end value's text.
    static std::string Format(float start, float end, float progress, bool padZero);

private:
    Logic::NodeViewText2* node_ = nullptr; // not saved
};

} // namespace Quorvel::Data

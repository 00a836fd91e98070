#pragma once
// One paint stroke on a paint prop (canvas frames) or a flow-brush prop (strokes): a deep copy of
// the prop from before the stroke. Undo swaps that copy into the layer at the prop's place and
// keeps the prop it took out as the after side; redo swaps back. Then the frame cache is cleared
// and the canvas rebuilt and redrawn. The place is the prop's index, so strokes of several
// entries swap through the same slot.
#include "ops/OP.h"

#include <memory>
#include <string>

namespace Quorvel::Data {
class NData;
}

namespace Quorvel::Ops {

class OPPaint : public OP {
public:
    // `kind`: "OPPaint" for canvas frames, "OPPainter" for strokes.
    explicit OPPaint(std::shared_ptr<Data::NData> prop, std::string kind = "OPPaint");

    std::string TypeName() const override { return kind_; }
    bool Update() override { return true; }
    bool UpdateUndo() override;
    bool UpdateRedo() override;

    void SaveModified();
    // The prop now in the layer (undo and redo put a copy in its place).
    const std::shared_ptr<Data::NData>& Live() const { return live_; }

private:
    // Puts `in` at the prop's place; returns the prop taken out.
    std::shared_ptr<Data::NData> SwapIn(const std::shared_ptr<Data::NData>& in);
    static std::shared_ptr<Data::NData> Copy(const Data::NData& prop);

    std::string kind_;
    std::shared_ptr<Data::NData> live_;
    NodePtr node_;
    int index_ = -1;
    std::shared_ptr<Data::NData> before_;
    std::shared_ptr<Data::NData> after_;
};

} // namespace Quorvel::Ops

#pragma once
// Splits a video layer at several times (seconds of the video), one cut per step: the piece
// before a cut is trimmed to end there and a copy with a new colour, starting there, becomes the
// next piece. Each step is a whole cut, so stopping early leaves only whole pieces.
#include "ops/StructuralOP.h"

#include <vector>

namespace Quorvel::Ops {

class OPSceneSplit : public StructuralOP {
public:
    OPSceneSplit(NodePtr node, std::vector<float> cutPoints);

    std::string TypeName() const override { return "OPSceneSplit"; }
    std::string Info() const override;
    void Begin() override;
    bool Update() override;
    void End() override;
    void AfterRedo() override;

    // Share of the cut points done, 0..1.
    float Progress() const;
    bool Finished() const { return finished_; }
    const std::vector<NodePtr>& Pieces() const { return pieces_; }

private:
    NodePtr node_;
    std::vector<float> cuts_;
    size_t done_ = 0;
    NodePtr piece_;
    float pieceStart_ = 0.0f;
    std::vector<NodePtr> pieces_;
    bool finished_ = false;
};

} // namespace Quorvel::Ops

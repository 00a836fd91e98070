#pragma once
// Gives a prop a tracking record (a track applied to a layer's transform or stroke, or a
// stabiliser's inverse on its own layer), optionally moving the layer to the track's start: one
// undoable step. Undo puts the earlier record (or none) and the position back.
#include "ops/OP.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>

namespace Quorvel::Data {
class BaseParam;
class DataTracking;
class NData;
class PVector2;
} // namespace Quorvel::Data

namespace Quorvel::Ops {

class OPApplyTrack : public OP {
public:
    // `prop` must hold a record (a tracker prop or a layer transform); `position`, when given, is
    // set to `at` with the row refreshed.
    OPApplyTrack(std::shared_ptr<Data::NData> prop, std::shared_ptr<Data::DataTracking> record,
                 std::shared_ptr<Data::PVector2> position = nullptr, glm::vec2 at = glm::vec2(0.0f));

    std::string TypeName() const override { return "OPApplyTrack"; }
    std::string Info() const override;
    bool Update() override;
    bool UpdateUndo() override;
    bool UpdateRedo() override;

private:
    void Apply(const std::shared_ptr<Data::DataTracking>& record, const std::shared_ptr<Data::BaseParam>& position);
    void Refresh();

    std::shared_ptr<Data::NData> prop_;
    std::shared_ptr<Data::DataTracking> before_;
    std::shared_ptr<Data::DataTracking> after_;
    std::shared_ptr<Data::PVector2> position_;
    glm::vec2 at_;
    std::shared_ptr<Data::BaseParam> positionBefore_;
    std::shared_ptr<Data::BaseParam> positionAfter_;
};

} // namespace Quorvel::Ops

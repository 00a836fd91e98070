#pragma once
// The number control of MINI mode: one or more numbers (a number, or the flagged components of a
// vector), each with followers that share its MINI name. A change moves every follower by the
// same amount from its own starting value.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mini/MINIGrouping.h"

namespace Quorvel::Data {
class BaseParam;
class PFloat;
struct ParamSetResult;
} // namespace Quorvel::Data

namespace Quorvel::MINI {

class MINIParamFloat {
public:
    using FloatPtr = std::shared_ptr<Data::PFloat>;

    // The numbers of a result (a number, or a vector's flagged components) and their followers.
    static std::shared_ptr<MINIParamFloat> FromResult(const ParamResult& r);
    // A control over numbers with no followers (the template player's crop wheels).
    static std::shared_ptr<MINIParamFloat> Of(std::vector<FloatPtr> floats, std::string name);

    std::vector<FloatPtr> FloatParams;
    std::map<Data::PFloat*, std::vector<FloatPtr>> SyncedParams;
    std::string Name;

    // The starting values the wheels and followers measure from.
    void Init();
    // Sets number `id` with a UI refresh, moves its followers, redraws.
    void Update(float v, int id);
    void OnSetParam(Data::BaseParam& bp);
    std::string GetName(int id) const;
    // The number whose prop's canvas tool the control switches on.
    std::shared_ptr<Data::BaseParam> GetUIParam() const;

private:
    void OnSetFloat(Data::PFloat& f);
};

} // namespace Quorvel::MINI

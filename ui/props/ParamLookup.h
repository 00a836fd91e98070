#pragma once
// The owning pointer of a parameter known by address (a vector's component points to its vector,
// an influence setting to its parameter, a list child's dependency by name): looked up in its
// prop's parameters, their groups, lists and influence settings.
#include <memory>

namespace Quorvel::Data {
class BaseParam;
}

namespace Quorvel::UI {

std::shared_ptr<Data::BaseParam> SharedParam(const Data::BaseParam* param);

} // namespace Quorvel::UI

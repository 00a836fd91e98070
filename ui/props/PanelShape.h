#pragma once
// What a prop row's parameter rows are built from: the parameters it shows in order, with their
// visibility and nesting, and the texts of its warning rows. Rows built for one shape show any
// state of the same shape by refreshing their values; another shape needs them built again.
#include <cstddef>
#include <string>

namespace Quorvel::Data {
class BaseParam;
}

namespace Quorvel::UI {

class PanelShape {
public:
    void AddParam(const Data::BaseParam& param);
    void AddText(const std::string& text);
    void AddNumber(size_t n);
    size_t Value() const { return hash_; }

private:
    void mix(size_t v);
    size_t hash_ = 0xcbf29ce484222325ull;
};

} // namespace Quorvel::UI

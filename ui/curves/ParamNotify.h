#pragma once
// Tells a parameter's value-changed listeners that its keys changed (the editors' key edits
// and drags end with this, as the property rows' edits do).
namespace Quorvel::Data {
class BaseParam;
}

namespace Quorvel::UI {

void NotifyKeyChanged(Data::BaseParam& param);

} // namespace Quorvel::UI

#include "ui/props/PanelShape.h"

#include "model/params/PList.h"
#include "model/params/PPath.h"

#include <functional>

namespace Quorvel::UI {

void PanelShape::mix(size_t v) { hash_ = (hash_ ^ v) * 0x100000001b3ull + (hash_ << 6) + (hash_ >> 2); }

void PanelShape::AddNumber(size_t n) { mix(n); }

void PanelShape::AddText(const std::string& text) { mix(std::hash<std::string>{}(text)); }

void PanelShape::AddParam(const Data::BaseParam& param) {
    // A prop may show a list through a display copy made afresh for each build: the list it
    // stands for is the one that counts.
    const auto* list = dynamic_cast<const Data::PList*>(&param);
    mix(reinterpret_cast<size_t>(list && list->RefList ? list->RefList.get() : &param));
    // A list row builds only its visible members; a path block adds the path's own transform rows
    // and its canvas tool one handle per anchor, made when the tool starts.
    mix((param.IsVisibleInUI() ? 1u : 0u) | (param.HideInUI ? 2u : 0u));
    if (list) {
        mix((list->DynamicOwner ? 1u : 0u) | (list->DynamicChild ? 2u : 0u));
        mix(list->List.size());
        for (const auto& child : list->List)
            if (child) AddParam(*child);
    } else if (const auto* path = dynamic_cast<const Data::PPath*>(&param)) {
        mix(path->CanPathTransform ? 1u : 0u);
        mix(path->P0s ? path->P0s->List.size() : 0u);
    }
}

} // namespace Quorvel::UI

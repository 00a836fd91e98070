#include "ui/props/ExportScreenHooks.h"

namespace Quorvel::UI {

namespace {
ExportScreenHooks MakeDefaults() {
    ExportScreenHooks h;
    h.ShownList = []() -> Engine::SceneObject* { return nullptr; };
    h.RefreshTexts = [] {};
    h.Open = [] {};
    return h;
}
} // namespace

ExportScreenHooks& ExportScreenHooks::Get() {
    static ExportScreenHooks hooks = MakeDefaults();
    return hooks;
}

void ExportScreenHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::UI

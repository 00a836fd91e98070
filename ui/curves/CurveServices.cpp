#include "ui/curves/CurveServices.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/nodes/Node.h"

namespace Quorvel::UI {

namespace {
CurveServices Defaults() {
    CurveServices s;
    s.TimeBarScroll = [] { return 0.0f; };
    s.SetIndicatorPos = [](float p, bool) {
        const auto& ctx = OpenProject::Current().Context;
        if (ctx && ctx->Node) ctx->Node->SetLocalTimeP(p);
    };
    s.EnableCheckMove = [](std::optional<Engine::UI::UiRect>) {};
    s.OpenURL = [](const std::string&) {}; // the editor's shell opens its URL map's pages
    return s;
}
} // namespace

CurveServices& CurveServices::Get() {
    static CurveServices services = Defaults();
    return services;
}

void CurveServices::Reset() { Get() = Defaults(); }

} // namespace Quorvel::UI

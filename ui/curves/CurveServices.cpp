#include "ui/curves/CurveServices.h"

namespace Quorvel::UI {

namespace {
CurveServices Defaults() {
    CurveServices s;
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

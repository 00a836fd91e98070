#pragma once
namespace Quorvel::UI {
// The templates the curve panels take from the pool: the key marker and the curve handle.
void RegisterCurveTemplates();
} // namespace Quorvel::UI

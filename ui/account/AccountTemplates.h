#pragma once
// The object templates of the account screens: the share panel, the account panel with its
// pages, and the tutorial catalogue with its cards.
namespace Quorvel::UI {

void RegisterAccountTemplates();

} // namespace Quorvel::UI

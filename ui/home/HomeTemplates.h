#pragma once
// The home screen's object templates: the project library's list row and grid tile
// ("Prefab/UI/Explorer/ProjectList", "Prefab/UI/Explorer/ProjectGrid").
namespace Quorvel::UI {
void RegisterHomeTemplates();
}

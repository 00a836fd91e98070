#pragma once
// The asset explorer's templates: the panel ("Prefab/UI/Explorer/Explorer") and one item template
// per page kind ("Prefab/UI/Explorer/Navigation", ... "Help").
namespace Quorvel::UI {
void RegisterExplorerTemplates();
}

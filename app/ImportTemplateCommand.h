#pragma once
#include <string>
#include <vector>

namespace App {

// quorvel --import-template VIDEO [--data-dir DIR]
int ImportTemplateCommand(const std::vector<std::string>& args);

} // namespace App

#pragma once
// The model download the AI features offer when their model files are missing: a dialog of the
// editor for a named model set ("_sam2", "_facediy"); `finished` runs once the models are
// installed. Until the dialog is installed the call logs once and does nothing.
#include <functional>
#include <string>

namespace Quorvel::Data {

struct ModelDownloadServices {
    std::function<void(const std::string& name, std::function<void()> finished)> Open;

    static ModelDownloadServices& Get();
    static void Reset();
};

} // namespace Quorvel::Data

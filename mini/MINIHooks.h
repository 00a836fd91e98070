#pragma once
// What the editor's shared calls hand to the MINI screen while it is the UI state: a parameter
// set with a UI refresh, and the panels' reset after an undo, a redo or a panel's own change.
// The MINI screen installs them; until then they do nothing.
#include <functional>
#include <memory>
#include <string>

namespace Quorvel::Data {
class BaseParam;
struct ParamSetResult;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Node;
class NodeMedia;
} // namespace Quorvel::Logic

namespace Quorvel::MINI {

struct MINIHooks {
    std::function<void(Data::BaseParam&, const Data::ParamSetResult&)> OnSetParam;
    std::function<void()> ResetUI;
    // The expose panel for a parameter, and the template importer into the open project (a video
    // is picked first).
    std::function<void(const std::shared_ptr<Data::BaseParam>&)> OpenExposePanel;
    std::function<void()> ImportTemplate;
    // The template importer on a video picked at home: the template becomes a project of its
    // own, opened in MINI mode when it has a main layer, else in the template player.
    std::function<void(const std::string& video)> OpenTemplateVideo;
    // The template player in replace mode for one media layer of the open project: a new file
    // picked, fitted to the layer's slot and saved as one undoable step.
    std::function<void(const std::shared_ptr<Logic::NodeMedia>&)> ReplaceMedia;
    // The MINI preview's play indicator at a fraction of its layer's duration.
    std::function<void(float p)> SetPreviewIndicator;
    // The one way the editor opens it: for a media layer, nothing for any other.
    static void OpenReplace(const std::shared_ptr<Logic::Node>& layer);
    static MINIHooks& Get();
    // Templates are authored in development runs only (QUORVEL_AUTHORING=1): an installed
    // editor does not offer the expose panel.
    static bool AuthoringRun();
};

} // namespace Quorvel::MINI

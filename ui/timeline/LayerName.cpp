/*
 * Works out the text shown for a layer, with LayerLabel falling back to LayerName whenever a text
 * layer has nothing to show.
 */
#include "ui/timeline/LayerName.h"

#include "core/Extension.h"
#include "model/nodes/Node.h"
#include "model/nodes/NodeKinds.h"
#include "model/params/PText.h"
#include "props/text/DataText2.h"

namespace Quorvel::UI {

std::string LayerName(const Logic::Node& node) {
    return node.Type == Logic::ENode::Root ? Extension::LocString("_project") : node.Name;
}

std::string LayerLabel(const Logic::Node& node) {
    // A missing property, missing text or empty result drops through to the name; text of spaces
    // alone still counts as a label.
    if (Logic::IsKind(&node, Logic::kNodeViewText2))
        if (auto data = node.GetProp<Data::DataText2>())
            if (auto text = data->Get<Data::PText>("_text")) {
                std::string shown = text->EvalText();
                // A label is one line: the text's line breaks read as spaces.
                for (char& c : shown)
                    if (c == '\n' || c == '\r') c = ' ';
                if (!shown.empty()) return shown;
            }
    return LayerName(node);
}

} // namespace Quorvel::UI

/*
 * Adds rows to the given table and ties each one to a single value, 0 to 5, of a "_type" choice
 * that is not added here, so that just the rows of the chosen kind of change are shown.
 */
#include "props/text/TextChangeRows.h"

#include <string>
#include <vector>

namespace Quorvel::Data {

void AddCharacterChangeRows(ParamTable& t) {
    // The three pivot rows take this same list, so an index means the same anchor in each: 0 is
    // "_Center", 8 is "_Bottom".
    static const std::vector<std::string> anchors = {"_Center",   "_BottomLeft", "_Left",        "_TopLeft", "_Top",
                                                     "_TopRight", "_Right",      "_BottomRight", "_Bottom"};
    t.Choice("_axis_pos", 1, {"X", "Y", "Z"}).ShownWhen("_type", {0});
    t.Choice("_pivot_scale", 0, anchors).ShownWhen("_type", {1});
    t.Choice("_axis_scale", 2, {"X", "Y", "XY"}).ShownWhen("_type", {1});
    t.Choice("_pivot_rot", 0, anchors).ShownWhen("_type", {2});
    t.Choice("_axis_rot", 2, {"X", "Y", "Z"}).ShownWhen("_type", {2});
    t.Choice("_pivot_skew", 0, anchors).ShownWhen("_type", {3});
    t.Choice("_axis_skew", 1, {"X", "Y", "XY"}).ShownWhen("_type", {3});
    t.Float("_start_pos", -1, -1, 1).ShownWhen("_type", {0});
    t.Float("_end_pos", 0, -1, 1).ShownWhen("_type", {0});
    t.Float("_start_scale", 0, -1, 1).ShownWhen("_type", {1});
    t.Float("_end_scale", 1, -1, 1).ShownWhen("_type", {1});
    // Both angles get Cycle(360) because 360 degrees is the same direction as 0; the default pair
    // turns the character from 90 degrees to 0.
    t.Float("_start_rot", 90, 0, 360).Cycle(360).ShownWhen("_type", {2});
    t.Float("_end_rot", 0, 0, 360).Cycle(360).ShownWhen("_type", {2});
    t.Float("_start_skew", 0, 0, 1).ShownWhen("_type", {3});
    t.Float("_end_skew", 1, 0, 1).ShownWhen("_type", {3});
    t.Color("_start_color", 0, 0, 0, 0).ShownWhen("_type", {4});
    t.Color("_end_color", 1, 1, 1, 1).ShownWhen("_type", {4});
    t.Color("_color1", 1, 1, 1, 1).ShownWhen("_type", {5});
    t.Color("_color2", 1, 1, 1, 1).ShownWhen("_type", {5});
    t.Color("_color3", 1, 0, 0, 1).ShownWhen("_type", {5});
    t.Color("_color4", 1, 0, 0, 1).ShownWhen("_type", {5});
}

} // namespace Quorvel::Data

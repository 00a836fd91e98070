#pragma once
// Where a person finds the editor's controls in its 1280 x 720 window (the landscape layout),
// in window pixels from the top-left corner. The tests click these points, and then check the
// picture for what the click should have shown.
#include "WindowDriver.h"

namespace QvTest::EditorMap {

constexpr Area kPanelTitle{10, 5, 400, 25}; // the property panel's title bar
constexpr int kSkipTutorialX = 1195, kSkipTutorialY = 19;
// The add button at the end of the node strip moves right by one box per layer.
inline int AddLayerX(int layers) { return 657 + 75 * layers; }
constexpr int kAddLayerY = 367;
// The rows of an explorer page (the new-layer menu, its pages, the add-prop menu).
constexpr int kMenuRowX = 646;
inline int MenuRowY(int row) { return 74 + 51 * row; }
constexpr int kMediaRow = 0, kTextRow = 1; // on the new-layer page
constexpr int kFillRow = 5;
// A new fill layer's rows: "Solid colour" open at the top with its white colour swatch, then the
// "Transform" row's header.
constexpr Area kColourSwatch{230, 96, 150, 28};
constexpr int kPropRowX = 100, kTransformRowY = 158, kTopRowY = 50;
constexpr Area kTopPropRow{0, 44, 533, 40};             // the first prop row's header
constexpr int kVideoRow = 0, kImageRow = 1;             // on the media page
constexpr int kShapeFolderRow = 4, kVectorShapeRow = 1; // on the new-layer page, then its Shape page
constexpr int kChooserFirstRowX = 132, kChooserFirstRowY = 130;
constexpr int kChooserOpenX = 1168, kChooserOpenY = 662;
constexpr int kChooserPathX = 600, kChooserPathY = 88; // the path line
constexpr int kAddPropX = 266, kAddPropY = 402;        // under the selected layer's rows
// A new text layer's Text row, then its text field once the row is open.
constexpr int kTextRowX = 74, kTextRowY = 400;
constexpr int kTextFieldX = 338, kTextFieldY = 204;
constexpr int kPlayX = 906, kPlayY = 690;
// The viewer, where the preview is drawn, and the band a new text layer's text takes in it.
constexpr Area kViewer{660, 6, 490, 270};
constexpr Area kTextArea{700, 100, 410, 80};
// A new text layer's transform row (its header, above the open Text row), its 3D icon, and the
// property panel's undo button.
constexpr int k3DIconX = 426, kTransformHeaderY = 64;
// A new vector shape's transform row, under its open Shape row.
constexpr int kShapeTransformHeaderY = 466;
// The top-left corner of the viewer, outside a disc that fills the viewer's height.
constexpr Area kViewerCorner{662, 8, 24, 24};
// The middle of the viewer, where the 3D tool draws its arrows for a centred layer (inside the
// selected layer's red outline along the viewer's edge).
constexpr Area kViewerMiddle{855, 95, 110, 90};
constexpr int kPanelUndoX = 472, kPanelUndoY = 21;

// The project menu (the layers button over the node strip) and its account entries.
constexpr int kProjectMenuX = 1170, kProjectMenuY = 309;
constexpr int kProjectMenuRowX = 1050;
constexpr int kShareRowY = 526, kTutorialsRowY = 626, kAccountRowY = 676;
constexpr int kPanelBackX = 25, kPanelBackY = 25; // the account screens' header

} // namespace QvTest::EditorMap

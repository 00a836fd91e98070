#pragma once
// Where a person finds the home screen's controls in the 1280 x 720 window, in window pixels
// from the top-left corner.
#include "WindowDriver.h"

namespace QvTest::HomeMap {

constexpr Area kNewProject{24, 100, 520, 150}; // the new-project button
constexpr int kNewProjectX = 280, kNewProjectY = 175;
constexpr int kChoosePROX = 840, kChoosePROY = 490; // the first run's PRO choice
// The first row of the project library (list layout) and its menu button.
constexpr Area kFirstRow{16, 324, 1248, 96};
constexpr int kFirstRowX = 600, kFirstRowY = 370;
constexpr int kFirstRowMoreX = 1235, kFirstRowMoreY = 371;
// The rows of a tile's menu, from the top: reveal, export video, archive, open as template,
// delete, duplicate, rename.
inline int TileMenuY(int row) { return 174 + 84 * row; }
constexpr int kTileMenuX = 80;
constexpr int kDeleteRow = 4, kDuplicateRow = 5, kRenameRow = 6;
constexpr int kConfirmX = 743, kConfirmY = 425; // the pop-up's confirm button
// The load menu's archive entry, and the file chooser over the home screen: its first row and
// its Open button.
constexpr int kLoadX = 670, kLoadY = 175;
constexpr int kLoadArchiveX = 100, kLoadArchiveY = 594;
constexpr int kChooserRowX = 150, kChooserRowY = 184;
constexpr int kChooserOpenX = 1123, kChooserOpenY = 638;
// The editor's home button, at the right end of its tool bar.
constexpr int kEditorHomeX = 1253, kEditorHomeY = 691;

// The top row's pencil (the second layer's feedback view) and gear (the settings page).
constexpr int kFeedbackViewX = 1098, kSettingsX = 1236, kTopIconY = 40;

// The privacy agreement of the first start: its Agree and Disagree buttons, then, after a
// refusal, Read again and Quit in the same row.
constexpr Area kPrivacyAgree{650, 506, 220, 52};
constexpr int kPrivacyAgreeX = 760, kPrivacyAgreeY = 532;
constexpr int kPrivacyDisagreeX = 520, kPrivacyDisagreeY = 532;
constexpr Area kPrivacyReadAgain{650, 416, 220, 52};
constexpr int kPrivacyReadAgainX = 760, kPrivacyReadAgainY = 442;
// The accent blue of the agreement's main buttons.
inline bool IsAccentBlue(Rgb p) { return p.b > 215 && p.r > 45 && p.r < 95 && p.g > 110 && p.g < 155; }

// The new-project button's blue.
inline bool IsHomeBlue(Rgb p) { return p.b > 140 && p.b < 180 && p.r < 30 && p.g > 55 && p.g < 100; }

} // namespace QvTest::HomeMap

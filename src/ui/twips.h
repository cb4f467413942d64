#pragma once

// Layout positions are kept in twips: 1440 to the inch, 15 to a pixel at
// 96 dpi. Qt's high-DPI scaling takes care of other screens.
constexpr int kTwipsPerPixel = 15;
constexpr int twipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

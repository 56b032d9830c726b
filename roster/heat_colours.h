#pragma once
// The colours of the free-period table's heat map, for both front-ends, the picture and the
// workbook: one hue, light to dark, so that the steps read by lightness alone (as they do for
// readers who cannot tell hues apart, and in a grey print), and for every step the text colour
// that reads best on it. No toolkit: plain RGB.

#include <cstdint>

namespace tavolin {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// 0 is the plain table (nobody free); 1 to heatStepCount darker and darker.
inline constexpr int heatStepCount = 5;

// The cell's background at a step: white at 0, then the blues. A step out of range is clamped.
Rgb heatBackground(int step);
// The text colour on that background: black or white, whichever contrasts more with it.
Rgb heatText(int step);

// The contrast ratio of two colours as accessibility guidelines define it: 1 (none) to 21 (black
// on white); text wants at least 4.5.
double contrastRatio(Rgb a, Rgb b);
// Relative luminance, 0 (black) to 1 (white), of an sRGB colour.
double relativeLuminance(Rgb colour);

// "颜色越深，空闲的人越多" (UTF-8).
const char* heatLegendText();

}  // namespace tavolin

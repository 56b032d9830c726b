#include "roster/heat_colours.h"

#include <algorithm>
#include <cmath>

namespace tavolin {

namespace {

constexpr Rgb white{0xFF, 0xFF, 0xFF};
constexpr Rgb black{0x00, 0x00, 0x00};

// Lightness (CIE L*) about 93, 78, 58, 46 and 20: the first step stays clearly apart from the
// white of an empty slot, and the text colour changes between the third and the fourth.
constexpr Rgb steps[heatStepCount + 1] = {
    white,
    {0xDE, 0xEB, 0xF7},
    {0x9E, 0xCA, 0xE1},
    {0x42, 0x92, 0xC6},
    {0x21, 0x71, 0xB5},
    {0x08, 0x30, 0x6B},
};

double linear(std::uint8_t channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgb heatBackground(int step) {
    return steps[std::clamp(step, 0, heatStepCount)];
}

Rgb heatText(int step) {
    const Rgb background = heatBackground(step);
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

double relativeLuminance(Rgb colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

double contrastRatio(Rgb a, Rgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const char* heatLegendText() {
    return "颜色越深，空闲的人越多";
}

}  // namespace tavolin

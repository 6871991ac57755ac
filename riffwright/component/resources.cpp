#include "component/resources.h"

#include <cmath>

#include "component/identities.h"

namespace {

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kOutline = 0xFF15171A;
constexpr uint32_t kSlate = 0xFF2E3440;
constexpr uint32_t kChalk = 0xFFD8DEE9;
constexpr uint32_t kStripeLight = 0xFFF5F5F5;
constexpr uint32_t kStripeDark = 0xFF1E1E1E;
constexpr uint32_t kRecord = 0xFFD8434B;

constexpr int kSize = 32;
constexpr int kLeft = 3;
constexpr int kRight = 28;

// A clapperboard: the slate below, the fixed striped bar on it, the striped arm raised open
// from its hinge on the left.
uint32_t ClapperPixel(int x, int y)
{
    const bool inWidth = x >= kLeft && x <= kRight;
    const bool edgeX = x == kLeft || x == kRight;

    // Arm: five rows thick about a centre line that rises from the hinge to the right.
    if (inWidth) {
        const double centre = 6.0 - (x - kLeft) * 0.24;
        const double offset = y - centre;
        if (std::fabs(offset) <= 2.5) {
            if (std::fabs(offset) > 1.5 || edgeX) return kOutline;
            const int stripe = static_cast<int>(std::floor((x - kLeft + offset) / 4.0));
            return stripe % 2 == 0 ? kStripeLight : kStripeDark;
        }
    }
    // Fixed bar.
    if (inWidth && y >= 9 && y <= 12) {
        if (y == 9 || y == 12 || edgeX) return kOutline;
        return (x + y) % 8 < 4 ? kStripeLight : kStripeDark;
    }
    // Slate with chalk fields and a record mark.
    if (inWidth && y >= 13 && y <= 28) {
        if (y == 28 || edgeX) return kOutline;
        if ((y == 16 || y == 21) && x >= 6 && x <= 25) return kChalk;
        if (x == 15 && y >= 16 && y <= 21) return kChalk;
        const double dx = x - 22.0, dy = y - 25.0;
        if (dx * dx + dy * dy <= 5.0) return kRecord;
        return kSlate;
    }
    return kClear;
}

CanvasImage MakeClapperIcon()
{
    CanvasImage image;
    image.width = kSize;
    image.height = kSize;
    image.pixels.resize(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) image.pixels[y * kSize + x] = ClapperPixel(x, y);
    return image;
}

}  // namespace

const CanvasImage* LoadIconResource(int id)
{
    if (id != IDI_RIFFWRIGHT) return nullptr;
    static const CanvasImage icon = MakeClapperIcon();
    return &icon;
}

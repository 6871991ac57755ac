// The control's icon: a silver disc with a blue sheen around its hub, made once on first use.
#include <cmath>

#include "PswrightObj.h"

namespace {

uint32_t Blend(uint32_t a, uint32_t b, double t)
{
    auto channel = [&](int shift) {
        double ca = (a >> shift) & 0xFF;
        double cb = (b >> shift) & 0xFF;
        return static_cast<uint32_t>(ca + (cb - ca) * t + 0.5) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

CanvasImage DrawDisc()
{
    constexpr int kSize = PswrightObj::kSizePixels;
    CanvasImage image{kSize, kSize, std::vector<uint32_t>(kSize * kSize, 0)};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            double dx = x + 0.5 - kSize / 2.0;
            double dy = y + 0.5 - kSize / 2.0;
            double r = std::hypot(dx, dy);
            uint32_t pixel = 0;  // transparent outside the disc and in its hole
            if (r <= 15.0 && r >= 3.0) {
                if (r > 14.0)
                    pixel = 0xFF56606C;  // rim
                else if (r < 6.0)
                    pixel = 0xFF9AA4AE;  // hub
                else                     // the sheen turns with the angle, brightest on the diagonals
                    pixel = Blend(0xFFD6DCE2, 0xFF6FA8E8, std::pow(std::sin(2.0 * std::atan2(dy, dx)), 2.0));
            }
            image.pixels[y * kSize + x] = pixel;
        }
    }
    return image;
}

}  // namespace

const CanvasImage* PswrightObj::Icon()
{
    static const CanvasImage icon = DrawDisc();
    return &icon;
}

// The control's icon: a teal tile with rounded corners, a white play mark and a wave under
// it, made once on first use.
#include <algorithm>
#include <cmath>

#include "AsfwrightObj.h"

namespace {

bool InsideRoundedSquare(double x, double y, double size, double radius)
{
    double cx = std::clamp(x, radius, size - radius);
    double cy = std::clamp(y, radius, size - radius);
    return std::hypot(x - cx, y - cy) <= radius;
}

// The play mark: a triangle pointing right, corners (10, 7), (10, 21) and (23, 14).
bool InsidePlayMark(double x, double y)
{
    if (x < 10.0 || x > 23.0) return false;
    double halfHeight = 7.0 * (23.0 - x) / 13.0;
    return std::abs(y - 14.0) <= halfHeight;
}

CanvasImage DrawTile()
{
    constexpr int kSize = AsfwrightObj::kSizePixels;
    CanvasImage image{kSize, kSize, std::vector<uint32_t>(kSize * kSize, 0)};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            double px = x + 0.5;
            double py = y + 0.5;
            uint32_t pixel = 0;  // transparent outside the tile
            if (InsideRoundedSquare(px, py, kSize, 6.0)) {
                // Lighter at the top, as if lit from above.
                uint32_t green = 0x9A - static_cast<uint32_t>(y * 2);
                pixel = 0xFF000000u | (0x1Cu << 16) | (green << 8) | 0xB0u;
                double wave = 25.5 + 1.6 * std::sin((px - 6.0) * 0.55);
                if (InsidePlayMark(px, py))
                    pixel = 0xFFFFFFFF;
                else if (px > 6.0 && px < 26.0 && std::abs(py - wave) < 0.9)
                    pixel = 0xFFCFEFF5;
            }
            image.pixels[y * kSize + x] = pixel;
        }
    }
    return image;
}

}  // namespace

const CanvasImage* AsfwrightObj::Icon()
{
    static const CanvasImage icon = DrawTile();
    return &icon;
}

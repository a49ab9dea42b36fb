#include "tools/icons/SampleScene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// Coordinates are picture pixels, y down; heights of the layers are fractions of the picture.

namespace orv::icons {
namespace {

// A small seeded generator (SplitMix64), so that the picture is the same on every machine;
// the standard distributions are not specified bit for bit.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    // Uniform in [0, 1).
    double Next() {
        m_state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / static_cast<double>(1ULL << 53);
    }

    double Between(double low, double high) { return low + (high - low) * Next(); }

private:
    std::uint64_t m_state;
};

// A ridge line by midpoint displacement: `points` heights (picture pixels) spread evenly over
// the width, around `base`, the displacement shrinking by `roughness` at each halving.
std::vector<double> Ridge(Random& random, int points, double base, double amplitude,
                          double roughness) {
    std::vector<double> heights(points, base);
    heights.front() = base + random.Between(-amplitude, amplitude) / 2;
    heights.back() = base + random.Between(-amplitude, amplitude) / 2;
    double spread = amplitude;
    for (int step = points - 1; step > 1; step /= 2) {
        for (int left = 0; left + step < points; left += step) {
            const int mid = left + step / 2;
            heights[mid] =
                (heights[left] + heights[left + step]) / 2 + random.Between(-spread, spread) / 2;
        }
        spread *= roughness;
    }
    return heights;
}

// The closed area under a ridge line, down to the bottom of the picture.
QPainterPath AreaBelow(const std::vector<double>& heights, int width, int height) {
    QPainterPath path;
    const double dx = static_cast<double>(width) / (heights.size() - 1);
    path.moveTo(0, height);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        path.lineTo(i * dx, heights[i]);
    }
    path.lineTo(width, height);
    path.closeSubpath();
    return path;
}

// The height of a ridge line at x (picture pixels), interpolated between its points.
double HeightAt(const std::vector<double>& heights, int width, double x) {
    const double position = x / width * (heights.size() - 1);
    const auto i = std::min(static_cast<std::size_t>(position), heights.size() - 2);
    const double t = position - i;
    return heights[i] * (1 - t) + heights[i + 1] * t;
}

void DrawSky(QPainter& painter, int width, int height) {
    QLinearGradient sky(0, 0, 0, height * 0.7);
    sky.setColorAt(0.0, QColor(0x1c, 0x46, 0x88));
    sky.setColorAt(0.55, QColor(0x6a, 0xa4, 0xda));
    sky.setColorAt(0.85, QColor(0xe8, 0xd4, 0xb8));
    sky.setColorAt(1.0, QColor(0xfa, 0xc8, 0x94));
    painter.fillRect(QRect(0, 0, width, height), sky);
}

void DrawSun(QPainter& painter, int width, int height) {
    const QPointF centre(width * 0.78, height * 0.30);
    QRadialGradient glow(centre, width * 0.32);
    glow.setColorAt(0.0, QColor(255, 246, 214, 200));
    glow.setColorAt(0.25, QColor(255, 226, 170, 90));
    glow.setColorAt(1.0, QColor(255, 220, 160, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawRect(QRect(0, 0, width, height));
    painter.setBrush(QColor(0xff, 0xfb, 0xec));
    painter.drawEllipse(centre, width * 0.032, width * 0.032);
}

// Soft clouds: clusters of translucent white puffs in the upper sky.
void DrawClouds(QPainter& painter, Random& random, int width, int height) {
    painter.setPen(Qt::NoPen);
    for (int cloud = 0; cloud < 7; ++cloud) {
        const double cx = random.Between(0.02, 0.98) * width;
        const double cy = random.Between(0.08, 0.34) * height;
        const double size = random.Between(0.05, 0.09) * width;
        for (int puff = 0; puff < 14; ++puff) {
            const QPointF at(cx + random.Between(-1.6, 1.6) * size,
                             cy + random.Between(-0.3, 0.1) * size);
            const double radius = size * random.Between(0.3, 0.7);
            QRadialGradient gradient(at, radius);
            gradient.setColorAt(0.0, QColor(255, 255, 255, 120));
            gradient.setColorAt(0.6, QColor(255, 250, 244, 60));
            gradient.setColorAt(1.0, QColor(255, 250, 244, 0));
            painter.setBrush(gradient);
            painter.drawEllipse(at, radius * 1.6, radius * 0.7);
        }
    }
}

void FillLayer(QPainter& painter, const QPainterPath& area, double top, double bottom,
               const QColor& upper, const QColor& lower) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, upper);
    gradient.setColorAt(1, lower);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(area);
}

// Small conifers standing on a ridge line, darker than the hill behind them.
void DrawTrees(QPainter& painter, Random& random, const std::vector<double>& ridge, int width,
               int height) {
    painter.setPen(Qt::NoPen);
    double x = random.Between(0, 30);
    while (x < width) {
        const double treeHeight = random.Between(0.022, 0.05) * height;
        const double halfWidth = treeHeight * 0.28;
        const double ground = HeightAt(ridge, width, x) + treeHeight * 0.25;
        const int shade = static_cast<int>(random.Between(0x30, 0x48));
        painter.setBrush(QColor(shade / 2, shade + 0x10, shade / 2));
        QPainterPath tree;
        tree.moveTo(x, ground - treeHeight);
        tree.lineTo(x + halfWidth, ground);
        tree.lineTo(x - halfWidth, ground);
        tree.closeSubpath();
        painter.drawPath(tree);
        // Trees grow in groups, with open meadow between them.
        x += random.Next() < 0.88 ? random.Between(5, 12) : random.Between(50, 140);
    }
}

// Blades of grass on the near hill: short slanted strokes in varying greens, denser and
// longer towards the bottom edge (nearer the viewer).
void DrawGrass(QPainter& painter, Random& random, const QPainterPath& hill,
               const std::vector<double>& ridge, int width, int height) {
    painter.save();
    painter.setClipPath(hill);
    for (int blade = 0; blade < 5200; ++blade) {
        const double x = random.Between(0, width);
        const double top = HeightAt(ridge, width, x);
        const double depth = std::pow(random.Next(), 0.7);
        const double y = top + depth * (height - top);
        const double length = 3 + 9 * depth;
        const double lean = random.Between(-0.35, 0.35) * length;
        const int green = static_cast<int>(random.Between(0x60, 0xb0));
        painter.setPen(QPen(QColor(green / 2, green, green / 5, 150), 1.0 + depth * 0.6));
        painter.drawLine(QPointF(x, y), QPointF(x + lean, y - length));
    }
    painter.restore();
}

} // namespace

QImage DrawSampleScene(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Random random(20261213);

    DrawSky(painter, width, height);
    DrawSun(painter, width, height);
    DrawClouds(painter, random, width, height);

    const int points = 257;
    const auto farMountains = Ridge(random, points, height * 0.53, height * 0.30, 0.62);
    FillLayer(painter, AreaBelow(farMountains, width, height), height * 0.40, height * 0.66,
              QColor(0x8c, 0x9a, 0xc0), QColor(0xc4, 0xc4, 0xcc));
    const auto nearMountains = Ridge(random, points, height * 0.60, height * 0.26, 0.58);
    FillLayer(painter, AreaBelow(nearMountains, width, height), height * 0.52, height * 0.72,
              QColor(0x5e, 0x74, 0x9a), QColor(0x8c, 0x9c, 0xa6));

    const auto meadow = Ridge(random, points, height * 0.70, height * 0.12, 0.45);
    FillLayer(painter, AreaBelow(meadow, width, height), height * 0.66, height * 0.86,
              QColor(0x6c, 0x9a, 0x4c), QColor(0x4a, 0x7c, 0x34));
    DrawTrees(painter, random, meadow, width, height);

    const auto nearHill = Ridge(random, points, height * 0.82, height * 0.10, 0.35);
    const QPainterPath nearArea = AreaBelow(nearHill, width, height);
    FillLayer(painter, nearArea, height * 0.74, height, QColor(0x5c, 0x9a, 0x34),
              QColor(0x24, 0x52, 0x16));
    DrawGrass(painter, random, nearArea, nearHill, width, height);
    painter.end();
    return image;
}

} // namespace orv::icons

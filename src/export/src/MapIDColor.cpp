/*
 * Hands out one colour per map identifier and remembers it, so asking again with an equal
 * identifier returns the same colour. New identifiers take a random entry out of a shrinking
 * palette; once that is empty, colours are drawn freely and may repeat.
 */
#include "export/src/MapIDColor.h"

#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <cmath>

namespace Qvx {

struct MapIDColor::Impl_
{
    QMap<MapID, QColor> given;
    QList<QColor> palette;
};

MapIDColor* MapIDColor::instance()
{
    static MapIDColor colors;
    return &colors;
}

MapIDColor::MapIDColor()
    : impl_(std::make_unique<Impl_>())
{
    // Blue varies fastest: the list starts with (1, 1, 1), (1, 1, 0.5), (1, 1, 0) and ends with
    // black.
    static const double levels[] = { 1.0, 0.5, 0.0 };
    for (double r : levels)
        for (double g : levels)
            for (double b : levels)
                impl_->palette.append(QColor::fromRgbF(r, g, b, 1.0));
}

MapIDColor::~MapIDColor() = default;

QList<QColor> MapIDColor::remainingPalette() const
{
    return impl_->palette;
}

QColor MapIDColor::colorFor(const MapID& mapId)
{
    const auto found = impl_->given.constFind(mapId);
    if (found != impl_->given.constEnd())
        return *found;
    // Drawn in [0, 32767], the range the index formula is written for; the platform's RAND_MAX may be far
    // larger and would index past the palette.
    auto draw = [] { return float(QRandomGenerator::global()->bounded(32768)); };
    QColor color;
    if (!impl_->palette.isEmpty()) {
        // With 27 colours left, a draw of 0 gives index 0, 16384 gives 13 and 32767 gives 26, so
        // the index stays inside the list.
        const float scaled = draw() / 32767.f * float(impl_->palette.size() - 1);
        const int index = int(std::floor(double(scaled) + 0.5));
        color = impl_->palette.takeAt(index);
    } else {
        auto component = [&] { return int(std::floor(double(draw() / 32767.f * 255.f) + 0.5)); };
        const int blue = component(), green = component(), red = component();
        color = QColor(red, green, blue, 255);
    }
    impl_->given.insert(mapId, color);
    return color;
}

} // namespace Qvx

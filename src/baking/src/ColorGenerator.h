#pragma once

// Colours handed out one after the other to the meshes or sources of a colour-map bake. A generator serves one
// scene walk on one thread.

#include <QColor>
#include <QRandomGenerator>

namespace Qvx::Baking {

enum ColorGeneratorKind : int
{
    Random = 0,
    HueShift = 1,
    Grayscale = 2,
};

class ColorGenerator
{
public:
    virtual ~ColorGenerator() = default;
    virtual QColor next() = 0;
};

// Steps the HSL components named by `flags` (1 hue, 2 saturation, 4 lightness) by 1 / count after each colour;
// nothing wraps, so a component past 1 makes an invalid colour, which reads (0, 0, 0).
class HSLColorGenerator : public ColorGenerator
{
public:
    HSLColorGenerator(int count, float hue, float saturation, float lightness, int flags);
    QColor next() override;

private:
    float step_;
    float hue_;
    float saturation_;
    float lightness_;
    int flags_;
};

// A seeded random generator of its own (so no other user of randomness on the thread shifts its colours); each
// colour draws blue, green, then red from it.
class RandomColorGenerator : public ColorGenerator
{
public:
    explicit RandomColorGenerator(unsigned int seed);
    QColor next() override;

private:
    QRandomGenerator random_;
};

} // namespace Qvx::Baking

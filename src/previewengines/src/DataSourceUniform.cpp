/*
 * Hashes a uniform colour source and makes its swatch. The hash folds the uid, the opacity and the
 * three colour components. createComputation reads the source at once and turns it into a plain
 * QColor, so the computation it returns holds no reference to the document and shows the colour as
 * it was when asked for.
 */
#include "previewengines/src/DataSourceUniform.h"

#include "data/src/Object.h"
#include "datautils/src/PreviewsUtils.h"
#include "paintdata/src/DataSources.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "utils/src/ColorConversions.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qvx::PreviewEngines {

namespace {

constexpr uint64_t kMultiplier = 0xc6a4a7935bd1e995ULL;

uint64_t floatWord(float value)
{
    // 0.0 and -0.0 hash alike.
    if (value == 0.0f)
        return 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Mixes one word into the running hash. The multiply and add after the xor make the order count:
// red 1, green 0 folds differently from red 0, green 1.
void fold(uint64_t& hash, uint64_t k)
{
    k *= kMultiplier;
    k ^= k >> 47;
    k *= kMultiplier;
    hash ^= k;
    hash *= kMultiplier;
    hash += 0xe6546b64;
}

class DataSourceUniformComputation : public IPreviewsComputation
{
public:
    explicit DataSourceUniformComputation(QColor color)
        : color_(color)
    {
    }
    QMap<QString, QImage> compute(const PreviewComputationHints& hints) override
    {
        // A size with a zero or negative side still answers under the default key, with a null
        // image.
        if (hints.size.isEmpty())
            return { { kDefaultPreviewKey, QImage() } };
        QImage swatch(hints.size, QImage::Format_ARGB32);
        swatch.fill(color_);
        return { { kDefaultPreviewKey, swatch } };
    }

private:
    QColor color_;
};

} // namespace

uint64_t DataSourceUniform::stateHash(const Object& object)
{
    const PaintData::DataSourceUniform* source = object.as<PaintData::DataSourceUniform>();
    uint64_t hash = 0;
    // With the uid folded in, two sources of the same colour and opacity do not share a hash.
    fold(hash, object.uid());
    fold(hash, floatWord(source->opacity));
    for (int i = 0; i < 3; ++i)
        fold(hash, floatWord(source->color[i]));
    return hash;
}

IPreviewsComputation* DataSourceUniform::createComputation(const Object& object, const PreviewComputationHints&)
{
    const PaintData::DataSourceUniform* source = object.as<PaintData::DataSourceUniform>();
    return new DataSourceUniformComputation(
        displayColor(source->color[0], source->color[1], source->color[2], source->opacity));
}

QColor DataSourceUniform::displayColor(float red, float green, float blue, float opacity)
{
    // A negative component shows as its magnitude, so -0.5 looks like 0.5. The clamp comes after
    // the encoding and brings a bright value such as 4.0 down to 1.0, as fromRgbF needs 0..1.
    const Color3 encoded = clamp01(linearToSrgb(Color3 { std::fabs(red), std::fabs(green), std::fabs(blue) }));
    QColor color = QColor::fromRgbF(encoded[0], encoded[1], encoded[2], 1.0);
    // Qt refuses an alpha outside 0..1 (and NaN) with a warning and keeps the old one.
    color.setAlphaF(opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f);
    return color;
}

} // namespace Qvx::PreviewEngines

#pragma once

// The parameters every baker shares: output size (base-two exponents), UV set (with the hidden "UV max" that
// bounds its names), dilation width, diffusion and UDIM tile. Every baker's own parameter class derives from it.
// Same threading as the bag: the creating thread only.

#include "baking/src/Bag.h"

#include <QSize>

namespace Qvx::Baking {

class BakerProperties : public Properties::Bag
{
    Q_OBJECT

public:
    explicit BakerProperties(const QString& name = QString(), QObject* parent = nullptr);

    // Pixels per side: each exponent clamped to 5..13, so 32 to 8192.
    QSize outputSize() const;
    int uvSet() const;
    // Never negative.
    int dilationWidth() const;
    bool applyDiffusion() const;
    // Zero-based column and row of the UDIM tile text; (0, 0) for anything but a number above 1000.
    QSize udimTile() const;

    // The names "UV 0" to "UV n-1".
    static QStringList uvSetNames(int count);

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking

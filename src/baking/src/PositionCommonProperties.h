#pragma once

// The position parameters shared by the position bakers: all axes or one, which axis, and how positions are
// normalised (box or sphere, per material or over the whole scene). Lives as long as its bag and on its thread.

#include "baking/src/Bag.h"

#include <QObject>

namespace Qvx::Baking {

class PositionCommonProperties : public QObject
{
    Q_OBJECT

public:
    // Follows the bag's value changes from now on; the bag must outlive it.
    explicit PositionCommonProperties(Properties::Bag& bag);

    // Adds "Mode", "Axis", "Normalization" and "NormalizationScale" under the bag's root ("Axis" disabled).
    void defineProperties();

private slots:
    // "Axis" is enabled exactly while "Mode" is 1 (one axis).
    void onValueChanged_(const Qvx::Properties::Bag::PropertyID& id, const QVariant& value);

private:
    Properties::Bag* bag_;
};

} // namespace Qvx::Baking

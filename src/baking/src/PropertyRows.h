#pragma once

// The table form in which parameter classes declare their rows. Same threading as the bag.

#include "baking/src/Bag.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace Qvx::Baking::detail {

// The largest single-precision float, the open maximum of distances that are not relative to the bounding box.
constexpr double kUnboundedDistance = 3.4028234663852886e38;

struct PropertyRow
{
    int type;
    const char* key;
    QString label;
    // None when null.
    QString tooltip;
    QVariant defaultValue;
    // Set in this order, before the default.
    std::vector<std::pair<QString, QVariant>> attributes;
    bool enabled = true;
};

// Adds each row under the bag's root: tooltip, attributes, default (recorded as the key's default), then the
// enabled flag.
void addRows(Properties::Bag& bag, const std::vector<PropertyRow>& rows);

// The enabled flag of the key's property, when the bag has one.
void setEnabled(Properties::Bag& bag, const char* key, bool enabled);

// The attributes of a file-path row reading files of a data type ("image" or "mesh").
std::vector<std::pair<QString, QVariant>> fileAttributes(const QString& dataType);

} // namespace Qvx::Baking::detail

/*
 * Turns table rows into properties of a bag and builds the attributes that file-path rows carry.
 */
#include "baking/src/PropertyRows.h"

#include "baking/src/BakeUtilities.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking::detail {

void addRows(Properties::Bag& bag, const std::vector<PropertyRow>& rows)
{
    for (const PropertyRow& row : rows) {
        QtVariantProperty* property = bag.addProperty(row.type, row.key, bag.rootProperty(), row.label);
        // When the bag returns no property, the row is skipped whole: neither its attributes nor
        // its default are set.
        if (!property)
            continue;
        if (!row.tooltip.isNull())
            property->setToolTip(row.tooltip);
        for (const auto& [name, value] : row.attributes)
            bag.setAttribute(row.key, name, value);
        bag.setValue(row.key, row.defaultValue);
        // A true flag changes nothing and leaves the property in the state addProperty gave it.
        if (!row.enabled)
            property->setEnabled(false);
    }
}

void setEnabled(Properties::Bag& bag, const char* key, bool enabled)
{
    if (QtVariantProperty* property = bag.property(key))
        property->setEnabled(enabled);
}

std::vector<std::pair<QString, QVariant>> fileAttributes(const QString& dataType)
{
    QString filter;
    QString defaultFilter;
    // Any data type other than "mesh" gets the image filters, not just "image".
    if (dataType == QStringLiteral("mesh"))
        setMeshFileFilters(filter, defaultFilter);
    else
        setImageFileFilters(filter, defaultFilter);
    return { { QStringLiteral("datatype"), dataType }, { QStringLiteral("filter"), filter },
        { QStringLiteral("defaultfilter"), defaultFilter } };
}

} // namespace Qvx::Baking::detail

#include "k7script/src/ResourcePickerPlugin.h"

#include <QMenu>

namespace Qvx {

ResourcePickerPlugin::ResourcePickerPlugin(QObject* parent)
    : QObject(parent)
{
}

ResourcePickerPlugin::~ResourcePickerPlugin() = default;

int ResourcePickerPlugin::filters() const
{
    return filters_;
}

void ResourcePickerPlugin::setFilters(int filters)
{
    if (filters == filters_)
        return;
    filters_ = filters;
    emit filtersChanged();
}

QString ResourcePickerPlugin::refineQuery() const
{
    return refineQuery_;
}

void ResourcePickerPlugin::setRefineQuery(const QString& query)
{
    if (query == refineQuery_)
        return;
    refineQuery_ = query;
    emit refineQueryChanged();
}

bool ResourcePickerPlugin::requestResourceFromUrl(const QVariant& /*url*/)
{
    return false; // no resource lookup yet
}

void ResourcePickerPlugin::show(QPoint position)
{
    // The picker's menu when the filter finds nothing, as every filter does until the resource picker exists.
    QMenu menu;
    menu.addAction(QStringLiteral("No resources available"))->setEnabled(false);
    menu.exec(position);
}

} // namespace Qvx

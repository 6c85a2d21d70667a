#include "k7script/src/ResourcePickerPlugin.h"

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourcesManager.h"
#include "resourcesview/src/ResourcePicker.h"
#include "resourcesview/src/ResourcesFilter.h"

#include <QUrl>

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

bool ResourcePickerPlugin::requestResourceFromUrl(const QVariant& url)
{
    const ResourceUrl resourceUrl(url.toUrl(), nullptr);
    if (!resourceUrl.isValid())
        return false;
    AbstractResource* resource = findResourceByUrl(resourceUrl);
    if (!resource || (int(resource->usage()) & filters_) == 0)
        return false;
    announce(resource);
    return true;
}

void ResourcePickerPlugin::show(QPoint position)
{
    ResourcesFilter filter(QStringLiteral("Custom QML picker"), refineQuery_, AbstractResource::Usages(filters_));
    ResourcePicker picker(&filter);
    connect(&picker, &ResourcePicker::resourceSelected, this, &ResourcePickerPlugin::announce);
    picker.popup(position);
}

void ResourcePickerPlugin::announce(AbstractResource* resource)
{
    emit resourceSelected(resource->label(), resource->resourceUrl().absolute().toString());
}

} // namespace Qvx

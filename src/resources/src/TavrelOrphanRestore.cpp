#include "resources/src/ResourceOrphanage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"

namespace Qvx {

ResourceTavrel* restoreTavrelFromOrphanage(const ResourceUrl& url)
{
    ResourceOrphanage* orphanage = ResourceOrphanage::instance();
    if (!orphanage)
        return nullptr;
    AbstractResource* restored = orphanage->restore(url, ResourceTavrel::staticMetaObject,
        ResourceOrphanage::PartFactory([](const QString& name, const QUrl& location, ResourceContext* context,
                                           const QByteArray& version) {
            auto [package, graph] = ResourceTavrelPackage::createForGraph(name, location, context, version);
            if (package)
                package->setUsage(AbstractResource::MATERIAL);
            return std::make_pair(Owner<AbstractResource>(std::move(package)), static_cast<AbstractResource*>(graph));
        }));
    // No qobject_cast: a reset on another thread may delete the orphan once the restore has returned, and the
    // restore only gives back resources of the kind asked for.
    return static_cast<ResourceTavrel*>(restored);
}

} // namespace Qvx

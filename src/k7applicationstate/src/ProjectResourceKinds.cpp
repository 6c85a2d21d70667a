#include "k7applicationstate/src/ProjectResourceKinds.h"

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "shaders/src/ResourceShader.h"

namespace Qvx {

template <typename T>
Owner<AbstractResource> ProjectResourceKinds::restoreFromVersionData(const QString& urlText, ResourceContext* context)
{
    const ResourceUrl url(urlText, context);
    if (!context || !url.isValid() || url.version().isEmpty())
        return {};
    const ResourceUrl location = url.versionDataUrl(context->archive());
    if (location.isNull() || !location.exists())
        return {};
    return Owner<AbstractResource>(T::create(url.relativePath(), location.toArchiveUrl(), context, url.version()));
}

template Owner<AbstractResource> ProjectResourceKinds::restoreFromVersionData<ResourceShader>(
    const QString&, ResourceContext*);
template Owner<AbstractResource> ProjectResourceKinds::restoreFromVersionData<ResourceTavrelPackage>(
    const QString&, ResourceContext*);

void ProjectResourceKinds::install()
{
    ResourceList::setRestoreProcedure(
        QString::fromLatin1(ResourceShader::staticMetaObject.className()), restoreFromVersionData<ResourceShader>);
    ResourceList::setRestoreProcedure(QString::fromLatin1(ResourceTavrelPackage::staticMetaObject.className()),
        restoreFromVersionData<ResourceTavrelPackage>);
}

} // namespace Qvx

/*
 * Registers a restoreFromVersionData instantiation with ResourceList for each of two resource
 * classes, so lists can rebuild them.
 */
#include "k7applicationstate/src/ProjectResourceKinds.h"

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/VersionDataRestore.h"
#include "shaders/src/ResourceShader.h"

namespace Qvx {

void ProjectResourceKinds::install()
{
    // The key comes from the class's meta-object, so renaming the class changes the name its
    // procedure is registered under.
    ResourceList::setRestoreProcedure(
        QString::fromLatin1(ResourceShader::staticMetaObject.className()), restoreFromVersionData<ResourceShader>);
    ResourceList::setRestoreProcedure(QString::fromLatin1(ResourceTavrelPackage::staticMetaObject.className()),
        restoreFromVersionData<ResourceTavrelPackage>);
}

} // namespace Qvx

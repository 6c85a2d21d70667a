/*
 * Implements a preset that holds a stack of mask actions and puts it on a layer. It is built
 * either from an existing stack or from a file, and both ways go through a static function that
 * checks the new object before handing over its ownership. apply makes a fresh copy in the layer's
 * own context and then either replaces the layer's mask or adds to it, with every change made
 * through the modifier inside one macro.
 */
#include "smartmask/src/SmartMask.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MeshMapReferences.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/VersionDataRestore.h"
#include "smartmask/src/SmartMaskLog.h"

namespace Qvx {

// The stack is captured by value, so the function stays usable if the base class calls it after
// the constructor has returned.
SmartMask::SmartMask(const QString& name, const Object& actionsStack, ResourceContext* context, bool)
    : DataPreset(
        name, [actionsStack](DataContext& data) { return SmartMaskDef::createContent(data, actionsStack); }, context)
{
}

SmartMask::SmartMask(const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version, bool)
    : DataPreset(name, ResourceUrl(url, nullptr), context, version)
{
}

SmartMask::~SmartMask() = default;

Owner<SmartMask> SmartMask::create(const QString& name, const Object& actionsStack, ResourceContext* context)
{
    return ownResource(validOrDelete(new SmartMask(name, actionsStack, context)));
}

Owner<SmartMask> SmartMask::loadFromFile(
    const QString& name, const QUrl& url, ResourceContext* context, const QByteArray& version)
{
    return ownResource(validOrDelete(new SmartMask(name, url, context, version)));
}

AbstractResource::Usages SmartMask::allowedUsages() const
{
    return Usages(PRESET_MASK);
}

void SmartMask::apply(const Object& layer, DataModifier* modifier, ApplyMode mode, const Object& material)
{
    // The macro is opened before the try block and closed after the handler, so a failed apply
    // leaves it balanced too.
    modifier->startMacro(tr("Apply smart mask '%1'").arg(name()));
    try {
        if (layer.isNull())
            throw DataException("Null object access is invalid.");
        const Object copy = instantiate(layer.context());
        // An unloaded or empty smart mask has nothing to give: the layer keeps its mask.
        if (copy.isNull())
            throw DataException("Smart mask has no mask data to apply");
        // The mesh maps are set on the copy before it is attached to the layer. A material given
        // by the caller takes precedence over the one found from the layer.
        updateLayerMeshMaps(copy, material.isValid() ? material : MaterialPresenter::findMaterial(layer));
        const Object current = layer.getObject("maskActions");
        // With no mask to add to, every mode ends up replacing. The initial mask value is reset
        // only here; when actions are added, the layer keeps its own.
        if (current.isNull() || mode == REPLACE) {
            modifier->setObject(layer, QStringLiteral("maskActions"), copy);
            modifier->setPrimitive(layer, QStringLiteral("maskInitial"), Primitive(PaintData::EnumBase(0)));
        } else {
            // The actions are added in their stored order. A copy with three items whose leading
            // group is empty adds two.
            const std::size_t count = copy.arraySize("items");
            for (std::size_t i = 0; i < count; ++i) {
                const Object action = copy.getObjectAt("items", static_cast<int32_t>(i));
                // A mask stack begins with a group; an empty one adds nothing to a mask that has its own.
                if (i == 0) {
                    const Object group = action.getObject("subStack");
                    if (group.isNull() || group.arraySize("items") == 0)
                        continue;
                }
                // The action still belongs to the copy's own list, so a clone goes into the
                // layer's stack.
                modifier->addObject(current, QStringLiteral("items"), -1, action.clone(layer.context()));
            }
        }
    } catch (const DataException& error) {
        // The error ends here: the caller is not told, and the log is the only trace.
        logDebugError(SmartMaskLog::channel()) << __FILE__ << __LINE__ << error.what();
    }
    modifier->endMacro();
}

void SmartMask::prepareInstance(Object&) { }

void SmartMask::onDataLoaded(const Object&) { }

const QString& SmartMask::fileExtension()
{
    static const QString extension = SmartMaskDef::fileType();
    return extension;
}

const QStringList& SmartMask::fileExtensions()
{
    static const QStringList extensions { fileExtension() };
    return extensions;
}

void registerSmartMaskClasses()
{
    PaintData::registerPaintPresetClasses();
    // Stored data names its class by text, so the procedure is registered under the Qt class name,
    // "Qvx::SmartMask".
    ResourceList::setRestoreProcedure(
        QString::fromLatin1(SmartMask::staticMetaObject.className()), restoreFromVersionData<SmartMask>);
}

} // namespace Qvx

/*
 * Answers questions about the shader instances of the viewer's material and forwards changes to
 * them, through callbacks that may each be left unset. A call first checks the viewer settings
 * pointer and the callback it needs; without them it returns an empty value or does nothing.
 * Instance data comes from the material's "shaders" array and the resource from a separate
 * callback, both looked up with the same index. The tweaks delegate needs both, and the export of
 * definitions combines them with the document's texture sets. Data exceptions are logged and
 * turned into empty results, so they do not reach the caller.
 */
#include "painteditor/src/ResourceShaderFetcherImpl.h"

#include "data/src/DataException.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/ITweaksDelegate.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "painteditor/src/ViewerSettings.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceMetaData.h"
#include "shaders/src/ResourceShader.h"
#include "shadertweaks/src/ShaderTweaksDelegate.h"
#include "shadertweaks/src/ShaderVariants.h"

#include <QSharedPointer>
#include <QVariantMap>
#include <utility>

namespace Qvx {

namespace {

// Kept with the resource for the run, never written to its side file.
const ResourceMetaData::Key& delegateKey()
{
    static const ResourceMetaData::Key key(
        QString::fromLatin1(ResourceShaderFetcherImpl::delegateKeyName()), ResourceMetaData::Key::NoEntry);
    return key;
}

// Qt declares the shared pointers of QObject classes itself; the name is registered on first use.
void registerDelegateType()
{
    static const int type
        = qRegisterMetaType<QSharedPointer<ITweaksDelegate>>("QSharedPointer<Qvx::ITweaksDelegate>");
    (void)type;
}

} // namespace

ResourceShaderFetcherImpl::ResourceShaderFetcherImpl(QObject* viewerSettings, Settings settings)
    : viewerSettings_(viewerSettings)
    , settings_(std::move(settings))
{
}

namespace {

// Each lambda holds the raw dock pointer, so none may run after the dock is destroyed; the
// viewerSettings_ test in the calling methods stands in front of them.
ResourceShaderFetcherImpl::Settings dockOperations(ViewerSettings* dock)
{
    // The fetcher asks only while the dock lives.
    ResourceShaderFetcherImpl::Settings settings;
    settings.shaderResource = [dock](int index) -> AbstractResource* { return dock->shaderResource(index); };
    settings.shaderUndoStack = [dock](int index) { return dock->shaderUndoStack(index); };
    settings.materialData = [dock] { return dock->settingsData(2); };
    settings.importShaderDefinitions = [dock](const QVariant& definitions) { dock->importShaderDefinitions(definitions); };
    // The cast yields null for a resource that is not a ResourceShader, and the dock then receives
    // that null with the index.
    settings.setShaderResource = [dock](int index, QObject* resource) {
        dock->setShaderResource(index, qobject_cast<ResourceShader*>(resource));
    };
    settings.setEnvironmentResource
        = [dock](QObject* resource) { dock->setCubemapResource(qobject_cast<AbstractResource*>(resource)); };
    settings.environmentUrl = [dock] { return dock->cubemapUrl(); };
    // The document is fetched from the application state on each call, not captured, so a later
    // export sees whichever document is current then.
    settings.document = [] { return K7AppState::instance()->document(); };
    return settings;
}

} // namespace

// The dock is passed twice: as the object whose presence is tested before each call, and as the
// target of the bound operations.
ResourceShaderFetcherImpl::ResourceShaderFetcherImpl(ViewerSettings* dock)
    : ResourceShaderFetcherImpl(dock, dockOperations(dock))
{
}

ResourceShaderFetcherImpl::~ResourceShaderFetcherImpl() = default;

const char* ResourceShaderFetcherImpl::delegateKeyName()
{
    return "shader_delegate";
}

AbstractResource* ResourceShaderFetcherImpl::resource(int index) const
{
    if (!viewerSettings_ || !settings_.shaderResource)
        return nullptr;
    return settings_.shaderResource(index);
}

QString ResourceShaderFetcherImpl::shaderLabel(int index) const
{
    AbstractResource* shader = resource(index);
    return shader ? shader->label() : QString();
}

QString ResourceShaderFetcherImpl::shaderUrl(int index) const
{
    AbstractResource* shader = resource(index);
    return shader ? shader->resourceUrl().absolute().toString() : QString();
}

// Creates the delegate on first request and keeps it in the resource's metadata, so two instances
// that use the same resource get the same delegate. The returned pointer is borrowed: the shared
// pointer in the metadata owns it, and callers must not delete it.
QObject* ResourceShaderFetcherImpl::tweaksDelegate(int index) const
{
    AbstractResource* shader = resource(index);
    if (!shader || !shaderData(index).isValid())
        return nullptr;
    registerDelegateType();
    if (!shader->hasMetaData(delegateKey())) {
        QSharedPointer<ITweaksDelegate> delegate;
        {
            // The read lock covers only the creation of the delegate; the inner scope ends it
            // before the metadata is written.
            const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
            auto* form = qobject_cast<ResourceShader*>(shader);
            std::unique_ptr<ITweaksDelegate> made = form ? createTweaksDelegate(form) : nullptr;
            // Ownership passes from the unique pointer to the shared one, with a deleter that
            // destroys the object through its interface type. A null result stays null and is
            // caught just below.
            delegate = QSharedPointer<ITweaksDelegate>(made.release(), [](ITweaksDelegate* gone) { delete gone; });
        }
        // A failed creation is not stored, so the next request tries again.
        if (!delegate)
            return nullptr;
        shader->setMetaData(delegateKey(), QVariant::fromValue(delegate));
    }
    return shader->metaData(delegateKey()).value<QSharedPointer<ITweaksDelegate>>().data();
}

QUndoStack* ResourceShaderFetcherImpl::shaderUndoStack(int index) const
{
    if (!viewerSettings_ || !settings_.shaderUndoStack)
        return nullptr;
    return settings_.shaderUndoStack(index);
}

// Returns an invalid object for an index outside the array: with two shaders, 0 and 1 are read,
// while -1 and 2 give nothing. Callers test isValid() instead of catching exceptions.
Object ResourceShaderFetcherImpl::shaderData(int index) const
{
    if (!viewerSettings_ || !settings_.materialData || index < 0)
        return Object();
    try {
        const Object material = settings_.materialData();
        if (!material.isValid() || std::size_t(index) >= material.arraySize("shaders"))
            return Object();
        return material.getObjectAt("shaders", index);
    } catch (const DataException& error) {
        logDebugError(PaintEditorChannel::PaintViewer) << __FILE__ << __LINE__ << error.what();
        return Object();
    }
}

uint64_t ResourceShaderFetcherImpl::shaderCount() const
{
    if (!viewerSettings_ || !settings_.materialData)
        return 0;
    try {
        const Object material = settings_.materialData();
        return material.isValid() ? uint64_t(material.arraySize("shaders")) : 0;
    } catch (const DataException& error) {
        logDebugError(PaintEditorChannel::PaintViewer) << __FILE__ << __LINE__ << error.what();
        return 0;
    }
}

void ResourceShaderFetcherImpl::importDefinitions(const QVariant& definitions)
{
    if (viewerSettings_ && settings_.importShaderDefinitions)
        settings_.importShaderDefinitions(definitions);
}

// Builds the exported map in two passes: first the instances by name, then the used texture sets,
// each pointing to an instance name. The order matters, because the second pass resolves shader
// indices through the names gathered by the first.
QVariant ResourceShaderFetcherImpl::definitions() const
{
    if (!viewerSettings_)
        return QVariant();
    try {
        QStringList names;
        QVariantMap shaders;
        const int count = int(shaderCount());
        for (int i = 0; i < count; ++i) {
            const Object data = shaderData(i);
            if (!data.isValid())
                continue;
            const Primitive name = data.getPrimitive("name");
            // A name of another type abandons the whole export: the handler below logs it and
            // returns an invalid variant, not a partial map.
            if (name.type() != PaintData::DataType_ByteArray)
                throw DataException("DataPrimitive: type mismatch");
            const QString instance = QString::fromStdString(name.stringValue());
            // The list keeps duplicates although the map cannot. With two instances both named
            // "A", the list has two entries and the map one, so a texture set with index 1 still
            // resolves to "A".
            names << instance;
            const auto* delegate = qobject_cast<const ITweaksDelegate*>(tweaksDelegate(i));
            // A later instance of the same name replaces the earlier one.
            shaders.insert(instance, shaderDataToVariant(data, shaderLabel(i), delegate, 1));
        }
        QVariantMap textureSets;
        const Object document = settings_.document ? settings_.document() : Object();
        for (const Object& material : DocumentPresenter(document).usedMaterials()) {
            const MaterialPresenter presenter(material);
            if (!presenter.isValid() || !presenter.isUsed())
                continue;
            const quint64 index = presenter.shaderId();
            // An index past the instances read (or past a list shortened by skipped ones) names none.
            if (index >= quint64(names.size())) {
                // With two names gathered, indices 0 and 1 resolve; index 2 is logged and only
                // that texture set is left out of the result.
                logDebugError(PaintEditorChannel::PaintViewer) << "The texture set" << presenter.sceneMaterialName()
                                               << "uses the shader instance" << index << "which does not exist";
                continue;
            }
            textureSets.insert(presenter.sceneMaterialName(),
                QVariantMap { { QStringLiteral("shader"), names.at(int(index)) } });
        }
        return QVariantMap { { QStringLiteral("shaders"), shaders }, { QStringLiteral("texturesets"), textureSets },
            { QStringLiteral("format"), shaderDefinitionsFormat() } };
    } catch (const DataException& error) {
        logDebugError(PaintEditorChannel::PaintViewer) << __FILE__ << __LINE__ << error.what();
        return QVariant();
    }
}

void ResourceShaderFetcherImpl::setShaderParametersWidget(QWidget* widget)
{
    if (viewerSettings_ && settings_.setShaderParametersWidget)
        settings_.setShaderParametersWidget(widget);
}

// Takes a plain QObject and leaves any type check to the callback.
void ResourceShaderFetcherImpl::setShaderResource(int index, QObject* resource)
{
    if (viewerSettings_ && settings_.setShaderResource)
        settings_.setShaderResource(index, resource);
}

void ResourceShaderFetcherImpl::setEnvironmentResource(QObject* resource)
{
    if (viewerSettings_ && settings_.setEnvironmentResource)
        settings_.setEnvironmentResource(resource);
}

QUrl ResourceShaderFetcherImpl::environmentUrl() const
{
    if (!viewerSettings_ || !settings_.environmentUrl)
        return QUrl();
    return settings_.environmentUrl();
}

} // namespace Qvx

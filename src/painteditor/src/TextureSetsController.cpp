/*
 * Resolves shader names to resources and carries out requests to create, copy or remove shader
 * instances, whose position in their list is the shaderId that texture sets store. Creating and
 * copying append, so existing indexes stay valid and no texture set is touched. Removing shifts
 * the later indexes, so it rewrites the affected texture sets inside one macro with document
 * notifications blocked, and announces the changes once the lists agree again.
 */
#include "painteditor/src/TextureSetsController.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DataVariantException.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "painteditor/src/IRayService.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shadertweaks/src/ShaderVariants.h"

namespace Qvx {

namespace {

const LogChannel& controllerChannel()
{
    static const LogChannel channel = QStringLiteral("Texture Sets Controller");
    return channel;
}

// The members of a texture set that the paint document notifies when a value changed.
constexpr uint32_t kPrimitiveChanged = 128;

} // namespace

TextureSetsController::TextureSetsController(QUndoStack* stack, QObject* parent)
    : DataController(stack, parent)
{
}

TextureSetsController::~TextureSetsController() = default;

// A text that parses as a URL but matches no resource still falls through to the search by name
// and label.
ResourceShader* TextureSetsController::findShaderResource(const QString& text)
{
    const ResourceUrl url = ResourceUrl::fromString(text, nullptr);
    if (url.isValid())
        if (ResourceShader* found = findShaderResourceByUrl(url))
            return found;
    ResourcesManager_* manager = ResourcesManager_::instance();
    if (!manager)
        return nullptr;
    ResourceShader* outdated = nullptr;
    for (AbstractResource* resource : manager->resources()) {
        auto* shader = qobject_cast<ResourceShader*>(resource);
        if (!shader)
            continue;
        const bool isOutdated = shader->isOutdated();
        // Once an outdated match is held, further outdated shaders cannot improve the result. The
        // loop goes on only for a current one: with matches outdated, outdated, current, the third
        // is returned.
        if (isOutdated && outdated)
            continue;
        if (shader->name() != text && shader->label() != text)
            continue;
        if (!isOutdated)
            return shader;
        outdated = shader;
    }
    return outdated;
}

ResourceShader* TextureSetsController::findShaderResourceByUrl(const ResourceUrl& url)
{
    ResourcesManager_* manager = ResourcesManager_::instance();
    if (!manager)
        return nullptr;
    const QList<AbstractResource*> candidates = manager->findResources(
        nullptr, url.relativePath(), url.version(), ResourcesManager_::SkipUnnamed | ResourcesManager_::SkipDetached);
    ResourceShader* found = nullptr;
    for (AbstractResource* resource : candidates) {
        auto* shader = qobject_cast<ResourceShader*>(resource);
        if (!shader)
            continue;
        // The first shader is taken as a fallback, then replaced by those of the URL's context.
        // For contexts a, b, b and authority b the second b wins; for authority c it is a.
        if (!found || (shader->context() && shader->context()->fullName() == url.authority()))
            found = shader;
    }
    return found;
}

void TextureSetsController::on_create_shader_requested(
    ViewerSettings* viewerSettings, IRayService_* irayService, QVariantMap shaderDefinition)
{
    ResourceShader* shader = findShaderResource(shaderDefinition.value(QStringLiteral("shader")).toString());
    if (!shader)
        return;
    // Without a path tracer there is no material to start from: the instance gets none.
    Object mdl;
    if (irayService) {
        // The material is copied before the instance is created because the instance takes it as
        // an argument.
        const int index = irayService->copyMdlMaterial(0);
        mdl = irayService->settingsRoot().getObjectAt("mdls", index);
    }
    const int created = viewerSettings->createShaderInstance(shader, mdl);
    const Object instance = viewerSettings->settingsData(Material).getObjectAt("shaders", created);
    // Has no undo stack, so the merged values are written directly.
    DataModifier direct(nullptr);
    try {
        mergeVariantInShaderData(instance, &direct, QVariant(shaderDefinition));
    } catch (const DataVariantException& error) {
        // A failed merge is only logged; the instance created above remains.
        logDebugError(controllerChannel()) << __FILE__ << __LINE__ << error.what();
    }
}

void TextureSetsController::on_copy_shader_requested(
    ViewerSettings* viewerSettings, IRayService_* irayService, QVXUInt64 shaderId)
{
    // A row outliving the display settings asks with no dock: there is no instance list to copy into.
    if (!viewerSettings)
        return;
    // Both copies take the same source index and are appended, so equal lists stay aligned. The
    // material comes first and is already there when the instance appears.
    if (irayService)
        irayService->copyMdlMaterial(int(shaderId));
    viewerSettings->copyShaderInstance(int(shaderId));
}

void TextureSetsController::on_remove_shader_requested(
    ViewerSettings* viewerSettings, IRayService_* irayService, QVXUInt64 shaderId)
{
    if (!viewerSettings)
        return;
    const Object shaders = viewerSettings->settingsData(Material);
    // A bad index is refused before anything changes.
    if (shaderId >= shaders.arraySize("shaders"))
        throw DataException("Out of bounds removal");
    const Object document = K7AppState::instance()->document();
    DataContext* context = document.isValid() ? document.context() : nullptr;
    const QList<Object> textureSets = DocumentPresenter(document).materials(true);

    // The instance and its path-tracer material leave in the same step as the re-indexing, so that undoing it
    // puts them back at their index before the texture sets point at them again.
    QList<Object> moved;
    // Until both lists are shortened, a listener could look up an index that points to the wrong
    // instance. The block must be lifted on the error path too.
    if (context)
        context->setNotificationsBlocked(1);
    DataModifier* edits = modifier();
    edits->startMacro(tr("Remove shader instance"));
    try {
        for (const Object& textureSet : textureSets) {
            const quint64 old = MaterialPresenter(textureSet).shaderId();
            if (old < shaderId)
                continue;
            // Recorded even when the index stays 0, because a different instance now stands behind
            // it and listeners have to hear of that.
            moved << textureSet;
            // Removing instance 2 turns 2 into 1 and 3 into 2, and leaves 0 and 1 alone. Removing
            // 0 turns 1 into 0 and keeps 0, where subtracting would wrap the unsigned value.
            edits->setPrimitive(textureSet, QStringLiteral("shaderId"), Primitive(uint64_t(old == 0 ? 0 : old - 1)));
        }
        // Addresses the instance by index, so it must run before the removal; afterwards the same
        // index would mean the next instance.
        viewerSettings->detachShaderUndoStack(int(shaderId));
        edits->removeObject(shaders, QStringLiteral("shaders"), int(shaderId));
        const Object irayRoot = irayService ? irayService->settingsRoot() : Object();
        // The material list may be shorter than the instance list, in which case there is nothing
        // to remove at this index.
        if (irayRoot.isValid() && shaderId < irayRoot.arraySize("mdls"))
            edits->removeObject(irayRoot, QStringLiteral("mdls"), int(shaderId));
    } catch (...) {
        // The edits made so far are abandoned while notifications are still blocked; then the
        // exception goes on to the caller.
        edits->abortMacro();
        if (context)
            context->setNotificationsBlocked(0);
        throw;
    }
    edits->endMacro();
    if (context)
        context->setNotificationsBlocked(0);

    viewerSettings->onShaderIdChanged();
    // The index edits were made under the block, so the affected texture sets are announced by
    // hand now that the indexes fit the lists.
    for (const Object& textureSet : moved)
        context->notifyMemberByName(kPrimitiveChanged, textureSet, "shaderId");
    // Without an undo stack nothing marks the paint document: an incremental save must still write it.
    if (!undoStack() && !moved.isEmpty())
        K7AppState::instance()->setModified();
}

} // namespace Qvx

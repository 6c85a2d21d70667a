/*
 * Runs the display settings dock: widget slots write into a settings tree, and a refresh fills the
 * widgets from that tree with their signals blocked. The tree is the default one until a project
 * opens, then the document's, and null after a close. Shader instances sit in the array "shaders"
 * of the material mode's record; each gets a watcher and an undo stack keyed by uid, and the
 * edited texture set's shaderId picks the stack the shared controller holds. Before a tree is
 * destroyed, the view, the watchers and the controller must let go of it, in the order
 * onProjectAboutToClose shows.
 */
#include "painteditor/src/ViewerSettings.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7widgets/src/BookmarkTabs.h"
#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/ColorDialog.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/Style.h"
#include "log/src/LogManager.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/DisplaySettingsServices.h"
#include "painteditor/src/IRayService.h"
#include "painteditor/src/ModeLayouts.h"
#include "painteditor/src/TextureSetsController.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewerSettingsDocument.h"
#include "painteditor/src/ViewerSettingsForm.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shadertweaks/src/ShaderStates.h"
#include "shadertweaks/src/TweaksCreation.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "utils/src/ValueTypes.h"
#include "views/src/ResourceDropZone.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QMetaMethod>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace Qvx {

// Made of the context name and the resource name that createDefaultResources uses, so a change to
// either one there has to be repeated here.
const QString ViewerSettings::DefaultShaderUrl = QStringLiteral("resource://viewer/pbr-metal-rough");

namespace {

// Callers hand over their own file and line, as the macros would report this helper's position if
// they were used in here.
void logDataError(const char* file, int line, const std::exception& error)
{
    logDebugError(viewerSettingsChannel()) << file << line << error.what();
}

// Sets the shader of an instance through the shader controller: the panel's controller when it has the slot,
// else the URL and the tweaks (matching values kept) through the controller's modifier, as that slot does
// without a path-tracer material.
void applyShaderResource(DataController* controller, const Object& instance, const Object& mdl, ResourceShader* shader)
{
    // The slot is found by name at run time, so nothing here depends on the concrete controller
    // class. The search starts at methodOffset, which limits it to methods declared by the
    // controller's most derived class; a slot inherited from a class in between isn't found, and
    // the code below the loop runs instead.
    const QMetaObject* meta = controller->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod slot = meta->method(i);
        if (slot.name() != "on_set_shader_requested" || slot.parameterCount() != 3)
            continue;
        // The slot's own spelling of its parameter types: the arguments are passed as they are.
        const QList<QByteArray> types = slot.parameterTypes();
        // A direct connection runs the slot before invoke returns, so pointers to this function's
        // own parameters stay valid for the whole call.
        slot.invoke(controller, Qt::DirectConnection, QGenericArgument(types[0].constData(), &instance),
            QGenericArgument(types[1].constData(), &mdl), QGenericArgument(types[2].constData(), &shader));
        return;
    }
    // The lock is held until the function returns, because the shader is read twice: here for its
    // URL and in updateTweaks for its declarations. This path dereferences the shader, so it must
    // not be null.
    const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
    const std::string url = shader->resourceUrl().toStdString();
    // The same URL counts as no change: neither the URL nor the tweaks are written, and nothing is
    // recorded.
    if (instance.getByteArray("shaderUrl") == url)
        return;
    // Both edits go through the same modifier, so a caller that wraps this function in a macro
    // gets them as one undo step.
    controller->modifier()->setPrimitive(instance, QStringLiteral("shaderUrl"), Primitive(url));
    updateTweaks(shader, instance, nullptr, controller->modifier());
}

// A swatch of a linear colour as the screen shows it.
QIcon colourIcon(const PaintData::Float3& linear)
{
    // The standard sRGB curve: a straight line up to 0.0031308, a power of 1/2.4 above it. For 0.5
    // the power gives 0.749, and 1.055 * 0.749 - 0.055 is about 0.735. The first clamp cuts values
    // above 1, so 4.0 is shown like 1.0; the last one catches rounding at the upper end.
    const auto toScreen = [](float v) {
        const float c = std::clamp(v, 0.f, 1.f);
        const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.f / 2.4f) - 0.055f;
        return std::clamp(s, 0.f, 1.f);
    };
    QPixmap pixmap(64, 64);
    pixmap.fill(QColor::fromRgbF(toScreen(linear[0]), toScreen(linear[1]), toScreen(linear[2]), 1.0));
    return QIcon(pixmap);
}

} // namespace

// The members belong to different lifetimes. The controllers are Qt children of the dock, the
// views and watchers are owned here, and the settings tree belongs to document or defaultContext.
// Watchers refer to the tree, so they have to go before its owner does.
class ViewerSettings::Impl_
{
public:
    explicit Impl_(ViewerSettings* owner)
        : owner(owner)
        , textureSetsController(std::make_unique<TextureSetsController>(nullptr))
    {
        const DisplaySettingsServices& services = DisplaySettingsServices::installed();
        shaderController = services.createShaderController ? services.createShaderController(owner) : nullptr;
        // Takes over both when no factory is installed and when the factory returns null. Later
        // code uses shaderController mostly without a test, so it has to be set here.
        if (!shaderController)
            shaderController = new DataController(nullptr, owner);
        registerViewerSettingsClasses();
        registerValueTypes();
        initPaintEditorResources();
        createDefaultResources();
        // The default tree is built here but not shown yet: the dock's constructor passes its root
        // to setData once the form exists.
        defaultContext.reset(createDefaultViewerSettings());
    }

    // Takes things apart in order of dependence: the watchers, then the owners of the two default
    // resources, then the context these resources were created in. The context goes back through
    // the manager, and this is skipped when no manager is left. The document and the default tree
    // are members, so they go after this body.
    ~Impl_()
    {
        toolWatcher.reset();
        proceduralWatcher.reset();
        dropProjectWatchers();
        shaderIdWatcher.reset();
        shaderOwner.reset();
        environmentOwner.reset();
        if (viewerContext)
            if (ResourcesManager_* manager = ResourcesManager_::instance())
                manager->removeContext(viewerContext);
    }

    // The steps fail one by one, without stopping the others. An environment or shader that can't
    // be created leaves its owner empty, and ensureEnvironment and ensureMainShader test for that
    // before they use it.
    void createDefaultResources()
    {
        ResourcesManager_* manager = ResourcesManager_::instance();
        if (!manager)
            return;
        try {
            viewerContext = manager->createContext(QStringLiteral("viewer"), nullptr, 0, nullptr);
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
        }
        if (ResourceImage* image = ResourceImage::createFromUrl(
                QStringLiteral("panorama"), QUrl(QStringLiteral("qt:///panorama.hdr")), viewerContext)) {
            image->setUsage(AbstractResource::ENVIRONMENT);
            environmentOwner = Owner<AbstractResource>(image);
        }
        if (ResourceShader* shader = createShaderResource(
                QStringLiteral("pbr-metal-rough"), QUrl(QStringLiteral("qt:///pbr-metal-rough.glsl")), viewerContext)) {
            shader->setUsage(AbstractResource::SHADER);
            shaderOwner = Owner<AbstractResource>(shader);
        }
    }

    // The data shown: the document's root, the default settings before any project, nothing after one closed.
    Object shown() const { return owner->data(); }

    // Gives null both when nothing is shown and when the read throws, so callers need a single
    // isNull test.
    Object modeData(unsigned mode) const
    {
        const Object root = shown();
        if (root.isNull())
            return Object();
        try {
            return root.getObjectAt("perModeData", int32_t(mode));
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
            return Object();
        }
    }

    // Getters share this path. The reader runs inside the try, so a missing member ends in the
    // fallback just as a missing record or a null tree does. Taking the fallback's type from the
    // reader's result makes both agree: for anisotropy that is int.
    template <typename Read> auto readRoot(const char* object, Read read, decltype(read(Object())) fallback) const
    {
        const Object root = shown();
        if (root.isNull())
            return fallback;
        try {
            return read(root.getObject(object));
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
            return fallback;
        }
    }

    // Keeps the same contract as readRoot, but takes the record from "perModeData", where the mode
    // constant is the array index.
    template <typename Read> auto readMode(unsigned mode, Read read, decltype(read(Object())) fallback) const
    {
        const Object root = shown();
        if (root.isNull())
            return fallback;
        try {
            return read(root.getObjectAt("perModeData", int32_t(mode)));
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
            return fallback;
        }
    }

    // Replaces a stored URL only if it can't be parsed as a resource URL. A well-formed URL is
    // kept even when no resource answers to it, so a project doesn't lose its choice because a
    // resource is absent.
    void ensureEnvironment()
    {
        const Object material = modeData(Material);
        if (material.isNull())
            return;
        try {
            const QString stored = QString::fromStdString(material.getByteArray("cubemapUrl"));
            if (!ResourceUrl::fromString(stored, nullptr).isValid()) {
                const std::string url = environmentOwner ? environmentOwner->resourceUrl().toStdString() : "";
                Object(material).setPrimitive("cubemapUrl", Primitive(url));
            }
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
        }
    }

    void ensureMainShader()
    {
        Object material = modeData(Material);
        if (material.isNull())
            return;
        try {
            // An instance is added to an empty array only, so calling this again, or on a project
            // that already has instances, changes nothing.
            if (material.arraySize("shaders") != 0)
                return;
            DataContext* context = material.context();
            Object instance = context->createObject("ShaderData");
            instance.setPrimitive("name", Primitive("Main shader"));
            instance.setObject("dispTess", context->createObject("DisplacementTessellationData"));
            // Without a default shader the instance is still added, with its name and displacement
            // record but with no shader applied.
            if (auto* shader = qobject_cast<ResourceShader*>(shaderOwner.get()))
                applyOutsideHistory(instance, Object(), shader);
            // Appended last, once the name, the displacement record and the shader are in place,
            // so code reacting to the array finds a finished instance.
            material.appendObject("shaders", instance);
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
        }
    }

    void ensureDefaults()
    {
        ensureEnvironment();
        ensureMainShader();
    }

    // One step of the shader controller with an empty text, on whatever undo stack it holds.
    template <typename Edits> void inShaderMacro(Edits edits)
    {
        // The modifier is fetched once, so the macro is opened and closed on the same one. It must
        // be closed on the throwing path too, or later edits would be nested in a macro that was
        // left open. The exception then goes on to the caller.
        DataModifier* modifier = shaderController->modifier();
        modifier->startMacro(QString());
        try {
            edits();
        } catch (...) {
            modifier->endMacro();
            throw;
        }
        modifier->endMacro();
    }

    // A shader applied to an instance that is being made: recorded on no instance's history.
    void applyOutsideHistory(const Object& instance, const Object& mdl, ResourceShader* shader)
    {
        // The stack is remembered and put back on both paths. If it weren't restored after a
        // failure, the edited instance's later changes would no longer be recorded.
        QUndoStack* held = shaderController->undoStack();
        shaderController->modifier()->setUndoStack(nullptr);
        try {
            inShaderMacro([&] { applyShaderResource(shaderController, instance, mdl, shader); });
        } catch (...) {
            shaderController->modifier()->setUndoStack(held);
            throw;
        }
        shaderController->modifier()->setUndoStack(held);
    }

    // "mdls"[index] of the path tracer's settings; null without them.
    static Object mdlAt(int index)
    {
        // Entry i of "mdls" belongs to entry i of "shaders", so callers pass the index of the
        // shader instance. The range is checked here and not left to getObjectAt: with two
        // entries, index 2 or -1 gives null.
        IRayService_* iray = IRayService_::instance();
        const Object root = iray ? iray->settingsRoot() : Object();
        if (root.isNull() || index < 0 || size_t(index) >= root.arraySize("mdls"))
            return Object();
        return root.getObjectAt("mdls", index);
    }

    static ResourceShader* resourceOfUrl(const Object& instance)
    {
        // Null covers two cases callers don't tell apart: a stored text that isn't a valid URL,
        // and a URL for which no shader is found.
        const QString text = QString::fromStdString(instance.getPrimitive("shaderUrl").stringValue());
        const ResourceUrl url = ResourceUrl::fromString(text, nullptr);
        return url.isValid() ? findResourceByUrl<ResourceShader>(url, 1) : nullptr;
    }

    // Opening: each instance's tweaks follow its shader's current declarations, with no undo command.
    static void refreshShaderTweaks(const Object& root)
    {
        try {
            const Object material = root.getObjectAt("perModeData", Material);
            for (size_t i = 0, n = material.arraySize("shaders"); i < n; ++i) {
                const Object instance = material.getObjectAt("shaders", int32_t(i));
                ResourceShader* shader = resourceOfUrl(instance);
                // An instance whose shader can't be found keeps its stored tweaks, so its values
                // aren't lost while the shader is absent.
                if (!shader)
                    continue;
                // The lock lasts for one pass of the loop and is released before the next
                // instance's shader is looked up.
                const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
                updateTweaks(shader, instance);
            }
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
        }
    }

    // Called from onProjectOpened only, so the array of the default tree isn't watched and its
    // instance gets no history of its own.
    void watchShaders()
    {
        const Object material = modeData(Material);
        if (material.isNull())
            return;
        shadersWatcher = std::make_unique<ObjectMemberWatcher>(material, std::string("shaders"));
        QObject::connect(
            shadersWatcher.get(), &ObjectMemberWatcher::dataChanged, owner, [this] { owner->onShadersChanged(); });
    }

    void dropProjectWatchers()
    {
        // The array watcher goes first, so that onShadersChanged can't be triggered while the
        // states are being taken down.
        shadersWatcher.reset();
        // The controller may hold a stack owned by one of the states. It has to let go before the
        // map is cleared, or it would keep a pointer to a destroyed stack.
        if (shaderController && !states.empty())
            shaderController->setUndoStack(nullptr);
        states.clear();
        // With the order empty as well, the next onShadersChanged has no earlier list to compare
        // with, so the instances of a newly opened project aren't announced as moved.
        order.clear();
    }

    // Per instance, by uid: its "shaderUrl" watcher and its own history of parameter edits.
    struct ShaderInstanceState
    {
        // Shared pointers, because onShadersChanged copies the entries it keeps into a new map
        // while the old map still holds them. Both maps then refer to the same watcher and the
        // same history.
        std::shared_ptr<ObjectMemberWatcher> watcher;
        std::shared_ptr<QUndoStack> undoStack;
    };

    // A member of a named record of the root, written directly.
    void setSettingValue(const char* record, const std::string& member, const Primitive& value)
    {
        // With nothing shown the write is dropped. A failing write is logged and not passed on, so
        // widget slots can call this without a try.
        const Object root = shown();
        if (root.isNull())
            return;
        try {
            root.getObject(record).setPrimitive(member, value);
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
        }
    }

    int uiMode() const
    {
        // Without a GUI application the edition mode is assumed, so the controls tied to that mode
        // stay enabled.
        const K7GuiApplication_* gui = K7GuiApplication_::instance();
        return gui ? int(gui->uiMode()) : int(K7MainWindow::EDITION_MODE);
    }

    QList<QComboBox*> modeComboBoxes() const
    {
        // Without a selector the form's own box is the single entry, so callers can loop over the
        // result in either case.
        return modeSelector ? modeSelector->comboBoxes() : QList<QComboBox*> { form.viewmodebox };
    }

    // The frame of the shown mode alone is enabled; the visualisation mode shows the material.
    void updateModeFrames(int mode)
    {
        // The list position of a frame is compared with the mode value itself, so modeFrames must
        // be in the order of the mode values. Any mode of the window other than edition shows the
        // material, whatever mode is stored.
        const int displayed = mode == K7MainWindow::EDITION_MODE ? int(owner->currentMode()) : int(Material);
        form.envBlur->setEnabled(mode != K7MainWindow::VISUALISATION_MODE);
        form.cubemapOpacity->setEnabled(mode != K7MainWindow::VISUALISATION_MODE);
        for (int i = 0; i < modeFrames.size(); ++i)
            modeFrames[i]->setEnabled(i == displayed);
    }

    void chooseColour(const char* member)
    {
        const Object solo = modeData(Solo);
        if (solo.isNull())
            return;
        // Created before the try, but not opened until the stored colour has been read: if that
        // fails, the user sees no dialog.
        ColorDialog dialog(true, owner);
        try {
            dialog.setColor(solo.getPrimitive(member).float3Value());
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
            return;
        }
        // The dialog runs its own event loop, and the tree may change meanwhile. The colour is
        // therefore written through setModeValue, which looks the record up again, and not through
        // the handle taken above.
        if (dialog.exec() == QDialog::Accepted)
            owner->setModeValue(Solo, member, Primitive(dialog.color()));
    }

    void refresh(const Object& root);

    // The selector shows the stored entry.
    void syncModeSelector()
    {
        if (!modeSelector)
            return;
        // The default case takes the material mode and also any value without a case of its own,
        // so the selector ends up on an entry either way.
        switch (owner->currentMode()) {
        case Solo:
            modeSelector->selectSoloChannel(owner->soloChannel());
            break;
        case AdditionalMap:
            modeSelector->selectMeshMap(owner->meshMapUsage());
            break;
        default:
            modeSelector->selectMaterial();
        }
    }

    bool selectorMatchesSettings() const
    {
        // Tells whether the selector could really take the stored entry: after a sync it stands
        // somewhere else if that entry doesn't exist. The selector must not be null here, which
        // refreshModeSelector has tested.
        const int group = modeSelector->selectedGroup();
        if (group != int(owner->currentMode()))
            return false;
        if (group == Solo)
            return modeSelector->selectedChannel() == owner->soloChannel();
        if (group == AdditionalMap)
            return modeSelector->selectedMeshMap() == owner->meshMapUsage();
        return true;
    }

    // The entries follow the edited stack; a stored entry that no longer exists gives way to the selector's.
    void refreshModeSelector()
    {
        if (!modeSelector)
            return;
        const Object stack = K7AppState::instance()->editedStack();
        // Three steps that need this order: build the entries for the edited stack and texture
        // set, try to select the stored entry, then compare. A difference after the sync means the
        // stored entry is gone.
        modeSelector->rebuild(stack, K7AppState::instance()->editedMaterial());
        syncModeSelector();
        const int group = modeSelector->selectedGroup();
        // A map entry with a negative usage is accepted without comparing, because -1 stands for
        // an image chosen by URL and not for one of the numbered usages.
        if ((group == AdditionalMap && modeSelector->selectedMeshMap() < 0) || selectorMatchesSettings())
            return;
        if (group == AdditionalMap) {
            // The usage is stored before the mode. setCurrentMode syncs the selector from the
            // settings, so with the opposite order it would move the selector back to the old
            // usage before this one was read.
            owner->setMeshMapUsage(modeSelector->selectedMeshMap());
            owner->setCurrentMode(AdditionalMap);
        } else if (group == Material) {
            owner->setCurrentMode(Material);
        } else {
            owner->setCurrentMode(Solo);
            showSoloChannel(modeSelector->selectedChannel());
        }
    }

    void showSoloChannel(uint32_t channel)
    {
        // The mask goes through showTemporarily, so the display it replaces is remembered and
        // restoreDisplay can bring it back. Other channels are stored for good, and only if they
        // differ from the current one.
        if (channel == MaskChannel)
            showTemporarily({ Solo, MaskChannel, owner->meshMapUsage() });
        else if (channel != owner->soloChannel())
            owner->setSoloChannel(channel);
    }

    // ---- temporary displays ----
    struct DisplayRequest
    {
        // Only the value that goes with the mode counts: channel for Solo, usage for
        // AdditionalMap. isShown and apply ignore the other one, so a request may carry anything
        // there.
        unsigned mode = Material;
        uint32_t channel = 0;
        int usage = -1;
    };
    // Compares the mode and the one value that mode uses. A request for the material matches as
    // soon as that mode is current.
    bool isShown(const DisplayRequest& request) const
    {
        if (request.mode != owner->currentMode())
            return false;
        if (request.mode == Solo)
            return request.channel == owner->soloChannel();
        if (request.mode == AdditionalMap)
            return request.usage == owner->meshMapUsage();
        return true;
    }
    // The closing sync is needed even though setCurrentMode syncs too: that one runs before the
    // new channel or usage is stored, and it doesn't run when the mode is already current.
    void apply(const DisplayRequest& request)
    {
        owner->setCurrentMode(int(request.mode));
        if (request.mode == Solo)
            owner->setSoloChannel(request.channel);
        else if (request.mode == AdditionalMap)
            owner->setMeshMapUsage(request.usage);
        syncModeSelector();
    }
    // A request for what is already on screen saves nothing. Without this test a repeated event
    // would save the temporary display as the one to go back to. A single display is kept, not a
    // stack of them.
    void showTemporarily(const DisplayRequest& request)
    {
        if (isShown(request))
            return;
        savedDisplay = DisplayRequest { owner->currentMode(), owner->soloChannel(), owner->meshMapUsage() };
        activeDisplay = request;
        apply(request);
    }
    // Goes back only while the temporary display is still on screen. If the user has picked
    // another entry since, that choice stands. Both records are cleared in either case, so a
    // second call does nothing.
    void restoreDisplay()
    {
        if (activeDisplay && savedDisplay && isShown(*activeDisplay))
            apply(*savedDisplay);
        activeDisplay.reset();
        savedDisplay.reset();
    }

    // ---- the projection preview channel ----
    void watchProceduralToolOutputs(const Object& tool)
    {
        // The old watcher goes first, so the early returns below leave none running for the
        // previous tool.
        proceduralWatcher.reset();
        const ToolPresenter presenter(tool);
        if (!presenter.isValid())
            return;
        try {
            const auto sources = presenter.sources();
            // Equal iterators mean the tool has no source. When there are several, the first alone
            // is looked at.
            if (sources.first == sources.second)
                return;
            const Object source = *sources.first;
            // The "outputs" member belongs to the procedural record, so a source of another type
            // leaves nothing to watch.
            if (source.typeName() != "DataSourceProcedural")
                return;
            proceduralWatcher = std::make_unique<ObjectMemberWatcher>(source.getObject("procedural"), "outputs");
            QObject::connect(proceduralWatcher.get(), &ObjectMemberWatcher::dataChanged, owner,
                [this] { owner->onProceduralToolChannelsChanged(); });
        } catch (const DataException& error) {
            proceduralWatcher.reset();
            logDataError(__FILE__, __LINE__, error);
        }
    }
    void fillProjectionChannels(const Object& tool)
    {
        ComboBox* combo = form.projectionChannelComboBox;
        const ToolPresenter presenter(tool);
        const MaterialStackPresenter stack(K7AppState::instance()->editedStack());
        if (!presenter.isValid() || !stack.isValid()) {
            combo->clear();
            return;
        }
        try {
            // Read before clear() wipes the list, so that the user's channel can be looked for in
            // the new one.
            const uint32_t remembered = combo->currentIndex() >= 0 ? combo->currentData().toUInt() : 0u;
            combo->clear();
            for (const Object& channel : stack.channels()) {
                if (channel.isNull())
                    continue;
                const uint32_t type = uint32_t(channel.getPrimitive("type").enumValue().value);
                // A channel of the stack is offered only if the tool has a source for it, with the
                // channel type as the item's data.
                if (presenter.sourceForChannels(int(type)).isValid())
                    combo->addItem(soloChannelLabel(type, channel), type);
            }
            // The candidates are tried in turn: the remembered channel, type 1, type 0x1000000,
            // then the first entry. For a list of types 2 and 0x1000000 with 4 remembered, the
            // first two searches give -1 and the third finds position 1. An empty list leaves -1,
            // which selects nothing.
            int index = combo->findData(remembered);
            if (index < 0)
                index = combo->findData(1u);
            if (index < 0)
                index = combo->findData(0x1000000u);
            if (index < 0 && combo->count() > 0)
                index = 0;
            combo->setCurrentIndex(index);
        } catch (const DataException& error) {
            logDataError(__FILE__, __LINE__, error);
        }
        updateProjectionChannelState(tool);
    }
    // Tool type 2 has the preview control enabled outside the solo mode, and its default channel
    // isn't touched here. For another valid tool the control is off and the default is set: type 1
    // if the list offers it, else 0x1000000. The list must therefore be filled for this tool
    // before the call.
    void updateProjectionChannelState(const Object& tool)
    {
        ToolPresenter presenter(tool);
        if (presenter.isValid() && presenter.toolType() == ToolPresenter::ToolType(2)) {
            form.projectionPreviewChannel->setEnabled(owner->currentMode() != Solo);
            return;
        }
        form.projectionPreviewChannel->setEnabled(false);
        if (!presenter.isValid())
            return;
        ComboBox* combo = form.projectionChannelComboBox;
        presenter.setDefaultMaterialChannelType(combo->findData(1u) >= 0 ? 1u : 0x1000000u);
    }

    // The dock owns this object, so this is a plain pointer back.
    ViewerSettings* owner;
    ViewerSettingsForm form;
    QList<QFrame*> modeFrames;
    QList<ModeLayoutRecord> modeLayouts;
    // Stays null when the services provide no selector; code that uses it has to test it first.
    IViewModeSelector* modeSelector = nullptr;
    // The generic controller of the path tracer's dome and of the shader panel's inner views.
    DataController* dataController = nullptr;
    // Created only together with the camera view, so it is null when there is none.
    DataController* cameraController = nullptr;
    std::unique_ptr<ICameraParametersView> cameraView;
    std::unique_ptr<IObjectView> irayEnvironmentView;
    std::unique_ptr<IObjectView> cameraGateView;
    // Not deleted here: the destructor hands the context back to the resource manager.
    ResourceContext* viewerContext = nullptr;
    Owner<AbstractResource> environmentOwner;
    Owner<AbstractResource> shaderOwner;
    // Parented to the dock.
    DataController* shaderController = nullptr;
    std::unique_ptr<TextureSetsController> textureSetsController;
    std::unique_ptr<IShaderView> shaderView;
    // Null before the first project and again after a close.
    std::unique_ptr<ViewerSettingsDocument> document;
    // Kept for the dock's whole life, although its tree is shown only until the first project
    // opens.
    std::unique_ptr<DataContext> defaultContext;
    std::map<uint64_t, ShaderInstanceState> states;
    // The uids of "shaders" at the last rebuild, in order.
    std::vector<uint64_t> order;
    std::unique_ptr<ObjectMemberWatcher> shadersWatcher;
    // Watches the edited texture set and not the settings tree, so dropProjectWatchers leaves it
    // alone. onEditedStackChanged replaces it or drops it.
    std::unique_ptr<ObjectMemberWatcher> shaderIdWatcher;
    std::optional<DisplayRequest> activeDisplay;
    std::optional<DisplayRequest> savedDisplay;
    // Parent of the last edition target, compared in onEditionTargetChanged to notice a move
    // within the same owner.
    Object editionOwner;
    // The channel the combo box last passed on, so that a rebuilt list with the same selection
    // isn't taken for a new choice.
    uint32_t lastProjectionChannel = 0;
    std::unique_ptr<ObjectMemberWatcher> toolWatcher;
    std::unique_ptr<ObjectMemberWatcher> proceduralWatcher;
    // While removeShaderInstance announces the moved instances itself.
    bool announcing = false;
    // Tested by setCurrentMode only.
    bool viewModeLocked = false;
};

ViewerSettings::ViewerSettings()
    : AbstractDataView(nullptr)
    , impl_(std::make_unique<Impl_>(this))
{
    Impl_& d = *impl_;
    ViewerSettingsForm& f = d.form;
    const DisplaySettingsServices& services = DisplaySettingsServices::installed();
    f.setupUi(this);
    // Wires the on_widget_signal slots further down by the object names of the children, so it has
    // to follow setupUi, which creates those children.
    QMetaObject::connectSlotsByName(this);
    for (QLayout* layout : { static_cast<QLayout*>(f.verticalLayout_6), static_cast<QLayout*>(f.gridLayout_3),
             static_cast<QLayout*>(f.viewportSettingsLayout), static_cast<QLayout*>(f.verticalLayout_3) })
        layout->setSpacing(Style::layoutSpacing());
    for (QGridLayout* grid : { f.parametersEnvLayout, f.parametersShadowsLayout, f.viewportSettingsGridLayout_1,
             f.wireframeLayout, f.viewportSettingsGridLayout_3 })
        grid->setVerticalSpacing(Style::layoutSpacing());

    // A factory may be missing from the services. What it would have made then stays null, and the
    // code that uses it tests for that.
    if (services.createShaderView)
        d.shaderView = services.createShaderView();
    if (services.createViewModeSelector)
        d.modeSelector = services.createViewModeSelector(f.viewmodebox, this);
    if (d.modeSelector)
        connect(d.modeSelector, &IViewModeSelector::viewerModeChanged, this, &ViewerSettings::onViewerModeChanged);

    setWindowTitle(tr("Display Settings"));
    setObjectName(QStringLiteral("displaySettings"));
    f.pbrCubemap->setResourcesFilterName(QStringLiteral("Environments picker"));

    // findChildren gives the children that exist at this moment, so the camera, camera gate and
    // dome views added further down aren't part of the collection.
    d.modeLayouts = collectModeLayouts(
        this, findChildren<QWidget*>(), { { int(K7MainWindow::VISUALISATION_MODE), QStringLiteral("visualisation") } });

    // Created ahead of the views because the shader view, the camera gate view and the dome view
    // are all connected to it below.
    d.dataController = new DataController(nullptr, this);
    if (d.shaderView) {
        connectSlotsByName(d.shaderView->view(), d.shaderController);
        d.shaderView->connectControllers(d.shaderController, d.dataController);
    }

    // The order matters: updateModeFrames compares the position in this list with the value of the
    // current mode to find the frame to enable.
    for (QFrame* frame : { f.view_SettingsSolo, f.view_SettingsAdditionalMap, f.view_SettingsMaterial }) {
        frame->setProperty("viewermode", true);
        d.modeFrames << frame;
    }

    // The camera page follows the post effects of the open project.
    QWidget* cameraPage = nullptr;
    if (services.createCameraParametersView)
        d.cameraView = services.createCameraParametersView();
    if (d.cameraView) {
        d.cameraController = new DataController(nullptr, this);
        d.cameraView->connectController(d.cameraController);
        cameraPage = d.cameraView->widget();
        ICameraParametersView* camera = d.cameraView.get();
        connect(K7AppState::instance(), &K7AppState::uiSceneScaleChanged, this,
            [camera](float scale) { camera->setSceneScale(scale); });
        connect(K7AppState::instance(), &K7AppState::colorProfileDataChanged, this,
            [camera](const Object& profile) { camera->onColorProfileChanged(profile); });
        K7CoreApplication_* core = K7CoreApplication_::instance();
        // The camera view lets go of the post effects before the project is closed, and gets the
        // next project's root once that is open.
        connect(core, &K7CoreApplication_::projectAboutToClose, this, [camera] { camera->setData(Object()); });
        connect(core, &K7CoreApplication_::projectOpened, this, [camera] {
            // Looked up at each opening and not captured at construction, so a root function
            // installed after the dock was made is still used.
            const auto& root = DisplaySettingsServices::installed().postEffectsRoot;
            camera->setData(root ? root() : Object());
        });
    } else {
        // A blank page keeps the camera tab, which is added below in both cases.
        cameraPage = new QWidget(this);
        cameraPage->setObjectName(QStringLiteral("cameraParameters"));
    }
    if (services.createCameraGateSettingsView)
        d.cameraGateView = services.createCameraGateSettingsView();
    if (d.cameraGateView) {
        // The form doesn't provide this widget itself. The pointer is filled on both branches,
        // since the lines below name it and put it into the layout without a test.
        f.cameraGateSettings = d.cameraGateView->widget();
        d.cameraGateView->connectController(d.dataController);
    } else {
        f.cameraGateSettings = new QWidget(f.cameraFrameGroup);
    }
    f.cameraGateSettings->setObjectName(QStringLiteral("cameraGateSettings"));
    f.viewportSettingsGridLayout_cameraFrame->addWidget(f.cameraGateSettings);

    f.tabs->addPage(f.view_SettingsX, QStringLiteral("environment"), tr("Environment settings"),
        QIcon(QStringLiteral("style:painteditor/icons/viewer_environment.svg")));
    f.tabs->addPage(cameraPage, QStringLiteral("camera"), tr("Camera settings"),
        QIcon(QStringLiteral("style:painteditor/icons/viewer_camera.svg")));
    f.tabs->addPage(f.viewportSettings, QStringLiteral("viewport"), tr("Viewport settings"),
        QIcon(QStringLiteral("style:painteditor/icons/viewer_viewport.svg")));
    f.dummyframe->hide();

    {
        // The first item added to an empty combo box becomes the current one and would run the
        // index slots connected above. The blockers keep filling the lists from being taken for a
        // user's choice.
        const SignalsBlocker blockShadow(f.shadowmode);
        const SignalsBlocker blockAnisotropy(f.anisotropySamplingComboBox);
        const SignalsBlocker blockBias(f.mipmapBiasComboBox);
        // The position in these three lists is the number stored in the settings, so the labels
        // have to be added in index order.
        for (int i = 0; i < 3; ++i)
            f.shadowmode->addItem(QCoreApplication::translate("Label", qPrintable(shadowModeLabel(i))));
        for (int i = 0; i < 5; ++i)
            f.anisotropySamplingComboBox->addItem(
                QCoreApplication::translate("Label", qPrintable(anisotropySamplingLabel(i))));
        for (int i = 0; i < 4; ++i)
            f.mipmapBiasComboBox->addItem(QCoreApplication::translate("Label", qPrintable(mipmapBiasLabel(i))));
    }

    if (services.createIRayEnvironmentView)
        d.irayEnvironmentView = services.createIRayEnvironmentView();
    f.irayEnvironmentGroup->setTitle(QStringLiteral("Dome"));
    if (d.irayEnvironmentView) {
        f.irayEnvironmentGroup->contentLayout()->addWidget(d.irayEnvironmentView->widget());
        d.irayEnvironmentView->connectController(d.dataController);
    }
    f.irayEnvironmentGroup->setCollapsed(false);

    if (K7GuiApplication_* gui = K7GuiApplication_::instance()) {
        gui->addDockWidget(
            Qt::BottomDockWidgetArea, this, 3, QIcon(QStringLiteral("style:ImagesGUI/dock_display_settings.svg")));
        if (d.shaderView) {
            AbstractDataView* panel = d.shaderView->view();
            panel->setObjectName(QStringLiteral("ShaderSettings"));
            panel->setWindowTitle(tr("Shader settings"));
            gui->addDockWidget(
                Qt::RightDockWidgetArea, panel, 3, QIcon(QStringLiteral("style:ImagesGUI/dock_shader_settings.svg")));
        }
        connect(gui, &K7GuiApplication_::uiModeChanged, this, &ViewerSettings::onUIModeChanged);
    }

    K7AppState* state = K7AppState::instance();
    connect(state, &K7AppState::editedStackChanged, this, &ViewerSettings::onEditedStackChanged);
    connect(state, &K7AppState::uiSceneScaleChanged, this, &ViewerSettings::onUiSceneScaleChanged);
    connect(state, &K7AppState::editionTargetChanged, this, &ViewerSettings::onEditionTargetChanged);
    connect(state, &K7AppState::stackChannelsListChanged, this, &ViewerSettings::onMaterialChannelsListChanged);
    connect(state, &K7AppState::eventPosted, this, &ViewerSettings::onEventPosted);
    connect(state, &K7AppState::editedMaterialMeshMapChanged, this, &ViewerSettings::onEditedMaterialMeshMapChanged);
    connect(state, &K7AppState::editedActionChanged, this, &ViewerSettings::onEditedActionChanged);
    if (ResourcesManager_* manager = ResourcesManager_::instance())
        connect(
            manager, &ResourcesManager_::resourceOutdatedStateChanged, this, &ViewerSettings::onResourceStatusChanged);
    connect(f.wireframeColor, &ColorButton::valueChanged, this, &ViewerSettings::on_wireframeColor_valueChanged,
        Qt::UniqueConnection);
    if (IRayService_* iray = IRayService_::instance())
        connect(iray, &IRayService_::settingsLoaded, this, &ViewerSettings::onIRaySettingsLoaded);

    // ensureDefaults works on the tree being shown, so the root has to be set before it runs.
    setData(d.defaultContext->root());
    d.ensureDefaults();
    // The signal reports later changes of the window's mode; this call applies the mode already in
    // force.
    onUIModeChanged();
}

ViewerSettings::~ViewerSettings()
{
    // The view and the watchers let go of the tree before the document and the default settings go.
    setData(Object());
    impl_->dropProjectWatchers();
}

void ViewerSettings::onProjectOpened(K7PaintProject* project, const MemorySettings* stateSettings)
{
    Impl_& d = *impl_;
    setEnabled(true);
    // The boxes are handled one by one because addModeComboBox can bring in boxes from outside the
    // dock, which the call above doesn't reach.
    for (QComboBox* combo : d.modeComboBoxes())
        combo->setEnabled(d.uiMode() == K7MainWindow::EDITION_MODE);
    if (d.shaderView)
        d.shaderView->view()->setEnabled(true);
    // The view and the watchers are taken off the old tree first, because the reset of the
    // document below destroys it.
    setData(Object());
    d.dropProjectWatchers();
    // A separate reset, so the old document is gone before the new one is built. Assigning alone
    // would create the new one while the old one still exists.
    d.document.reset();
    d.document = std::make_unique<ViewerSettingsDocument>(project, stateSettings);
    // After the saved hash: shaders whose declarations changed since the save leave the project modified.
    Impl_::refreshShaderTweaks(d.document->root());
    setData(d.document->root());
    // The order of these last calls matters. A main shader added here is already in the array when
    // onShadersChanged builds the states, so it gets its watcher and history in that pass. The
    // array watcher comes last and reports later changes only.
    d.ensureDefaults();
    onShadersChanged();
    d.watchShaders();
}

void ViewerSettings::onProjectAboutToClose()
{
    Impl_& d = *impl_;
    // Everything that refers to the tree is detached before the document is destroyed: this view,
    // the shader and dome views, then the watchers and histories.
    setData(Object());
    if (d.shaderView) {
        d.shaderView->view()->setData(Object());
        d.shaderView->setDisplacementData(Object());
        d.shaderView->setMdlData(Object());
    }
    if (d.irayEnvironmentView)
        d.irayEnvironmentView->setData(Object());
    d.dropProjectWatchers();
    d.document.reset();
    // Also covers a project without shader states, for which dropProjectWatchers leaves the
    // controller's stack as it is.
    d.shaderController->setUndoStack(nullptr);
    setEnabled(false);
    // Done for each box as well as for the dock, since some boxes may have their place elsewhere.
    for (QComboBox* combo : d.modeComboBoxes())
        combo->setEnabled(false);
    if (d.shaderView)
        d.shaderView->view()->setEnabled(false);
}

ViewerSettingsDocument* ViewerSettings::document() const
{
    return impl_->document.get();
}

unsigned ViewerSettings::currentMode() const
{
    // The result 0 stands for a missing tree or a failed read, but it is also a value
    // setCurrentMode accepts, so it can't serve as a sign that no data is there.
    const Object root = impl_->shown();
    if (root.isNull())
        return 0;
    try {
        return root.getPrimitive("currentMode").uint32Value();
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
        return 0;
    }
}

Object ViewerSettings::settingsData(unsigned mode) const
{
    return impl_->modeData(mode);
}

int ViewerSettings::anisotropy() const
{
    // The number is a position in the combo box's list and not a count of samples; the fallback 2
    // is the third entry.
    return impl_->readRoot(
        "samplingSettings", [](const Object& o) { return o.getPrimitive("anisotropy").intValue(); }, 2);
}

float ViewerSettings::lodBias() const
{
    // Stored as a list position from 0 to 3 and negated on the way out: position 2 gives a bias of
    // -2.
    return impl_->readRoot(
        "samplingSettings", [](const Object& o) { return -float(o.getPrimitive("lodBias").intValue()); }, 0.f);
}

bool ViewerSettings::hideStencilWhenPainting() const
{
    return impl_->readRoot(
        "toolPreview", [](const Object& o) { return o.getPrimitive("hideStencilWhenPainting").boolValue(); }, true);
}

float ViewerSettings::stencilOpacity() const
{
    // A fraction and not a percentage: the fallback 0.25 appears as 25 in the widget.
    return impl_->readRoot(
        "toolPreview", [](const Object& o) { return o.getPrimitive("stencilOpacity").floatValue(); }, 0.25f);
}

float ViewerSettings::particleOpacity() const
{
    return impl_->readRoot(
        "toolPreview", [](const Object& o) { return o.getPrimitive("particleOpacity").floatValue(); }, 0.5f);
}

float ViewerSettings::particleSizeCoef() const
{
    return impl_->readRoot(
        "toolPreview", [](const Object& o) { return o.getPrimitive("particleSizeCoef").floatValue(); }, 0.25f);
}

bool ViewerSettings::enableWireframe() const
{
    return impl_->readRoot(
        "toolPreview", [](const Object& o) { return o.getPrimitive("enableWireframe").boolValue(); }, false);
}

PaintData::Float3 ViewerSettings::wireframeColor() const
{
    return impl_->readRoot(
        "toolPreview", [](const Object& o) { return o.getPrimitive("wireframeColor").float3Value(); },
        PaintData::Float3(0.937f, 0.306f, 0.208f));
}

float ViewerSettings::wireframeOpacity() const
{
    return impl_->readRoot(
        "toolPreview", [](const Object& o) { return o.getPrimitive("wireframeOpacity").floatValue(); }, 0.4f);
}

float ViewerSettings::exposure() const
{
    // A linear factor, whereas the widget shows its base-2 logarithm. The fallback 1 corresponds
    // to 0 there.
    return impl_->readMode(
        Material, [](const Object& o) { return o.getPrimitive("exposure").floatValue(); }, 1.f);
}

float ViewerSettings::cubemapRotation() const
{
    // Counted in turns and not in degrees: 0.25 is a quarter turn, which the widget shows as 90.
    return impl_->readMode(
        Material, [](const Object& o) { return o.getPrimitive("cubemapRotation").floatValue(); }, 0.f);
}

QUrl ViewerSettings::cubemapUrl() const
{
    return impl_->readMode(
        Material,
        [](const Object& o) { return QUrl(QString::fromStdString(o.getPrimitive("cubemapUrl").stringValue())); },
        QUrl());
}

int ViewerSettings::meshMapUsage() const
{
    // The fallback -1 is the same number that is stored for an image chosen by URL, as neither is
    // one of the numbered usages.
    return impl_->readMode(
        AdditionalMap, [](const Object& o) { return o.getPrimitive("meshMapUsage").intValue(); }, -1);
}

uint32_t ViewerSettings::soloChannel() const
{
    // The lowest channel type of the edited layer stack stands in for an unset solo channel.
    const MaterialStackPresenter stack(K7AppState::instance()->editedStack());
    const uint32_t types = stack.isValid() ? uint32_t(stack.channelTypes()) : 0u;
    // Isolates the lowest set bit, since ~x + 1 is the two's complement of x. For types 12, binary
    // 1100, this gives binary 100, which is 4. Without a valid stack types is 0, and so is the
    // result.
    const uint32_t fallback = types & (~types + 1u);
    const uint32_t stored = impl_->readMode(
        Solo, [](const Object& o) { return o.getPrimitive("channelType").uint32Value(); }, fallback);
    // The fallback passed to readMode covers a failed read. A read that works but finds 0 means no
    // channel was chosen, which needs this second test.
    return stored != 0 ? stored : fallback;
}

void ViewerSettings::setModeValue(unsigned mode, const std::string& member, const Primitive& value)
{
    const Object root = impl_->shown();
    if (root.isNull())
        return;
    try {
        // Written straight to the tree and not through a modifier, so the change isn't recorded on
        // the shader controller's undo stack. Errors are logged here and don't reach the calling
        // slot.
        root.getObjectAt("perModeData", int32_t(mode)).setPrimitive(member, value);
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
}

void ViewerSettings::setCubemapResource(AbstractResource* resource)
{
    // A null resource is allowed: it ends up as an empty text in the settings, as does a resource
    // without a valid URL.
    const ResourceUrl url = resource ? resource->resourceUrl() : ResourceUrl();
    setModeValue(Material, "cubemapUrl", Primitive(url.isValid() ? url.toStdString() : std::string()));
}

void ViewerSettings::setResourceImageUrl(const QString& url)
{
    setModeValue(AdditionalMap, "resourceImageUrl", Primitive(url.toStdString()));
}

void ViewerSettings::setMeshMapUsage(int usage)
{
    // An unchanged usage isn't written again.
    if (usage != meshMapUsage())
        setModeValue(AdditionalMap, "meshMapUsage", Primitive(int32_t(usage)));
}

void ViewerSettings::setSoloChannel(uint32_t channelType)
{
    setModeValue(Solo, "channelType", Primitive(channelType));
}

void ViewerSettings::lockViewMode()
{
    // The lock holds back changes of the mode alone. The solo channel, the mesh map usage and the
    // other settings can still be written while it is set.
    impl_->viewModeLocked = true;
}

void ViewerSettings::unlockViewMode()
{
    impl_->viewModeLocked = false;
}

bool ViewerSettings::isViewModeLocked() const
{
    return impl_->viewModeLocked;
}

ResourceImage* ViewerSettings::defaultEnvironment() const
{
    return qobject_cast<ResourceImage*>(impl_->environmentOwner.get());
}

ResourceShader* ViewerSettings::defaultShader() const
{
    return qobject_cast<ResourceShader*>(impl_->shaderOwner.get());
}

int ViewerSettings::createShaderInstance(ResourceShader* shader, const Object& mdl)
{
    Impl_& d = *impl_;
    Object material = settingsData(Material);
    // Throws where the getters would return a fallback, because the caller expects an index and
    // there is none to give.
    if (material.isNull())
        throw DataException("Null object access is invalid.");
    DataContext* context = material.context();
    Object instance = context->createObject("ShaderData");
    instance.setObject("dispTess", context->createObject("DisplacementTessellationData"));
    // The shader is applied while the instance is still outside the array, so no watcher sees it
    // half finished. After the append, onShadersChanged gives the instance its own history.
    d.applyOutsideHistory(instance, mdl, shader);
    // The size before the append is the index of the new instance: with two instances present it
    // becomes 2.
    const int index = int(material.arraySize("shaders"));
    material.appendObject("shaders", instance);
    return index;
}

int ViewerSettings::copyShaderInstance(int index)
{
    Object material = settingsData(Material);
    const Object original = material.getObjectAt("shaders", index);
    Object copy = original.clone(original.context());
    // The suffix goes onto the original's name as it stands, so a copy of a copy carries it twice.
    copy.setPrimitive("name", Primitive(original.getByteArray("name") + " (Copy)"));
    const int copied = int(material.arraySize("shaders"));
    material.appendObject("shaders", copy);
    return copied;
}

void ViewerSettings::removeShaderInstance(int index)
{
    Impl_& d = *impl_;
    Object material = settingsData(Material);
    // The result isn't used: the read makes a bad index fail here, before the undo stack is
    // detached and the array changed.
    material.getObjectAt("shaders", index);
    // Has to come before the removal, while the index still names this instance. Afterwards it
    // would name the one that moved into its place.
    detachShaderUndoStack(index);
    // The removal changes the watched array and so leads to onShadersChanged, which would announce
    // the moved instances as well. The flag mutes those signals, and it is cleared on the throwing
    // path too, or later moves would stay silent.
    d.announcing = true;
    try {
        material.removeAt("shaders", size_t(index));
    } catch (...) {
        d.announcing = false;
        throw;
    }
    d.announcing = false;
    // The instances behind the removed one have moved down by one. Removing index 1 of 4 leaves 3,
    // so indexes 1 and 2 are announced and index 0 isn't.
    for (int i = index, n = int(material.arraySize("shaders")); i < n; ++i)
        emit shaderChanged(QVXUInt64(i), shaderResource(i));
    // The edited texture set's id may stand for another instance now, so the panel and the
    // controller's history are chosen again.
    onShaderIdChanged();
}

void ViewerSettings::setShaderResource(int index, ResourceShader* shader)
{
    Impl_& d = *impl_;
    const Object instance = settingsData(Material).getObjectAt("shaders", index);
    const Object mdl = Impl_::mdlAt(index);
    // Runs with the controller's undo stack in place, unlike the creation of an instance, so the
    // URL and the tweaks can be undone as one step.
    d.inShaderMacro([&] { applyShaderResource(d.shaderController, instance, mdl, shader); });
}

ResourceShader* ViewerSettings::shaderResource(int index) const
{
    return Impl_::resourceOfUrl(settingsData(Material).getObjectAt("shaders", index));
}

QUndoStack* ViewerSettings::shaderUndoStack(int index) const
{
    const Object material = settingsData(Material);
    // Checked here, so a bad index or a missing tree gives null and detachShaderUndoStack has
    // nothing more to test.
    if (material.isNull() || index < 0 || size_t(index) >= material.arraySize("shaders"))
        return nullptr;
    // Looked up by uid and not by index, because a history follows its instance when the array
    // shifts.
    const auto found = impl_->states.find(material.getObjectAt("shaders", index).uid());
    return found == impl_->states.end() ? nullptr : found->second.undoStack.get();
}

QStringList ViewerSettings::shaderInstanceNames() const
{
    QStringList names;
    const Object material = settingsData(Material);
    if (material.isNull())
        return names;
    try {
        // The position of a name in the list is the index of its instance. If a read fails, the
        // names collected so far are returned.
        for (size_t i = 0, n = material.arraySize("shaders"); i < n; ++i)
            names << QString::fromStdString(material.getObjectAt("shaders", int32_t(i)).getByteArray("name"));
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
    return names;
}

void ViewerSettings::importShaderDefinitions(const QVariant& definitions)
{
    Impl_& d = *impl_;
    ShaderStates states;
    // Definitions that can't be read leave the project untouched, as nothing has been written at
    // this point.
    if (!readShaderStates(states, definitions))
        return;
    const Object material = settingsData(Material);
    const Object document = K7AppState::instance()->document();
    const QList<Object> used = DocumentPresenter(document).usedMaterials(true);
    if (material.isNull() || used.isEmpty())
        return;
    IRayService_* iray = IRayService_::instance();
    TextureSetsController& controller = *d.textureSetsController;
    DataModifier* modifier = controller.modifier();
    QStringList imported;
    bool assigned = false;
    modifier->startMacro(QString());
    try {
        // Holds the array size expected before each creation; growth beyond it is taken as
        // success. Starting with 2 instances and three definitions of which the second fails, n
        // goes 2, 3, 3, 4, and the first and third definitions get indexes 2 and 3.
        size_t n = material.arraySize("shaders");
        QMap<QString, quint64> indexes;
        for (auto it = states.shaders.cbegin(); it != states.shaders.cend(); ++it) {
            controller.on_create_shader_requested(this, iray, it.value().definition);
            if (material.arraySize("shaders") > n) {
                indexes.insert(it.key(), quint64(n));
                imported << it.key();
                ++n;
            } else {
                // A definition that fails is reported and skipped, and the import goes on with the
                // next one.
                logError(viewerSettingsChannel(),
                    tr("Error while importing the shader definition named '%1'. Check if the shader '%2' is present "
                       "in the shelf.")
                        .arg(it.key(), it.value().shader));
            }
        }
        // Runs after all creations, because an assignment needs the index the named instance has
        // received.
        for (auto it = states.textureSets.cbegin(); it != states.textureSets.cend(); ++it) {
            Object textureSet;
            // The loop doesn't stop at a match, so with several materials of the same name the
            // last one is used.
            for (const Object& candidate : used)
                if (MaterialPresenter(candidate).sceneMaterialName() == it.key())
                    textureSet = candidate;
            if (textureSet.isNull()) {
                logError(viewerSettingsChannel(), tr("The material '%1' can't be found in the project").arg(it.key()));
                continue;
            }
            // A name missing from indexes, such as a definition that failed above, gives 0, so the
            // texture set uses the first instance.
            controller.on_set_object_primitive_requested(textureSet, QStringLiteral("shaderId"),
                Primitive(uint64_t(indexes.value(it.value().shaderInstance, 0))));
            assigned = true;
        }
    } catch (const DataException& error) {
        // Closes the macro on the failing path too, then leaves, so the removal of unused
        // instances below doesn't take place.
        modifier->endMacro();
        logDataError(__FILE__, __LINE__, error);
        return;
    }
    modifier->endMacro();
    // The assignments went through a controller without history: the paint document must still be saved.
    if (assigned)
        K7AppState::instance()->setModified();
    if (!imported.isEmpty())
        logInfo(
            viewerSettingsChannel(), tr("Shaders instances imported: '%1'").arg(imported.join(QStringLiteral("', '"))));

    try {
        // Second part: instances no texture set refers to are removed, including ones that were
        // there before the import. The check goes over materials and not usedMaterials, so an
        // instance isn't removed while a texture set outside the used ones still points at it.
        const QList<Object> textureSets = DocumentPresenter(document).materials(true);
        if (textureSets.isEmpty())
            return;
        // Counts down, so a removal shifts only positions already dealt with. If 1 and 3 of four
        // instances are unused, 3 goes first and 1 still has its index.
        for (int i = int(material.arraySize("shaders")) - 1; i >= 0; --i) {
            bool inUse = false;
            // The ids are read again for each instance, so changes made by an earlier removal are
            // taken into account.
            for (const Object& textureSet : textureSets)
                inUse = inUse || MaterialPresenter(textureSet).shaderId() == quint64(i);
            if (!inUse)
                controller.on_remove_shader_requested(this, iray, QVXUInt64(i));
        }
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
}

DataController* ViewerSettings::shaderController() const
{
    return impl_->shaderController;
}

void ViewerSettings::detachShaderUndoStack(int index)
{
    QUndoStack* stack = shaderUndoStack(index);
    // Lets go only if the controller holds this very stack; the history of another instance stays
    // in place.
    if (stack && impl_->shaderController->undoStack() == stack)
        impl_->shaderController->setUndoStack(nullptr);
}

void ViewerSettings::onShadersChanged()
{
    Impl_& d = *impl_;
    const Object material = settingsData(Material);
    // The new map and order are built aside and swapped in at the end, so an exception halfway
    // leaves the current states as they were.
    std::map<uint64_t, Impl_::ShaderInstanceState> states;
    std::vector<uint64_t> order;
    try {
        for (size_t i = 0, n = material.isNull() ? 0 : material.arraySize("shaders"); i < n; ++i) {
            const Object instance = material.getObjectAt("shaders", int32_t(i));
            const uint64_t uid = instance.uid();
            order.push_back(uid);
            const auto kept = d.states.find(uid);
            if (kept != d.states.end()) {
                // Keeps the same watcher and the same history for an instance that is still there,
                // so its undo steps survive when others are added, removed or moved.
                states[uid] = kept->second;
                continue;
            }
            Impl_::ShaderInstanceState state;
            state.watcher = std::make_shared<ObjectMemberWatcher>(instance, std::string("shaderUrl"));
            connect(state.watcher.get(), &ObjectMemberWatcher::dataChanged, this, &ViewerSettings::onShaderUrlChanged);
            state.undoStack = std::make_shared<QUndoStack>();
            states[uid] = state;
        }
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
        return;
    }
    // A history that goes must not stay with the controller.
    QUndoStack* held = d.shaderController->undoStack();
    for (const auto& [uid, state] : d.states)
        if (states.count(uid) == 0 && state.undoStack.get() == held)
            d.shaderController->setUndoStack(nullptr);
    // Both swaps come before any signal, so a receiver that asks for a shader's undo stack already
    // gets the new state.
    const std::vector<uint64_t> previous = std::exchange(d.order, order);
    d.states = std::move(states);
    // Even when muted, the states are up to date by now. Otherwise the two orders are compared by
    // position: from uids 7, 8, 9 to 7, 9 only index 1 differs and is announced. The loop ends
    // with the shorter list, so an instance added at the end isn't announced.
    if (d.announcing)
        return;
    // Instances that now stand at another index (a removal, or its undo) announce their shader there.
    for (size_t i = 0; i < order.size() && i < previous.size(); ++i)
        if (order[i] != previous[i])
            emit shaderChanged(QVXUInt64(i), shaderResource(int(i)));
}

void ViewerSettings::onShaderUrlChanged(std::string, Object shaderData)
{
    const Object material = settingsData(Material);
    if (material.isNull())
        return;
    try {
        // The watcher reports the instance, and its index is looked up now, since the array may
        // have shifted after the watcher was made. A negative index means the instance isn't in
        // the array, and no signal goes out.
        const int index = material.indexOfObject("shaders", shaderData);
        if (index >= 0)
            emit shaderChanged(QVXUInt64(index), shaderResource(index));
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
}

void ViewerSettings::onShaderIdChanged()
{
    Impl_& d = *impl_;
    const Object material = settingsData(Material);
    const Object textureSet = K7AppState::instance()->editedMaterial();
    try {
        // Without a tree or an edited texture set the panel is emptied in all its three parts, so
        // none of them keeps showing a record of the previous texture set.
        if (material.isNull() || textureSet.isNull()) {
            if (d.shaderView) {
                d.shaderView->view()->setData(Object());
                d.shaderView->setDisplacementData(Object());
                d.shaderView->setMdlData(Object());
            }
            return;
        }
        const int shaderId = int(MaterialPresenter(textureSet).shaderId());
        const Object instance = material.getObjectAt("shaders", shaderId);
        const auto state = d.states.find(instance.uid());
        // The default tree has no states, so the controller keeps the stack it has while that tree
        // is shown.
        if (state != d.states.end()) {
            QUndoStack* before = d.shaderController->undoStack();
            // The previous stack lives on with its own instance. Its connections to the controller
            // are cut, so its signals don't reach the controller after the switch. If the stack
            // stays the same, they are left alone.
            if (before && before != state->second.undoStack.get())
                QObject::disconnect(before, nullptr, d.shaderController, nullptr);
            d.shaderController->setUndoStack(state->second.undoStack.get());
        }
        // The panel gets the instance after the controller has its history, so an edit made there
        // is recorded on the right stack.
        if (d.shaderView) {
            d.shaderView->view()->setData(instance);
            d.shaderView->setDisplacementData(instance.getObject("dispTess"));
            d.shaderView->setMdlData(Impl_::mdlAt(shaderId));
        }
        emit settingsChanged();
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
}

void ViewerSettings::onEditedStackChanged(Object stack)
{
    Impl_& d = *impl_;
    if (stack.isNull()) {
        d.shaderIdWatcher.reset();
        return;
    }
    try {
        // The id belongs to the texture set, which is the stack's parent, so the parent is the
        // object to watch.
        d.shaderIdWatcher = std::make_unique<ObjectMemberWatcher>(stack.parent(), std::string("shaderId"));
        connect(d.shaderIdWatcher.get(), &ObjectMemberWatcher::dataChanged, this, &ViewerSettings::onShaderIdChanged);
    } catch (const DataException& error) {
        d.shaderIdWatcher.reset();
        logDataError(__FILE__, __LINE__, error);
        return;
    }
    // The new stack may belong to another texture set, so the panel is switched right away and not
    // at the next change of the id.
    onShaderIdChanged();
}

void ViewerSettings::onResourceStatusChanged(WeakResourcePtr resource)
{
    Impl_& d = *impl_;
    // Kept locked to the end, because the resource's name and context are still read inside the
    // loop.
    const LockedRef<AbstractResource> locked = resource.lock();
    auto* changed = qobject_cast<ResourceShader*>(locked.get());
    const Object material = settingsData(Material);
    // The cast also gives null for a resource that has gone or isn't a shader, so such reports end
    // here.
    if (!changed || material.isNull())
        return;
    try {
        // The instances that use this shader are updated in one macro, so a single undo takes the
        // update back for all of them.
        d.inShaderMacro([&] {
            for (size_t i = 0, n = material.arraySize("shaders"); i < n; ++i) {
                const Object instance = material.getObjectAt("shaders", int32_t(i));
                if (Impl_::resourceOfUrl(instance) != changed)
                    continue;
                // Built from the context and the name alone, so the lookup finds whatever shader
                // stands under that name now, which may be another one than the resource reported.
                const QString current
                    = QStringLiteral("resource://%1/%2")
                          .arg(changed->context() ? changed->context()->fullName() : QString(), changed->name());
                auto* shader = findResourceByUrl<ResourceShader>(ResourceUrl::fromString(current, nullptr), 0);
                // Without a path tracer the instance still follows its shader, with no material.
                if (shader)
                    applyShaderResource(d.shaderController, instance, Impl_::mdlAt(int(i)), shader);
            }
        });
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
}

// Widgets that have a slot are set with their signals blocked. Otherwise the slot would write the
// value straight back, and rounding in the widget could alter the stored number. One try covers it
// all, so a member that can't be read ends the refresh at that point and the widgets after it keep
// their values.
void ViewerSettings::Impl_::refresh(const Object& root)
{
    ViewerSettingsForm& f = form;
    try {
        if (cameraGateView)
            cameraGateView->setData(root.getObject("cameraFrameSettings"));
        const Object solo = root.getObjectAt("perModeData", Solo);
        {
            const SignalsBlocker block(f.soloUnlit);
            f.soloUnlit->setChecked(solo.getPrimitive("unlit").boolValue());
        }
        {
            const SignalsBlocker block(f.scaleEnable);
            f.scaleEnable->setChecked(solo.getPrimitive("enableScale").boolValue());
        }
        {
            const SignalsBlocker block(f.scale);
            f.scale->setValue(int(solo.getPrimitive("scale").uint32Value()));
        }
        {
            const SignalsBlocker block(f.hdrColorsEnable);
            f.hdrColorsEnable->setChecked(solo.getPrimitive("enableColors").boolValue());
        }
        f.positiveColor->setIcon(colourIcon(solo.getPrimitive("positiveColor").float3Value()));
        f.negativeColor->setIcon(colourIcon(solo.getPrimitive("negativeColor").float3Value()));

        const Object material = root.getObjectAt("perModeData", Material);
        const QString url = QString::fromStdString(material.getPrimitive("cubemapUrl").stringValue());
        const AbstractResource* environment = findResourceByUrl(ResourceUrl::fromString(url, nullptr), 1);
        // A resource that can't be found and one that is outdated are told apart in the tip; in
        // both cases the stored URL stays as it is.
        const QString tip = !environment ? tr("No environment set")
            : environment->isOutdated()  ? tr("%1 (Outdated)").arg(environment->label())
                                         : environment->label();
        if (f.pbrCubemap->toolTip() != tip)
            f.pbrCubemap->setToolTip(tip);
        {
            const SignalsBlocker block(f.cubemapOpacity);
            // The tree holds a fraction and the widget a percentage: 0.4 is shown as 40, and the
            // slot divides by 100 again.
            f.cubemapOpacity->setValue(double(material.getPrimitive("cubemapOpacity").floatValue()) * 100.0);
        }
        {
            const SignalsBlocker block(f.pbrExposure);
            // Shown in stops: a factor of 4 gives 2, and 0.25 gives -2. The stored factor has to
            // be above 0 for the logarithm to be finite.
            f.pbrExposure->setValue(std::log2(double(material.getPrimitive("exposure").floatValue())));
        }
        {
            const SignalsBlocker block(f.envRotation);
            // Turns become degrees: 0.25 is shown as 90.
            f.envRotation->setValue(double(material.getPrimitive("cubemapRotation").floatValue()) * 360.0);
        }
        {
            const SignalsBlocker block(f.envBlur);
            f.envBlur->setValue(double(material.getPrimitive("cubemapBlur").floatValue()));
        }
        {
            const SignalsBlocker block(f.shadows);
            const bool on = material.getPrimitive("shadows").boolValue();
            f.shadows->setChecked(on);
            // The slot of the shadows box only writes the setting, so the two controls that depend
            // on it are enabled or disabled here.
            f.shadowmode->setEnabled(on);
            f.shadowopacity->setEnabled(on);
        }
        {
            const SignalsBlocker block(f.shadowmode);
            f.shadowmode->setCurrentIndex(int(material.getPrimitive("shadowmode").uint32Value()));
        }
        {
            const SignalsBlocker block(f.shadowopacity);
            f.shadowopacity->setValue(double(material.getPrimitive("shadowopacity").floatValue()));
        }
        {
            const SignalsBlocker block(f.stencilOpacity);
            // From here on several values come from the owner's getters, which read the shown tree
            // and not the root passed in; both have to be the same tree. The getters bring their
            // own fallbacks, so a missing member doesn't end the refresh.
            f.stencilOpacity->setValue(double(owner->stencilOpacity()) * 100.0);
        }
        {
            const SignalsBlocker block(f.hideStencil);
            f.hideStencil->setChecked(owner->hideStencilWhenPainting());
        }
        {
            const SignalsBlocker block(f.wireframe_checkBox);
            f.wireframe_checkBox->setChecked(owner->enableWireframe());
        }
        {
            const SignalsBlocker block(f.wireframeColor);
            f.wireframeColor->setValue(owner->wireframeColor());
        }
        {
            const SignalsBlocker block(f.wireframeOpacity);
            f.wireframeOpacity->setValue(double(owner->wireframeOpacity()) * 100.0);
        }
        {
            const SignalsBlocker block(f.anisotropySamplingComboBox);
            f.anisotropySamplingComboBox->setCurrentIndex(owner->anisotropy());
        }
        {
            const SignalsBlocker block(f.mipmapBiasComboBox);
            // Reads the stored position directly, because lodBias() returns it negated and a
            // negative index would select nothing.
            f.mipmapBiasComboBox->setCurrentIndex(readRoot(
                "samplingSettings", [](const Object& o) { return o.getPrimitive("lodBias").intValue(); }, 0));
        }
        // Both follow the current mode. setCurrentMode updates the selector itself but not the
        // frames, which change here.
        syncModeSelector();
        updateModeFrames(uiMode());
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
}

void ViewerSettings::setCurrentMode(int mode)
{
    Impl_& d = *impl_;
    Object root = impl_->shown();
    // A negative mode is refused before the cast, which would turn -1 into a very large number. An
    // unchanged mode ends here as well, without a write or a sync.
    if (d.viewModeLocked || root.isNull() || mode < 0 || unsigned(mode) == currentMode())
        return;
    try {
        root.setPrimitive("currentMode", Primitive(uint32_t(mode)));
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
        return;
    }
    // Reached only after a successful write. The projection preview control is off in the solo
    // mode, so it has to be set again at each change of mode.
    d.updateProjectionChannelState(K7AppState::instance()->editedAction());
    d.syncModeSelector();
}

void ViewerSettings::displayMaterial()
{
    setCurrentMode(Material);
}

void ViewerSettings::goToSoloChannel(int offset)
{
    Impl_& d = *impl_;
    // From another mode the first call only switches to solo and shows the stored channel; the
    // offset counts from the next call on.
    if (currentMode() != Solo)
        setCurrentMode(Solo);
    else if (d.modeSelector)
        d.modeSelector->step(offset);
    // Stores the channel the selector stands on, whether step moved it there or the sync in
    // setCurrentMode chose it.
    if (d.modeSelector)
        setSoloChannel(d.modeSelector->selectedChannel());
}

void ViewerSettings::goToAdditionalMap(int offset)
{
    Impl_& d = *impl_;
    // Works like goToSoloChannel: the offset is applied only if the mesh maps are already shown,
    // and the selector's position is stored afterwards.
    if (currentMode() == AdditionalMap) {
        if (d.modeSelector)
            d.modeSelector->step(offset);
    } else {
        setCurrentMode(AdditionalMap);
    }
    if (d.modeSelector)
        setMeshMapUsage(d.modeSelector->selectedMeshMap());
}

void ViewerSettings::onViewerModeChanged(int newMode, QVariant data)
{
    Impl_& d = *impl_;
    // A negative usage names no map of the texture set, so the user has to pick an image before
    // the mode is switched.
    if (newMode == AdditionalMap && data.toInt() < 0) {
        if (K7AppState::instance()->editedMaterial().isNull())
            return;
        const auto& pick = DisplaySettingsServices::installed().pickResource;
        AbstractResource* picked = pick ? pick(QStringLiteral("Other maps"), this) : nullptr;
        // Nothing has been written yet when the user cancels, so a sync is enough to put the
        // selector back on the stored entry.
        if (!picked) {
            d.syncModeSelector();
            return;
        }
        // Stored before the mode changes, so the picked image is already in the settings when the
        // mesh map mode comes on.
        setResourceImageUrl(QString::fromStdString(picked->resourceUrl().toStdString()));
    }
    setCurrentMode(newMode);
    if (newMode == Solo)
        d.showSoloChannel(data.toUInt());
    else if (newMode == AdditionalMap)
        setMeshMapUsage(data.toInt());
}

void ViewerSettings::onEditionTargetChanged(Object target)
{
    Impl_& d = *impl_;
    const EditionTargetPresenter presenter(target);
    const Object editionOwner = presenter.isValid() ? target.parent() : Object();
    // A separator under the same owner leaves everything alone, including a temporary display. An
    // invalid target goes on with a null owner.
    if (editionOwner == d.editionOwner && presenter.isValid() && presenter.isSeparator())
        return;
    d.editionOwner = editionOwner;
    // The temporary display ends before the selector is rebuilt. In the other order the rebuild
    // could replace the temporary entry, restoreDisplay would no longer recognise it, and the
    // saved display would be dropped.
    d.restoreDisplay();
    d.refreshModeSelector();
}

void ViewerSettings::onMaterialChannelsListChanged()
{
    impl_->refreshModeSelector();
}

void ViewerSettings::onEditedMaterialMeshMapChanged()
{
    impl_->refreshModeSelector();
}

void ViewerSettings::onEventPosted(const K7Event* event)
{
    Impl_& d = *impl_;
    if (!event)
        return;
    // typeid compares the exact class, so an event of a class derived from one of these three
    // isn't handled. The null test above is needed, because typeid throws for a dereferenced null
    // pointer.
    if (typeid(*event) == typeid(DisplayLayerMaskEvent)) {
        d.showTemporarily({ Solo, MaskChannel, meshMapUsage() });
    } else if (typeid(*event) == typeid(DisplayAdditionalMapEvent)) {
        const MaterialPresenter textureSet(K7AppState::instance()->editedMaterial());
        if (!textureSet.isValid())
            return;
        const QString url = static_cast<const DisplayAdditionalMapEvent*>(event)->url;
        const MeshMapUsage* usages = meshMapUsages();
        // Looks for the URL among seven mesh maps of the texture set and shows the first usage
        // that matches. An empty URL skips the search, as it would match a usage that has no map.
        // Without a match the URL is stored as the image to show, with usage -1.
        for (int usage = 0; usage < 7 && !url.isEmpty(); ++usage) {
            if (textureSet.meshMapUrl(usages[usage]) == url) {
                d.showTemporarily({ AdditionalMap, soloChannel(), usage });
                return;
            }
        }
        setResourceImageUrl(url);
        d.showTemporarily({ AdditionalMap, soloChannel(), -1 });
    } else if (typeid(*event) == typeid(RestorePreviousDisplayEvent)) {
        d.restoreDisplay();
    }
}

void ViewerSettings::onEditedActionChanged(Object action)
{
    Impl_& d = *impl_;
    // An action that isn't a tool has no channels to follow, so both watchers go and the list
    // isn't refilled.
    if (!ToolPresenter(action).isValid()) {
        d.toolWatcher.reset();
        d.proceduralWatcher.reset();
        return;
    }
    try {
        // Another source can bring another procedural, so onToolChannelsChanged sets the inner
        // watcher up again and then refills the list.
        d.toolWatcher = std::make_unique<ObjectMemberWatcher>(action, std::string("sourceColor"));
        connect(d.toolWatcher.get(), &ObjectMemberWatcher::dataChanged, this, &ViewerSettings::onToolChannelsChanged);
    } catch (const DataException& error) {
        d.toolWatcher.reset();
        logDataError(__FILE__, __LINE__, error);
    }
    d.watchProceduralToolOutputs(action);
    d.fillProjectionChannels(action);
}

void ViewerSettings::onToolChannelsChanged(std::string, Object tool)
{
    impl_->watchProceduralToolOutputs(tool);
    impl_->fillProjectionChannels(tool);
}

void ViewerSettings::onProceduralToolChannelsChanged()
{
    // The procedural itself is the same and only its outputs differ, so its watcher stays and the
    // list alone is refilled.
    impl_->fillProjectionChannels(K7AppState::instance()->editedAction());
}

void ViewerSettings::on_projectionChannelComboBox_currentIndexChanged(int index)
{
    Impl_& d = *impl_;
    // Emptying the list reports index -1, which isn't a choice of the user.
    if (index < 0)
        return;
    const uint32_t channel = d.form.projectionChannelComboBox->currentData().toUInt();
    // A refill usually selects the same channel again; this keeps it from being written to the
    // tool once more.
    if (channel == d.lastProjectionChannel)
        return;
    ToolPresenter tool(K7AppState::instance()->editedAction());
    if (tool.isValid())
        tool.setDefaultMaterialChannelType(channel);
    d.lastProjectionChannel = channel;
}

void ViewerSettings::updateFromData(const Object& object)
{
    // The widgets are filled before the signal goes out, so a receiver finds the dock and the tree
    // in agreement.
    impl_->refresh(object);
    emit settingsChanged();
}

void ViewerSettings::addModeComboBox(QComboBox* comboBox)
{
    if (!impl_->modeSelector || !comboBox)
        return;
    impl_->modeSelector->addComboBox(comboBox);
    // As usable as the dock's own: in the edition mode while a project is open.
    comboBox->setEnabled(impl_->form.viewmodebox->isEnabledTo(this) && isEnabled());
}

AbstractDataView* ViewerSettings::shaderView() const
{
    return impl_->shaderView ? impl_->shaderView->view() : nullptr;
}

void ViewerSettings::onUiSceneScaleChanged(float scale)
{
    if (impl_->irayEnvironmentView)
        impl_->irayEnvironmentView->setSceneScale(scale);
}

void ViewerSettings::onUIModeChanged()
{
    Impl_& d = *impl_;
    ViewerSettingsForm& f = d.form;
    // Asked from the application and not taken from the signal, which lets the constructor call
    // this too.
    const int mode = d.uiMode();
    const bool edition = mode == K7MainWindow::EDITION_MODE;
    f.areaEdition->setVisible(edition);
    f.areaVisualisation->setVisible(mode == K7MainWindow::VISUALISATION_MODE);
    applyModeLayouts(d.modeLayouts, mode);
    for (QComboBox* combo : d.modeComboBoxes())
        combo->setEnabled(edition);
    for (QWidget* group : { static_cast<QWidget*>(f.parametersShadowBox), static_cast<QWidget*>(f.toolDisplayGroup),
             static_cast<QWidget*>(f.wireframeGroupBox), static_cast<QWidget*>(f.channelDisplayGroupBox) })
        group->setEnabled(edition);
    // Comes last and decides which of the mode frames is enabled, from the window's mode and the
    // stored one.
    d.updateModeFrames(mode);
}

void ViewerSettings::onIRaySettingsLoaded()
{
    // The shader panel is filled again because mdlAt gives null until these settings are there.
    onShaderIdChanged();
    if (!impl_->irayEnvironmentView)
        return;
    IRayService_* iray = IRayService_::instance();
    const Object root = iray ? iray->settingsRoot() : Object();
    // Stays null if the root isn't valid or the read fails, so the view is emptied and doesn't
    // keep a record of earlier settings.
    Object environment;
    try {
        if (root.isValid())
            environment = root.getObject("environment");
    } catch (const DataException& error) {
        logDataError(__FILE__, __LINE__, error);
    }
    impl_->irayEnvironmentView->setData(environment);
}

void ViewerSettings::on_soloUnlit_toggled(bool checked)
{
    setModeValue(Solo, "unlit", Primitive(checked));
}

void ViewerSettings::on_scaleEnable_toggled(bool checked)
{
    setModeValue(Solo, "enableScale", Primitive(checked));
}

void ViewerSettings::on_scale_valueChanged(int value)
{
    // The member is unsigned and refresh reads it that way, so the widget's range has to start at
    // 0 or above.
    setModeValue(Solo, "scale", Primitive(uint32_t(value)));
}

void ViewerSettings::on_hdrColorsEnable_toggled(bool checked)
{
    setModeValue(Solo, "enableColors", Primitive(checked));
}

void ViewerSettings::on_positiveColor_clicked()
{
    impl_->chooseColour("positiveColor");
}

void ViewerSettings::on_negativeColor_clicked()
{
    impl_->chooseColour("negativeColor");
}

void ViewerSettings::on_shadows_toggled(bool checked)
{
    setModeValue(Material, "shadows", Primitive(checked));
}

void ViewerSettings::on_shadowmode_currentIndexChanged(int index)
{
    setModeValue(Material, "shadowmode", Primitive(uint32_t(index)));
}

void ViewerSettings::on_shadowopacity_valueChanged(double value)
{
    setModeValue(Material, "shadowopacity", Primitive(float(value)));
}

void ViewerSettings::on_pbrExposure_valueChanged(double value)
{
    // The inverse of the logarithm in refresh: 1 on the widget stores a factor of 2, and -1 stores
    // 0.5.
    setModeValue(Material, "exposure", Primitive(float(std::exp2(value))));
}

void ViewerSettings::on_envRotation_valueChanged(double value)
{
    // Degrees back to turns: 90 is stored as 0.25.
    setModeValue(Material, "cubemapRotation", Primitive(float(value / 360.0)));
}

void ViewerSettings::on_envBlur_valueChanged(double value)
{
    setModeValue(Material, "cubemapBlur", Primitive(float(value)));
}

void ViewerSettings::on_cubemapOpacity_valueChanged(double value)
{
    setModeValue(Material, "cubemapOpacity", Primitive(float(value / 100.0)));
}

void ViewerSettings::on_pbrCubemap_resourceSelected(AbstractResource* resource)
{
    // The cast gives null for a null resource too, so such a selection ends in the warning and the
    // stored environment stays.
    if (!qobject_cast<ResourceImage*>(resource)) {
        logWarning(viewerSettingsChannel(), tr("The resource isn't an image"));
        return;
    }
    setCubemapResource(resource);
}

void ViewerSettings::on_stencilOpacity_valueChanged(double value)
{
    // Percent back to the fraction that stencilOpacity() returns: 25 is stored as 0.25.
    impl_->setSettingValue("toolPreview", "stencilOpacity", Primitive(float(value / 100.0)));
}

void ViewerSettings::on_hideStencil_toggled(bool checked)
{
    impl_->setSettingValue("toolPreview", "hideStencilWhenPainting", Primitive(checked));
}

void ViewerSettings::on_wireframe_checkBox_toggled(bool checked)
{
    impl_->setSettingValue("toolPreview", "enableWireframe", Primitive(checked));
}

void ViewerSettings::on_wireframeColor_valueChanged(PaintData::Float3 value)
{
    impl_->setSettingValue("toolPreview", "wireframeColor", Primitive(value));
}

void ViewerSettings::on_wireframeOpacity_valueChanged(double value)
{
    impl_->setSettingValue("toolPreview", "wireframeOpacity", Primitive(float(value / 100.0)));
}

void ViewerSettings::on_anisotropySamplingComboBox_currentIndexChanged(int index)
{
    // Stores the list position, the same number refresh uses to select the entry.
    impl_->setSettingValue("samplingSettings", "anisotropy", Primitive(int32_t(index)));
}

void ViewerSettings::on_mipmapBiasComboBox_currentIndexChanged(int index)
{
    // Stored as the positive list position; lodBias() adds the sign when it is read.
    impl_->setSettingValue("samplingSettings", "lodBias", Primitive(int32_t(index)));
}

// The widgets keep their last values when this runs; after a close it is onProjectAboutToClose
// that disables the dock.
void ViewerSettings::clearData() { }

int ViewerSettings::watchMode() const
{
    return 0;
}

} // namespace Qvx

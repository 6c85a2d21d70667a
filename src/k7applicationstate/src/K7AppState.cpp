/*
 * Keeps the current editing context in `Impl` and tells the rest of the program about changes. The
 * setters that signal skip an unchanged value and store the new one before announcing it, so a
 * listener that reads back sees the new state. The edited stack and the selected materials follow
 * one another: `setEditedStack()` and `setSelectedMaterials()` may call each other, and storing
 * first is what stops the nested call. Watchers on the document report back through the slots of
 * `Impl` or straight into signals, and are renewed when the document, the edited stack or its
 * channel list changes.
 */
#include "k7applicationstate/src/K7AppState.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "datautils/src/ObjectWatcher.h"
#include "k7applicationstate/src/K7AppStateImpl.h"
#include "k7applicationstate/src/MaterialMapsWatcher.h"
#include "log/src/LogManager.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/TextureFormat.h"

#include <cmath>

namespace Qvx {

namespace {
const QString kChannel = QStringLiteral("K7AppState");

// Order is ignored: a selection with uids 3, 5 matches one with 5, 3, so merely reordering it
// announces nothing. A null object counts as uid 0.
bool sameMaterials(const K7AppState::MaterialHandles& a, const K7AppState::MaterialHandles& b)
{
    if (a.size() != b.size())
        return false;
    for (const K7AppState::MaterialHandle& handle : a) {
        const uint64_t uid = handle.object.isNull() ? 0 : handle.object.uid();
        const bool found = std::any_of(b.begin(), b.end(), [uid](const K7AppState::MaterialHandle& other) {
            return (other.object.isNull() ? 0 : other.object.uid()) == uid;
        });
        if (!found)
            return false;
    }
    return true;
}

// Compares the objects and not the instance pointers, so a handle whose `material` is null can
// still match.
bool containsMaterial(const K7AppState::MaterialHandles& list, const Object& material)
{
    return std::any_of(list.begin(), list.end(),
        [&material](const K7AppState::MaterialHandle& handle) { return handle.object == material; });
}
} // namespace

K7AppState::Impl::Impl(K7AppState* owner)
    : owner(owner)
    , instancesInfo(std::make_unique<PaintData::InstancesInfo>())
{
}

// Left to themselves, members die in reverse order of declaration, which would end the undo stack
// and the stored objects before the watchers.
K7AppState::Impl::~Impl()
{
    // Watchers first: they listen to documents that may outlive this state.
    channelWatchers.clear();
    channelsMemberWatcher.reset();
    mapsWatcher.reset();
    shaderWatchers.clear();
    materialsWatcher.reset();
}

void K7AppState::Impl::onStackChannelsListChanged()
{
    // Renewed before the signal, so a channel just added is already watched when listeners run.
    // The sender is `channelsMemberWatcher`, which the rebuild leaves alone, so it is not
    // destroyed inside its own signal.
    owner->rebuildChannelWatchers();
    emit owner->stackChannelsListChanged();
}

// Brings the shader watchers in line with the material list. If the uids go from 4, 7 to 7, 9, the
// watcher of 7 is carried over with its connection, 9 gets a new one and 4 is left out.
void K7AppState::Impl::onMaterialsListChanged()
{
    QMap<quint64, std::shared_ptr<ObjectMemberWatcher>> watchers;
    const DocumentPresenter presenter(document);
    if (presenter.isValid()) {
        for (const Object& material : presenter.materials(true)) {
            const quint64 uid = material.uid();
            if (shaderWatchers.contains(uid)) {
                watchers.insert(uid, shaderWatchers.value(uid));
                continue;
            }
            auto watcher = std::make_shared<ObjectMemberWatcher>(material, std::string("shaderId"));
            connect(watcher.get(), &ObjectMemberWatcher::dataChanged, this, &Impl::onShaderIdChanged);
            watchers.insert(uid, watcher);
        }
    }
    // Watchers not carried over end here; with an invalid document the new map is empty, so that
    // is all of them.
    shaderWatchers = std::move(watchers);
}

void K7AppState::Impl::onShaderIdChanged(const std::string&, const Object& material)
{
    // A shader change in a material that is not used is dropped without a signal.
    if (MaterialPresenter(material).isUsed())
        emit owner->materialShaderChanged(material);
}

K7AppState::MaterialHandle K7AppState::materialHandle(const Object& material)
{
    MaterialHandle handle;
    handle.object = material;
    // The cast gives null for an instance of another type; `setEditedStack()` relies on this to
    // reject a parent that is not a `DataMaterial`.
    handle.material = material.isNull() ? nullptr : dynamic_cast<PaintData::DataMaterial*>(material.instance());
    return handle;
}

K7AppState* K7AppState::instance()
{
    static K7AppState state;
    return &state;
}

void K7AppState::resetInstance()
{
    K7AppState* state = instance();
    state->disconnect();
    // The new `Impl` is built and the old one destroyed with signals blocked. The undo stack lives
    // inside `Impl`, so a pointer taken from `undoStack()` before the reset is no longer valid
    // after it.
    const QSignalBlocker blocker(state);
    state->impl_ = std::make_unique<Impl>(state);
}

K7AppState::K7AppState()
    : impl_(std::make_unique<Impl>(this))
{
    // The registered name must match the spelling in the signal declaration, because Qt looks
    // argument types up by that text when it has to copy them.
    qRegisterMetaType<MaterialHandles>("Qvx::K7AppState::MaterialHandles");
}

K7AppState::~K7AppState() = default;

Object K7AppState::document() const
{
    return impl_->document;
}

DataContext* K7AppState::documentRoot() const
{
    if (impl_->document.isNull())
        throw DataException("Null object access");
    return impl_->document.context();
}

bool K7AppState::hasDocument() const
{
    return impl_->document.isValid();
}

QUndoStack* K7AppState::undoStack() const
{
    return &impl_->undoStack;
}

QUndoStack* K7AppState::undoStackFor(const Object& object) const
{
    // Climbs from the object through its parents, and the first document or selection node met
    // decides. A node of the open document reaches that document and gets the stack; one that
    // belongs to another document ends at that document and gets null.
    for (Object current = object; current.isValid(); current = current.parent()) {
        const std::string name = current.typeName();
        if (name == "DataDocument")
            return current == impl_->document ? undoStack() : nullptr;
        if (name == "DataSelectionNode")
            return nullptr;
    }
    return nullptr;
}

bool K7AppState::isModified() const
{
    // Undoing back to the clean position makes the project unmodified again, unless
    // `setModified()` was called since the last `markSaved()`.
    return !impl_->undoStack.isClean() || impl_->forcedModified;
}

Object K7AppState::editedStack() const
{
    return impl_->editedStack;
}

Object K7AppState::editionTarget() const
{
    return impl_->editionTarget;
}

Object K7AppState::editedAction() const
{
    return impl_->editedAction;
}

Object K7AppState::selectionNode() const
{
    return impl_->selectionNode;
}

Object K7AppState::colorProfileData() const
{
    return impl_->colorProfileData;
}

Object K7AppState::editedMaterial() const
{
    if (impl_->editedStack.isNull())
        return Object();
    // The edited material is not stored but read as the stack's parent. If that lookup throws, the
    // error is logged and the caller gets the same null object as without an edited stack.
    try {
        return impl_->editedStack.parent();
    } catch (const std::exception& exception) {
        logError(
            kChannel, QStringLiteral("%1 (%2:%3)").arg(QString::fromUtf8(exception.what()), __FILE__).arg(__LINE__));
        return Object();
    }
}

bool K7AppState::isEditionTargetEditedAction() const
{
    return hasDocument() && impl_->editionTarget == impl_->editedAction;
}

const K7AppState::MaterialHandles& K7AppState::selectedMaterials() const
{
    return impl_->selectedMaterials;
}

Object K7AppState::materialByUid(quint64 uid) const
{
    return DocumentPresenter(impl_->document).materialByUid(uid);
}

QString K7AppState::sceneUrl() const
{
    return impl_->sceneUrl;
}

float K7AppState::uiSceneScale() const
{
    return impl_->uiSceneScale;
}

ResourceShaderFetcher* K7AppState::resourceShaderFetcher() const
{
    return impl_->resourceShaderFetcher;
}

bool K7AppState::isColorProfileEnabled() const
{
    return impl_->colorProfileData.isValid() && impl_->colorProfileData.getBool("enable");
}

// Writes `*format` only when it returns true. No edited stack, no such channel and a
// `DataException` while reading all answer false, and only the exception is logged.
bool K7AppState::editedStackChannelFormat(int channelTypes, int* format) const
{
    if (impl_->editedStack.isNull())
        return false;
    try {
        const Object channel = MaterialStackPresenter(impl_->editedStack).channel(channelTypes);
        if (channel.isNull())
            return false;
        *format = channel.getIntValue("format");
        return true;
    } catch (const DataException& exception) {
        logError(kChannel, QString::fromUtf8(exception.what()));
        return false;
    }
}

bool K7AppState::isEditedStackChannelColor(int channelTypes) const
{
    int format = 0;
    // The `&&` keeps the placeholder 0 from being judged as a format when the channel was not
    // found.
    return editedStackChannelFormat(channelTypes, &format) && PaintData::isColorTextureFormat(format);
}

bool K7AppState::isEditedStackChannelFloat(int channelTypes) const
{
    int format = 0;
    return editedStackChannelFormat(channelTypes, &format) && PaintData::isFloatTextureFormat(format);
}

PaintData::InstancesInfo& K7AppState::instancesInfo()
{
    // Brought up to date on every call while a document is open. The reference holds only until
    // `setDocument()` replaces the object behind it, so it should be fetched again and not kept.
    if (impl_->document.isValid())
        impl_->instancesInfo->update(*impl_->document.as<PaintData::DataDocument>());
    return *impl_->instancesInfo;
}

void K7AppState::setDocument(const Object& root)
{
    if (root == impl_->document)
        return;
    // The commands and the instance information belong to the document being left, so both go
    // before the new root is stored.
    impl_->undoStack.clear();
    impl_->instancesInfo = std::make_unique<PaintData::InstancesInfo>();
    // Closing clears the stack before the selection, while `document()` still returns the old
    // root. The empty selection then cannot pick a new stack, because `setSelectedMaterials()`
    // does so only for a non-empty list.
    if (root.isNull()) {
        setEditedStack(Object());
        setSelectedMaterials({});
        impl_->materialsWatcher.reset();
    } else {
        auto watcher = std::make_unique<ObjectMemberWatcher>(root, std::string("materials"));
        connect(watcher.get(), &ObjectMemberWatcher::dataChanged, impl_.get(), &Impl::onMaterialsListChanged);
        impl_->materialsWatcher = std::move(watcher);
    }
    // Must precede the call below, which reads the stored document to find the materials to watch.
    // `documentChanged` comes last, when the shader watchers already match the new root.
    impl_->document = root;
    impl_->onMaterialsListChanged();
    emit documentChanged();
}

void K7AppState::setSelectedMaterials(const MaterialHandles& materials)
{
    if (sameMaterials(materials, impl_->selectedMaterials))
        return;
    // Stored before `setEditedStack()` is called: that method finds its material already in the
    // list and does not set the selection again.
    impl_->selectedMaterials = materials;
    // Keeps the edited stack inside the selection. With a stack of A edited, selecting only B
    // moves to the used stack of B, and `editedStackChanged` goes out before
    // `selectedMaterialsChanged`. Selecting A and B together leaves the stack of A in place, and
    // an empty selection leaves the edited stack alone.
    if (!materials.isEmpty() && !containsMaterial(materials, editedMaterial()))
        setEditedStack(MaterialPresenter(materials.first().object).usedStack());
    emit selectedMaterialsChanged(materials);
}

void K7AppState::setEditedStack(const Object& stack)
{
    if (stack == impl_->editedStack)
        return;
    // Sent before anything is altered, so listeners can still read the old stack, action, target
    // and selection node.
    emit editedStackAboutToChange();
    // The action, the target and the selection node are tied to the stack being left, so they are
    // emptied first. Each is announced only if it held something, and during these signals
    // `editedStack()` still returns the old stack.
    if (impl_->editedAction.isValid()) {
        impl_->editedAction = Object();
        emit editedActionChanged(Object());
    }
    if (impl_->editionTarget.isValid()) {
        impl_->editionTarget = Object();
        emit editionTargetChanged(Object());
    }
    if (impl_->selectionNode.isValid()) {
        impl_->selectionNode = Object();
        emit selectionNodeChanged(Object());
    }
    // Both watchers observe the edited stack or its material, so they are dropped with the stack
    // or replaced for the new one. Replacing a watcher also ends its connections.
    if (stack.isNull()) {
        impl_->mapsWatcher.reset();
        impl_->channelsMemberWatcher.reset();
    } else {
        const Object material = stack.parent();
        auto maps = std::make_unique<MaterialMapsWatcher>(material);
        // This form of `connect` is matched by text at run time: if the signal is renamed or its
        // argument type changes, the build still succeeds but the connection fails.
        connect(maps.get(), SIGNAL(dataChanged(std::string)), this, SIGNAL(editedMaterialMeshMapChanged()));
        impl_->mapsWatcher = std::move(maps);
        auto channels = std::make_unique<ObjectMemberWatcher>(stack, std::string("channels"));
        connect(channels.get(), SIGNAL(dataChanged(std::string)), impl_.get(), SLOT(onStackChannelsListChanged()));
        impl_->channelsMemberWatcher = std::move(channels);
    }
    // Has to come before the channel watchers, which are built from the stored stack, and before
    // the selection below, where `editedMaterial()` must already give the new material so that the
    // nested call does not choose another stack.
    impl_->editedStack = stack;
    rebuildChannelWatchers();
    if (stack.isValid()) {
        const Object material = stack.parent();
        // Editing a stack outside the selection reduces the selection to that stack's material:
        // with A selected, editing a stack of B selects B alone. Here `selectedMaterialsChanged`
        // goes out before `editedStackChanged`.
        if (!containsMaterial(impl_->selectedMaterials, material)) {
            const MaterialHandle handle = materialHandle(material);
            if (!handle.material)
                throw DataException("Bad typed access : invalid type");
            setSelectedMaterials({ handle });
        }
    }
    // Channels and mesh maps are announced as well, since both now come from another stack even
    // though no watcher has fired.
    emit editedStackChanged(stack);
    emit stackChannelsListChanged();
    emit editedMaterialMeshMapChanged();
}

// Starts from nothing each time, so it can be called after any change of the stack or its
// channels; without an edited stack the list simply stays empty.
void K7AppState::rebuildChannelWatchers()
{
    impl_->channelWatchers.clear();
    if (impl_->editedStack.isNull())
        return;
    const auto range = impl_->editedStack.objects("channels");
    for (auto it = range.first; it != range.second; ++it) {
        auto watcher = std::make_shared<ObjectWatcher>(*it, true);
        // A change inside a channel raises the same signal as a change of the list, so listeners
        // need only one connection for both.
        connect(watcher.get(), &ObjectWatcher::dataChanged, this, &K7AppState::stackChannelsListChanged);
        impl_->channelWatchers.append(watcher);
    }
}

void K7AppState::setEditionTarget(const Object& target)
{
    if (target == impl_->editionTarget)
        return;
    impl_->editionTarget = target;
    emit editionTargetChanged(target);
}

void K7AppState::setEditedAction(const Object& action)
{
    if (action == impl_->editedAction)
        return;
    impl_->editedAction = action;
    emit editedActionChanged(action);
}

void K7AppState::setEditedActionAndTarget(const Object& action)
{
    // Both comparisons are made and both values stored before the first signal, so a listener
    // never sees the new action beside the old target, as it would if the two setters were called
    // in turn.
    const bool actionDiffers = action != impl_->editedAction;
    const bool targetDiffers = action != impl_->editionTarget;
    impl_->editedAction = action;
    impl_->editionTarget = action;
    if (actionDiffers)
        emit editedActionChanged(action);
    if (targetDiffers)
        emit editionTargetChanged(action);
}

void K7AppState::setSelectionNode(const Object& selection)
{
    if (selection == impl_->selectionNode)
        return;
    impl_->selectionNode = selection;
    emit selectionNodeChanged(selection);
}

void K7AppState::setColorProfileData(const Object& data)
{
    if (data == impl_->colorProfileData)
        return;
    impl_->colorProfileData = data;
    emit colorProfileDataChanged(data);
}

void K7AppState::setSceneUrl(const QString& url)
{
    if (url == impl_->sceneUrl)
        return;
    impl_->sceneUrl = url;
    emit sceneUrlChanged(url);
}

void K7AppState::setUiSceneScale(float scale)
{
    // NaN is never equal to itself, so a NaN scale is stored and announced on every call.
    if (scale == impl_->uiSceneScale && !std::isnan(scale))
        return;
    impl_->uiSceneScale = scale;
    emit uiSceneScaleChanged(scale);
}

void K7AppState::setResourceShaderFetcher(ResourceShaderFetcher* fetcher)
{
    // Only the pointer is kept: the fetcher is not owned, and no signal tells of the change.
    impl_->resourceShaderFetcher = fetcher;
}

void K7AppState::setModified()
{
    // Covers changes that the undo stack does not record; undoing does not take the flag back,
    // only `markSaved()` does.
    impl_->forcedModified = true;
}

void K7AppState::markSaved()
{
    // Both sources of `isModified()` are cleared together; leaving either one would keep the
    // project marked as modified after a save.
    impl_->undoStack.setClean();
    impl_->forcedModified = false;
}

void K7AppState::postEvent(const K7Event* event)
{
    emit eventPosted(event);
}

} // namespace Qvx

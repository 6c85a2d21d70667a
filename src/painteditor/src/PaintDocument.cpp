/*
 * Keeps a project's painting in a data context and moves it between memory and two binary entries
 * of the project archive. The constructor decodes the stored document or builds an empty one, lays
 * the project settings over it, finds or makes the default material, and then registers with the
 * project; the destructor withdraws the registration before the context goes. After a load the
 * resource URLs are absolute in memory, and save() turns them relative just while it encodes the
 * tree. A context without a root stands for a failed load, and save() refuses to write one. Read
 * failures are logged, shown or marked on the project, while write failures are thrown as
 * save_document_error.
 */
#include "painteditor/src/PaintDocument.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/StreamDevice.h"
#include "data/src/TranslatedValue.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProductName.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "k7applicationstate/src/ProjectEntry.h"
#include "log/src/LogManager.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "paintdata/src/PaintDataSerializerContext.h"
#include "painteditor/src/PaintEditorMessageBox.h"
#include "resources/src/DataUrlConverter.h"
#include "resources/src/PaintDataProjectArchive.h"
#include "resources/src/ResourceImage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace Qvx {

const QString PaintDocument::DocumentEntry = QStringLiteral("paint/document.bin");
const QString PaintDocument::DefaultMaterialEntry = QStringLiteral("paint/default_material.bin");

namespace {

// Built on first use, so logging does not depend on the order in which static objects are
// initialised.
const LogChannel& paintDocumentChannel()
{
    static const LogChannel channel = QStringLiteral("Paint Document");
    return channel;
}

// An exponent: 10 stands for 2^10 = 1024 texels a side. It is used when the project settings name
// no resolution and no stored default material can be read.
constexpr int kDefaultResolutionLog2 = 10;

// Runs `action` when it goes out of scope, on a normal exit and while an exception unwinds.
template <typename Action> class ScopeExit
{
public:
    // Takes over the callable. It must not throw, because it runs inside a destructor, where an
    // escaping exception ends the program.
    explicit ScopeExit(Action action)
        : action_(std::move(action))
    {
    }
    ~ScopeExit() { action_(); }
    // A copy would run the action a second time.
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};

// The decoded root of an entry, cloned into `target`; null (after a debug error) when it cannot be read.
Object readObject(const QString& entry, const AbstractArchive& archive, DataContext& target)
{
    try {
        ArchiveDevice device(&archive, QUrl(entry), QIODevice::ReadOnly);
        if (!device.isOpen())
            throw std::runtime_error("can't open device");
        Stream::QIODeviceStream in(device.device());
        std::optional<IDataSerializer::ReadData> read = PaintDataSerializer::instance().binaryDecode(in, nullptr);
        // A result can fail in three ways, each taken as unreadable: no result, a result without a
        // context, or a context without a root.
        if (!read || !read->context || read->context->root().isNull())
            throw std::runtime_error("read data failed");
        // The decoded tree belongs to the context in `read`, which goes at the end of this block,
        // so the caller gets a clone that lives in its own context.
        return read->context->root().clone(&target);
    } catch (const std::exception& error) {
        logDebugError(paintDocumentChannel()) << "load_object failed" << error.what();
        return Object();
    }
}

// The write is reported by ProjectEntry::commit when the archive refuses to store it.
void writeObject(const Object& object, const QString& entry, AbstractArchive* archive)
{
    // With a null archive the device stays default-constructed and meets the same open check as a
    // device that failed to open.
    ArchiveDevice device;
    if (archive)
        device = ArchiveDevice(archive, QUrl(entry), QIODevice::WriteOnly | QIODevice::Truncate);
    if (!device.isOpen())
        throw save_document_error(QStringLiteral("Failed to create document file '%1'").arg(entry));
    // The entry takes the device over; from here on the bytes go through stored.device().
    ProjectEntry stored(std::move(device), entry, true);
    {
        // The inner scope ends the stream before commit(), so no stream still refers to the device
        // when the entry is stored.
        Stream::QIODeviceStream out(stored.device());
        PaintDataSerializer::instance().binaryEncode(out, TranslatedValue(object));
        // Flushed before the state is tested, so that an error in writing the last buffered bytes
        // is seen too.
        out.flush();
        if (!out.good())
            throw save_document_error(QStringLiteral("Failed to write document file '%1'").arg(entry));
    }
    stored.commit();
}

// Over the main window when there is one (a project opened from the command line may come before it).
void showLoadBox(MessageBoxKind kind, const QString& objectName, const QString& text)
{
    const K7GuiApplication_* gui = K7GuiApplication_::instance();
    paintEditorMessageBox(
        kind, gui ? gui->mainWidget() : nullptr, objectName, productDisplayName(), text, QMessageBox::Ok);
}

} // namespace

// Everything the document holds. The default material is a handle into the context, so it must be
// let go before the context is.
struct PaintDocument::Impl_
{
    // load() replaces this whole context with the one the decoder made, so a pointer to the first
    // context must not be kept across a load.
    std::unique_ptr<DataContext> context;
    // The project keeps plain pointers to the document and its context: both leave it before they go.
    QPointer<K7PaintProject> project;
    SaveCallback saveCallback;
    // Lives in `context` but outside the tree under its root, which is why it has an entry of its
    // own in the archive.
    Object defaultMaterial;
};

PaintDocument::PaintDocument(K7PaintProject* project)
    : impl_(std::make_unique<Impl_>())
{
    impl_->project = project;
    // The resource context given here is what load() reads back through userData().
    impl_->context = std::make_unique<DataContext>(project->resourceContext());
    const AbstractArchive* archive = project->archive();
    if (archive && archive->exists(QUrl(DocumentEntry)))
        load();
    else
        createEmptyDocument();
    // A failed load leaves no root to set anything on. When there is one, the settings also
    // override the values of a stored document, not just those of a new one.
    if (impl_->context->root().isValid())
        applySettings();
    // Has to follow load(): the material is made or cloned in the current context, and load() may
    // have put another in place of the first.
    setUpDefaultMaterial();
    project->addDocument(this);
    // Registered last, when the context can no longer be swapped, so the project gets the pointer
    // that stays valid until the destructor.
    project->registerDataContext(impl_->context.get());
}

PaintDocument::~PaintDocument()
{
    // Null when the project was destroyed first; there is then nothing to unregister from.
    if (impl_->project) {
        impl_->project->removeDocument(this);
        impl_->project->unregisterDataContext(impl_->context.get());
    }
    // The handle is dropped before the context it points into.
    impl_->defaultMaterial = Object();
    impl_->saveCallback = nullptr;
    impl_->context.reset();
}

DataContext* PaintDocument::dataContext() const
{
    return impl_->context.get();
}

const Object& PaintDocument::defaultMaterial() const
{
    return impl_->defaultMaterial;
}

// Replaces the constructor's context with the decoded one. On each early return or exception
// before the swap the first context stays, still without a root, and that is what makes save()
// refuse later.
void PaintDocument::load()
{
    const AbstractArchive* archive = impl_->project->archive();
    ArchiveDevice device(archive, QUrl(DocumentEntry), QIODevice::ReadOnly);
    if (!device.isOpen()) {
        logError(paintDocumentChannel(), K7PaintProject::tr("Could not load the document"));
        return;
    }
    // Found by the project's check of every entry, or by this read.
    if (archive->damagedEntries().contains(DocumentEntry)) {
        // Damaged bytes are not decoded: they give objects no class describes.
        impl_->project->markDamagedEntry(DocumentEntry);
        return;
    }
    try {
        Stream::QIODeviceStream in(device.device());
        const PaintDataSerializer& serializer = PaintDataSerializer::instance();
        uint32_t stored = 0;
        uint32_t current = 0;
        if (serializer.isOutdated(in, &stored, &current)) {
            const ProjectSettings* settings = impl_->project->settings();
            // The notice is skipped just when automatic updating is set and true; missing settings
            // or an unset value still show it.
            if (!(settings && settings->autoUpdate && *settings->autoUpdate))
                showLoadBox(MessageBoxKind::Information, QStringLiteral("painteditor_old_version_message_box"),
                    K7PaintProject::tr("You created this project with an old version of Tavrel Limnex.\n"
                                       "The software will now update your project.\n\n"
                                       "If you save your changes, you will no longer be able to work on this "
                                       "project with an old version."));
            logInfo(paintDocumentChannel(),
                K7PaintProject::tr("The project has been updated from version %1 to version %2.")
                    .arg(stored)
                    .arg(current));
            // The archive was opened for reading, so its entry stays in the older format until a
            // save. Marking the state modified makes that pending change visible.
            K7AppState::instance()->setModified();
        }
        ResourceContext* resources = static_cast<ResourceContext*>(impl_->context->userData());
        PaintDataProjectArchive access(archive, resources);
        PaintDataSerializerContext decodeContext(&access);
        std::optional<IDataSerializer::ReadData> read = serializer.binaryDecode(in, &decodeContext);
        // Returning here, ahead of the swap below, keeps the context without a root.
        if (!read || !read->context || read->context->root().isNull()) {
            logError(paintDocumentChannel(), K7PaintProject::tr("Cannot decode paint document."));
            return;
        }
        // From here on the document lives in the decoder's context, and the one made by the
        // constructor is destroyed.
        impl_->context = std::move(read->context);
        // A decoded context may arrive without user data; it then gets the same resource context
        // that the constructor gave to the first one.
        if (!impl_->context->userData())
            impl_->context->setUserData(impl_->project->resourceContext());
        // Images the decoder created are handed over to the project. Created resources of another
        // type stay in decodeContext and are destroyed with it.
        for (std::unique_ptr<PaintDataCreatedResource>& created : decodeContext.createdResources) {
            if (auto* image = dynamic_cast<PaintDataImageResource*>(created.get()))
                impl_->project->importResource(Owner<AbstractResource>(image->takeImage()));
        }
        // Works on the current root, so it must come after the context was replaced.
        makeUrlsAbsolute();
    } catch (const std::exception& error) {
        // Data too recent, damaged or failing its upgrade: the context keeps no root.
        const QString message = QString::fromUtf8(error.what());
        logError(paintDocumentChannel(), message);
        showLoadBox(MessageBoxKind::Critical, QStringLiteral("painteditor_error_message_box"),
            K7PaintProject::tr("Cannot load this project with this software version: %1").arg(message));
    }
}

// Gives the context a root with normal-map format 0, which applySettings() may then replace with
// the project's own choice.
void PaintDocument::createEmptyDocument()
{
    try {
        Object document = impl_->context->createObject("DataDocument");
        impl_->context->setRoot(document);
        DataModifier modifier;
        DocumentPresenter(document).setNormalMapSyscoord(0, &modifier);
    } catch (const DataException& error) {
        // The document classes are built into the program: failing here is a fault of the program.
        logDebugError(paintDocumentChannel()) << __FILE__ << __LINE__ << error.what();
        std::abort();
    }
}

// Each setting is optional: one that is set overrides the document's value, and one that is unset
// leaves it as it was.
void PaintDocument::applySettings()
{
    const ProjectSettings* settings = impl_->project->settings();
    if (!settings)
        return;
    DataModifier modifier;
    DocumentPresenter presenter(impl_->context->root());
    if (settings->normalMapFormat)
        presenter.setNormalMapSyscoord(*settings->normalMapFormat, &modifier);
    if (settings->tangentSpaceMode)
        presenter.setTangentSpaceMode(*settings->tangentSpaceMode, &modifier);
}

// Leaves a valid default material behind even when the stored one is unreadable. A readable one is
// kept whole apart from its resolution, which the settings may override.
void PaintDocument::setUpDefaultMaterial()
{
    const AbstractArchive* archive = impl_->project->archive();
    const ProjectSettings* settings = impl_->project->settings();
    std::optional<int> resolution;
    if (settings)
        resolution = settings->defaultTextureResolution;
    if (archive && archive->exists(QUrl(DefaultMaterialEntry))) {
        impl_->defaultMaterial = readObject(DefaultMaterialEntry, *archive, *impl_->context);
        if (impl_->defaultMaterial.isValid()) {
            if (resolution) {
                const int r = *resolution;
                // The setting is one exponent used for both sides: 11 becomes Int2(11, 11), a
                // square of 2048 x 2048 texels.
                impl_->defaultMaterial.setPrimitive("resolutionLog2", PaintData::Int2(r, r));
            }
            return;
        }
        // Without a default material no texture set could ever be made: start from a new one instead.
        logError(paintDocumentChannel(), K7PaintProject::tr("Could not load the default material"));
    }
    const int r = resolution.value_or(kDefaultResolutionLog2);
    // The size passed here is again the pair of exponents, not texels. The uid 0 and the name are
    // placeholders that createMaterialFromDefault() overwrites in its clones.
    impl_->defaultMaterial = createMaterial(*impl_->context, 0, "default_material", QSize(r, r));
}

// Used after a load and after each save. It is const because it changes the data behind the root
// handle and none of this object's members.
void PaintDocument::makeUrlsAbsolute() const
{
    const Object root = impl_->context->root();
    if (root.isNull())
        return;
    DataUrlConverter converter(DataUrlConverter::ABSOLUTE_URLS);
    PaintData::convertResourceUrls(root, converter);
}

Object PaintDocument::createMaterialFromDefault(quint64 sceneMaterialUid, const QByteArray& sceneMaterialName) const
{
    // The clone takes over the whole default, stacks and resolution included; just the two fields
    // that tie it to a scene material are then replaced.
    Object material = impl_->defaultMaterial.clone(impl_->context.get());
    material.setPrimitive("sceneMaterialUID", static_cast<uint64_t>(sceneMaterialUid));
    material.setPrimitive("sceneMaterialName", PaintData::ByteArray(sceneMaterialName.toStdString()));
    return material;
}

void PaintDocument::setSaveCallback(SaveCallback callback)
{
    impl_->saveCallback = std::move(callback);
}

QString PaintDocument::documentName() const
{
    return QCoreApplication::translate("PaintDocument", "Paint document");
}

int PaintDocument::isModified() const
{
    // The answer covers the whole application state, since the document keeps no modified flag of
    // its own.
    return K7AppState::instance()->isModified() ? Modified : NotModified;
}

void PaintDocument::save(const AbstractArchive*, AbstractArchive* destination)
{
    // Checked before the first write, so a document that failed to load leaves both entries of the
    // destination untouched.
    const Object root = impl_->context->root();
    if (root.isNull())
        throw save_document_error("The paint document was not loaded: saving it would lose the stored painting");
    {
        // Armed before the conversion: one that fails half-way has already turned some URLs relative.
        ScopeExit restore([this] { makeUrlsAbsolute(); });
        // The conversion edits the live tree in place rather than a copy, which is why it has to
        // be undone afterwards. URLs are made relative with respect to the destination archive.
        DataUrlConverter converter(DataUrlConverter::RELATIVE_URLS);
        converter.setArchive(destination);
        PaintData::convertResourceUrls(root, converter);
        writeObject(root, DocumentEntry, destination);
    }
    // Outside the scope above, so the tree already has its absolute URLs back when this write
    // starts and when the callback receives the root.
    writeObject(impl_->defaultMaterial, DefaultMaterialEntry, destination);
    // Reached after both entries were written, because writeObject() throws on failure.
    if (impl_->saveCallback)
        impl_->saveCallback(destination, root);
}

// Builds two new objects instead of storing the live ones: a material that mixes the defaults with
// the edited texture set, then a document with two conventions and no texture sets.
void PaintDocument::saveAsTemplate(AbstractArchive* destination, ResourceList*, const Object& material)
{
    DataContext& context = *impl_->context;
    const Object& defaults = impl_->defaultMaterial;
    Object templateMaterial;
    try {
        templateMaterial = context.createObject("DataMaterial");
        // The name comes from the default material, so the template does not carry the scene
        // material name of the edited texture set.
        templateMaterial.setPrimitive("sceneMaterialName", defaults.getPrimitive("sceneMaterialName"));
        const auto [width, height] = MaterialPresenter(material).resolutionLog2();
        templateMaterial.setPrimitive("resolutionLog2", PaintData::Int2(width, height));
        templateMaterial.setPrimitive("shaderId", material.getPrimitive("shaderId"));
        // The stack starts as a clone of the default one, and just its channel list is exchanged
        // for the edited one.
        Object stack = MaterialPresenter(defaults).defaultStack().clone(&context);
        // Without clearing first, the default channels would stay in front of the edited ones: 5
        // defaults and 3 edited would give 8 instead of 3.
        stack.clearArray("channels");
        const Object editedStack = MaterialPresenter(material).defaultStack();
        for (std::size_t i = 0, n = editedStack.arraySize("channels"); i < n; ++i)
            stack.appendObject(
                "channels", editedStack.getObjectAt("channels", static_cast<int32_t>(i)).clone(&context));
        templateMaterial.appendObject("stacks", stack);
        Object normalMap = defaults.getObject("normalMapBitmap").clone(&context);
        // Reset in the clone, so the default material in memory keeps its own value.
        normalMap.setPrimitive("urlToBitmapRes", PaintData::ByteArray());
        templateMaterial.setObject("normalMapBitmap", normalMap);
        for (const char* member :
            { "additionalNormalMapBlending", "additionalAmbientOcclusionMapBlending", "paddingMode" })
            templateMaterial.setPrimitive(member, material.getPrimitive(member));
    } catch (const DataException&) {
        // The DataException stays attached as the nested exception, so a handler can still report
        // the underlying cause.
        std::throw_with_nested(save_document_error("Failed to create template material data"));
    }
    // Stored before the document object is built; a failure further down therefore leaves this
    // entry already written in the destination.
    writeObject(templateMaterial, DefaultMaterialEntry, destination);

    Object document;
    try {
        document = context.createObject("DataDocument");
        const Object root = context.root();
        document.setPrimitive("normalMapSyscoord", root.getPrimitive("normalMapSyscoord"));
        document.setPrimitive("tangentSpaceMode", root.getPrimitive("tangentSpaceMode"));
    } catch (const DataException&) {
        std::throw_with_nested(save_document_error("Failed to create document data"));
    }
    writeObject(document, DocumentEntry, destination);
}

void PaintDocument::markSaved(AbstractArchive* archive)
{
    findEntry(archive, DocumentEntry);
    findEntry(archive, DefaultMaterialEntry);
    // Changes the shared state that isModified() answers from.
    K7AppState::instance()->markSaved();
}

void PaintDocument::loadProjectSettings(const AbstractArchive& archive, ProjectSettings* settings)
{
    // Both entries are cloned into this temporary context, so settings can be read without an open
    // project. It has to outlive the objects read below.
    DataContext scratch;
    try {
        const Object material = readObject(DefaultMaterialEntry, archive, scratch);
        // The first component stands for both sides: a stored pair (11, 10) is reported as 11.
        if (material.isValid())
            settings->defaultTextureResolution = material.getPrimitive("resolutionLog2").int2Value()[0];
    } catch (const DataException& error) {
        logDebugError(paintDocumentChannel()) << __FILE__ << __LINE__ << error.what();
    }
    // A block of its own, so an unreadable default material does not keep the document's settings
    // from being read.
    try {
        const Object document = readObject(DocumentEntry, archive, scratch);
        if (document.isValid()) {
            const DocumentPresenter presenter(document);
            // Both values are read into locals before either is stored. If the second read throws,
            // the settings keep both earlier values instead of one new and one old.
            const int normalMapFormat = presenter.normalMapSyscoord();
            const int tangentSpaceMode = presenter.tangentSpaceMode();
            settings->normalMapFormat = normalMapFormat;
            settings->tangentSpaceMode = tangentSpaceMode;
        }
    } catch (const DataException& error) {
        logDebugError(paintDocumentChannel()) << __FILE__ << __LINE__ << error.what();
    }
}

} // namespace Qvx

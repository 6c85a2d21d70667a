/*
 * Loads the layer-stack states from the project archive into a data context of their own, hands
 * out one state object per stack and writes the tree back when the project is saved. Construction
 * joins the project, reads the entry if there is one, falls back to an empty root and then takes a
 * content hash. That hash is the whole modification tracking: isModified() compares with it,
 * save() leaves it alone and markSaved() renews it.
 */
#include "painteditor/src/LayersStackStateDocument.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/HashVisitor.h"
#include "data/src/StreamDevice.h"
#include "data/src/TranslatedValue.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "log/src/LogManager.h"
#include "painteditor/src/LayersStackStateData.h"
#include "painteditor/src/LayersStackStateSerializer.h"

#include <QPointer>
#include <QUrl>

namespace Qvx {

const QString LayersStackStateDocument::Entry = QStringLiteral("editor/layersstackstate.bin");

namespace {
const LogChannel& layerUtilsChannel()
{
    static const LogChannel channel = QStringLiteral("Layer utils");
    return channel;
}
} // namespace

struct LayersStackStateDocument::Impl_
{
    std::unique_ptr<DataContext> context;
    uint64_t savedHash = 0;
    // The project keeps a plain pointer to the document: the document leaves it before it goes.
    QPointer<K7PaintProject> project;
};

LayersStackStateDocument::LayersStackStateDocument(K7PaintProject* project)
    : impl_(std::make_unique<Impl_>())
{
    // Comes first because createEmptyRoot() and stackState() create their objects by class name.
    StackStateData::registerStackStateClasses();
    impl_->project = project;
    project->addDocument(this);
    // A context exists before load() runs, so a failed load simply leaves this one in place with
    // its null root.
    impl_->context = std::make_unique<DataContext>();
    const AbstractArchive* archive = project->archive();
    if (archive && archive->exists(QUrl(Entry)))
        load(archive);
    // A state that could not be read is dropped: an empty root keeps stackState and save working.
    if (impl_->context->root().isNull())
        createEmptyRoot();
    // Taken after the load or the fallback, so a newly opened document reports NotModified even
    // when its root was just created.
    impl_->savedHash = contentHash();
}

LayersStackStateDocument::~LayersStackStateDocument()
{
    // The pointer is null when the project was destroyed first; there is then no list left to
    // leave.
    if (impl_->project)
        impl_->project->removeDocument(this);
    impl_->context.reset();
}

void LayersStackStateDocument::load(const AbstractArchive* archive)
{
    ArchiveDevice device(archive, QUrl(Entry), QIODevice::ReadOnly);
    if (!device.isOpen()) {
        logError(layerUtilsChannel(), tr("Could not load the layers stack state"));
        return;
    }
    // The context is replaced only once decoding has produced a valid root. An empty result is
    // logged and so is a DataException, and both keep the previous context.
    try {
        Stream::QIODeviceStream in(device.device());
        std::optional<IDataSerializer::ReadData> read
            = LayersStackStateSerializer::instance().binaryDecode(in, nullptr);
        if (read && read->context && read->context->root().isValid())
            impl_->context = std::move(read->context);
        else
            logError(layerUtilsChannel(), tr("Could not decode the layers stack state"));
    } catch (const DataException& error) {
        logError(layerUtilsChannel(), QString::fromUtf8(error.what()));
    }
}

void LayersStackStateDocument::createEmptyRoot()
{
    try {
        impl_->context->setRoot(impl_->context->createObject("DataStackStates"));
    } catch (const DataException& error) {
        logDebugError(layerUtilsChannel()) << __FILE__ << __LINE__ << error.what();
    }
}

DataContext* LayersStackStateDocument::dataContext() const
{
    return impl_->context.get();
}

// Searches the states in order and returns the first whose "stackUid" matches. A miss appends a
// new state, which changes the content hash, so merely asking for an unknown stack can turn the
// document Modified.
Object LayersStackStateDocument::stackState(const Object& stack)
{
    const uint64_t uid = stack.uid();
    Object root = impl_->context->root();
    for (std::size_t i = 0, n = root.arraySize("states"); i < n; ++i) {
        const Object state = root.getObjectAt("states", static_cast<int32_t>(i));
        if (state.getPrimitive("stackUid").uint64Value() == uid)
            return state;
    }
    Object state = impl_->context->createObject("DataStackState");
    state.setPrimitive("stackUid", uid);
    root.appendObject("states", state);
    return state;
}

uint64_t LayersStackStateDocument::contentHash() const
{
    const Object root = impl_->context->root();
    return root.isNull() ? 0 : Qvx::contentHash(root, QStringList(), 0);
}

QString LayersStackStateDocument::documentName() const
{
    return tr("Layers stack state");
}

int LayersStackStateDocument::isModified() const
{
    // Hashes the tree on each call; values changed and then set back to the saved ones therefore
    // read as NotModified.
    return contentHash() != impl_->savedHash ? Modified : NotModified;
}

void LayersStackStateDocument::save(const AbstractArchive*, AbstractArchive* destination)
{
    // Must precede the encoding: the handlers write into the tree that is encoded below.
    emit requestedStateUptoDate();
    ProjectEntry entry = createEntry(destination, Entry);
    {
        // The inner scope ends the stream before the entry it writes to is committed.
        Stream::QIODeviceStream out(entry.device());
        LayersStackStateSerializer::instance().binaryEncode(out, TranslatedValue(impl_->context->root()));
        // Flushed before the check, so that a failure on still buffered bytes is seen too; the
        // exception then skips commit().
        out.flush();
        if (!out.good())
            throw save_document_error(QStringLiteral("Failed to write '%1'").arg(Entry));
    }
    entry.commit();
}

void LayersStackStateDocument::markSaved(AbstractArchive* archive)
{
    findEntry(archive, Entry);
    // Renewed here and not in save(), so a save that throws leaves the document Modified.
    impl_->savedHash = contentHash();
}

} // namespace Qvx

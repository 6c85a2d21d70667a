/*
 * Loads the post-effect tree from a project's archive into the manager and writes it back on save.
 * Change tracking rests on one stored hash: the constructor takes it after loading, isModified
 * compares the tree with it, and markSaved renews it. Saving alone does not touch the hash, so the
 * document stays modified until markSaved runs.
 */
#include "posteffects/src/PostEffectDocument.h"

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
#include "posteffects/src/PostEffectsManager_.h"
#include "posteffects/src/PostEffectsSerializer.h"

#include <QPointer>
#include <QUrl>

namespace Qvx {

const QString PostEffectDocument::Entry = QStringLiteral("editor/posteffects.ini");

const QString& postEffectDocumentChannel()
{
    // Built on first use, so the channel is ready even for a call made during static
    // initialisation.
    static const LogChannel channel = QStringLiteral("Post Effects Document");
    return channel;
}

struct PostEffectDocument::Impl_
{
    explicit Impl_(PostEffectsManager_& m)
        : manager(m)
    {
    }
    // Held by reference: the manager must outlive the document.
    PostEffectsManager_& manager;
    // Turns null when the project is destroyed first, which the destructor relies on.
    QPointer<K7PaintProject> project;
    uint64_t savedHash = 0;
};

PostEffectDocument::PostEffectDocument(K7PaintProject* project, PostEffectsManager_& manager)
    : impl_(std::make_unique<Impl_>(manager))
{
    impl_->project = project;
    if (project)
        project->addDocument(this);
    // With no project or no entry nothing is loaded, and the tree the manager already holds
    // becomes the baseline for isModified.
    const AbstractArchive* archive = project ? project->archive() : nullptr;
    if (archive && archive->exists(QUrl(Entry))) {
        ArchiveDevice device(archive, QUrl(Entry), QIODevice::ReadOnly);
        if (device.isOpen()) {
            Stream::QIODeviceStream in(device.device());
            load(in);
        } else {
            logError(postEffectDocumentChannel(), tr("Could not load post effects settings"));
        }
    }
    // Taken after the load, otherwise a project just opened would count as modified.
    impl_->savedHash = contentHash();
}

PostEffectDocument::~PostEffectDocument()
{
    if (impl_->project)
        impl_->project->removeDocument(this);
}

bool PostEffectDocument::load(std::istream& in)
{
    const PostEffectsSerializer& serializer = PostEffectsSerializer::instance();
    try {
        uint32_t stored = 0;
        uint32_t current = 0;
        // Only informs: an outdated stream is still decoded below.
        if (serializer.isOutdated(in, &stored, &current))
            logInfo(postEffectDocumentChannel(),
                tr("Post effects have been updated from version %1 to version %2.").arg(stored).arg(current));
        std::optional<IDataSerializer::ReadData> read = serializer.binaryDecode(in, nullptr);
        if (read && read->context && read->context->root().isValid()) {
            // Reached only with a complete, valid root, so a failed decode cannot leave a
            // half-replaced tree.
            impl_->manager.setParameters(read->context->root());
            return true;
        }
        logError(postEffectDocumentChannel(), tr("Could not decode post effects settings"));
    } catch (const DataException& error) {
        // Only DataException ends here; other exceptions pass to the caller, and from the
        // constructor too.
        logDebugError(postEffectDocumentChannel()) << __FILE__ << __LINE__ << error.what();
    }
    return false;
}

uint64_t PostEffectDocument::contentHash() const
{
    const Object root = impl_->manager.parameters();
    // A manager without a tree hashes to 0, so gaining a tree later shows up as a modification.
    return root.isNull() ? 0 : Qvx::contentHash(root, QStringList { QStringLiteral("*/uid") }, 1);
}

QString PostEffectDocument::documentName() const
{
    return tr("Post effects document");
}

int PostEffectDocument::isModified() const
{
    return contentHash() != impl_->savedHash ? Modified : NotModified;
}

void PostEffectDocument::save(const AbstractArchive*, AbstractArchive* destination)
{
    // Nothing counts as written until commit; a throw before it skips that step.
    ProjectEntry entry = createEntry(destination, Entry);
    {
        Stream::QIODeviceStream out(entry.device());
        PostEffectsSerializer::instance().binaryEncode(out, TranslatedValue(impl_->manager.parameters()));
        // Flushing first brings errors of still buffered bytes into the stream state that good()
        // tests.
        out.flush();
        if (!out.good())
            throw save_document_error(QStringLiteral("Failed to write '%1'").arg(Entry));
    }
    // The inner block has ended, so the stream is gone before the entry is committed.
    entry.commit();
}

void PostEffectDocument::saveAsTemplate(AbstractArchive* destination, ResourceList*, const Object&)
{
    // A template gets the same entry as a project; the resource list and the material play no
    // part.
    save(nullptr, destination);
}

void PostEffectDocument::markSaved(AbstractArchive* archive)
{
    findEntry(archive, Entry);
    // Comes after the entry lookup, so an exception there would keep the old hash and leave the
    // document modified.
    impl_->savedHash = contentHash();
}

} // namespace Qvx

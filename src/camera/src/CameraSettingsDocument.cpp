/*
 * Turns the stored camera entry into a live data context and back, and tells whether that context
 * has unsaved changes. The constructor decodes the entry through load() or, when that yields
 * nothing, builds default content, and then announces itself to the project; the destructor undoes
 * that announcement. The saved hash links the rest: isModified() compares it with a fresh
 * contentHash(), and markSaved() moves it forward. Both save paths share Impl_::write, which
 * encodes a clone, so a save leaves the open context unchanged.
 */
#include "camera/src/CameraSettingsDocument.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "camera/src/CameraSerializer.h"
#include "camera/src/CameraSettingsData.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/HashVisitor.h"
#include "data/src/Object.h"
#include "data/src/StreamDevice.h"
#include "data/src/TranslatedValue.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "log/src/LogManager.h"

#include <QPointer>
#include <QUrl>

namespace Qvx {

namespace {

// The load messages belong to the plug-in that makes the document.
QString pluginTr(const char* text)
{
    return QCoreApplication::translate("Qvx::CameraPlugin_", text);
}

} // namespace

const QString CameraSettingsDocument::Entry = QStringLiteral("editor/camera.ini");

const QString& cameraPluginChannel()
{
    static const LogChannel channel = QStringLiteral("Camera Plugin");
    return channel;
}

struct CameraSettingsDocument::Impl_
{
    // Turns null by itself when the project is destroyed first, which is what lets the destructor
    // skip the unregistering.
    QPointer<K7PaintProject> project;
    State state = State::None;
    std::unique_ptr<DataContext> context;
    uint64_t savedHash = 0;

    // An empty `prepare` writes the content as it is; otherwise it edits the clone's root before
    // encoding. Failure is reported by exception, and the commit is then not reached.
    void write(AbstractArchive* destination, const std::function<void(Object&)>& prepare) const
    {
        ProjectEntry entry = createEntry(destination, Entry);
        {
            // The clone takes the edits of `prepare`, so a template can drop cameras that the open
            // document keeps. The block also ends the stream's life before the commit.
            std::unique_ptr<DataContext> copy = context->root().cloneAsContext();
            Object root = copy->root();
            if (prepare)
                prepare(root);
            Stream::QIODeviceStream out(entry.device());
            CameraSerializer::instance().binaryEncode(out, TranslatedValue(root));
            // Flushed before the check because a device error may show up only when the buffered
            // bytes are pushed out.
            out.flush();
            if (!out.good())
                throw save_document_error(QStringLiteral("Failed to write '%1'").arg(Entry));
        }
        entry.commit();
    }
};

CameraSettingsDocument::CameraSettingsDocument(K7PaintProject* project, MigrationCallback migrate)
    : impl_(std::make_unique<Impl_>())
{
    // Must come first: the decoding and the default content below both work with the registered
    // classes.
    registerCameraClasses();
    impl_->project = project;
    const AbstractArchive* archive = project ? project->archive() : nullptr;
    if (archive && archive->exists(QUrl(Entry))) {
        ArchiveDevice device(archive, QUrl(Entry), QIODevice::ReadOnly);
        if (device.isOpen()) {
            Stream::QIODeviceStream in(device.device());
            impl_->context = load(in);
        } else {
            logError(cameraPluginChannel(), pluginTr("Could not load camera settings"));
        }
    }
    if (impl_->context) {
        impl_->state = State::Loaded;
        // Hashed straight after decoding, so a freshly opened document compares as unmodified.
        impl_->savedHash = contentHash();
    } else {
        impl_->context = createDefaultCameraSettings();
        impl_->savedHash = 0;
        // The saved hash stays 0 whatever the callback fills in, so migrated values count as
        // unsaved changes.
        impl_->state = migrate ? State::Migrated : State::Default;
        if (migrate)
            migrate(impl_->context->root());
    }
    // Left to the end so that the project is handed a document whose state and context are
    // settled.
    if (project) {
        project->addDocument(this);
        project->registerDataContext(impl_->context.get());
    }
}

CameraSettingsDocument::~CameraSettingsDocument()
{
    // Has to happen before impl_ is destroyed, since the project was given a raw pointer to the
    // context that impl_ owns.
    if (impl_->project) {
        impl_->project->removeDocument(this);
        impl_->project->unregisterDataContext(impl_->context.get());
    }
}

std::unique_ptr<DataContext> CameraSettingsDocument::load(std::istream& in)
{
    const CameraSerializer& serializer = CameraSerializer::instance();
    try {
        uint32_t stored = 0;
        uint32_t current = 0;
        // The version check affects just the log; decoding is attempted for outdated content too.
        if (serializer.isOutdated(in, &stored, &current))
            logInfo(cameraPluginChannel(),
                pluginTr("Camera settings have been updated from version %1 to version %2.").arg(stored).arg(current));
        std::optional<IDataSerializer::ReadData> read = serializer.binaryDecode(in, nullptr);
        // The class is checked as well as validity: a stream that decodes to some other root is
        // refused, which keeps the promise that the root is a CameraSettingsData. A DataException
        // also ends in null; other exception types pass to the caller.
        if (read && read->context && read->context->root().isValid() && read->context->root().is<CameraSettingsData>())
            return std::move(read->context);
        logWarning(cameraPluginChannel(), pluginTr("Cannot reload camera settings"));
    } catch (const DataException& error) {
        logDebugError(cameraPluginChannel()) << __FILE__ << __LINE__ << error.what();
    }
    return nullptr;
}

CameraSettingsDocument::State CameraSettingsDocument::state() const
{
    return impl_->state;
}

DataContext* CameraSettingsDocument::dataContext() const
{
    return impl_->context.get();
}

uint64_t CameraSettingsDocument::contentHash() const
{
    // The qualification is needed: this method hides the free function of the same name.
    return Qvx::contentHash(impl_->context->root(), QStringList { QStringLiteral("*/uid") }, 1);
}

QString CameraSettingsDocument::documentName() const
{
    return tr("Camera document");
}

int CameraSettingsDocument::isModified() const
{
    return contentHash() != impl_->savedHash ? Modified : NotModified;
}

void CameraSettingsDocument::save(const AbstractArchive*, AbstractArchive* destination)
{
    impl_->write(destination, {});
}

void CameraSettingsDocument::saveAsTemplate(AbstractArchive* destination, ResourceList*, const Object&)
{
    impl_->write(destination, [](Object& root) {
        try {
            root.clearArray("sceneCameras");
            // The uid is read from the root being edited, so the weak reference points at the
            // camera inside the copy that is written.
            const uint64_t own = root.getObject("defaultCamera").getPrimitive("uid").uint64Value();
            root.setPrimitive("selectedCamera", Primitive(PaintData::DataWeakRefBase { own }));
        } catch (const DataException& error) {
            logDebugError(cameraPluginChannel()) << __FILE__ << __LINE__ << error.what();
        }
    });
}

void CameraSettingsDocument::markSaved(AbstractArchive* archive)
{
    findEntry(archive, Entry);
    // Hashes the live content, not the written bytes, so this has to follow the save with no edit
    // in between; such an edit would count as saved.
    impl_->savedHash = contentHash();
}

} // namespace Qvx

/*
 * Loads one project's viewer settings, keeps them as a live data tree and writes them back. The
 * constructor takes the tree from the archive entry, else from the state settings of an old
 * project, else from the defaults, and then registers it with the project and makes its URLs
 * absolute. Whether the document is modified is decided by comparing a content hash with the one
 * taken at the end of loading or in markSaved. Saving encodes a clone with relative URLs, so the
 * live tree is not touched. The camera reset is shared by all documents and has to be set before a
 * document is constructed to take part in its loading.
 */
#include "painteditor/src/ViewerSettingsDocument.h"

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
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewerSettingsResourceUrls.h"
#include "painteditor/src/ViewerSettingsSerializer.h"
#include "painteditor/src/ViewerSettingsSerializerContext.h"
#include "resources/src/DataUrlConverter.h"
#include "utils/src/MemorySettings.h"
#include "utils/src/NumericHelpers.h"

#include <QBuffer>
#include <QPointer>
#include <QUrl>

namespace Qvx {

const QString ViewerSettingsDocument::Entry = QStringLiteral("editor/viewersettings.ini");
const QString ViewerSettingsDocument::LegacyKey = QStringLiteral("viewer/data");

const QString& viewerSettingsChannel()
{
    static const LogChannel channel = QStringLiteral("Viewer settings");
    return channel;
}

namespace {

ViewerSettingsDocument::CameraDocumentReset& cameraDocumentReset()
{
    static ViewerSettingsDocument::CameraDocumentReset reset;
    return reset;
}

// The film size the viewer camera's field of view was measured on.
constexpr float kLegacyFilmSize = 15.5448f;
constexpr float kPi = 3.1415927f;

} // namespace

struct ViewerSettingsDocument::Impl_
{
    std::unique_ptr<DataContext> context;
    // Hash of the tree as last loaded or marked saved; the baseline for isModified.
    uint64_t savedHash = 0;
    // Turns null when the project is destroyed first, and the destructor then skips the
    // unregistering.
    QPointer<K7PaintProject> project;
};

void ViewerSettingsDocument::setCameraDocumentReset(CameraDocumentReset reset)
{
    cameraDocumentReset() = std::move(reset);
}

ViewerSettingsDocument::CameraInitializer ViewerSettingsDocument::legacyCameraInitializer(
    const ViewerSettingsSerializerContext& context)
{
    // The stored field of view is in degrees and is converted to radians here: 90 becomes about
    // 1.5708.
    const float focalLength = focalLengthFromFov(context.cameraFOV * kPi / 180.f, kLegacyFilmSize);
    const float focus = context.cameraFocus;
    const float aperture = context.cameraAperture;
    // Captures plain copies, so the function stays usable after the serializer context, a local of
    // the constructor, is gone.
    return [focalLength, focus, aperture](const Object& cameraRoot) {
        Object camera = cameraRoot.getObject("defaultCamera");
        if (camera.isNull())
            throw DataException("Null object access is invalid.");
        // Both checks come before the first write, so a missing or foreign camera record raises
        // with nothing changed.
        if (camera.typeName() != "CameraTransformationData")
            throw DataException("Bad typed access : invalid type");
        camera.setPrimitive("focalLength", Primitive(focalLength));
        camera.setPrimitive("focusDistance", Primitive(focus));
        camera.setPrimitive("aperture", Primitive(aperture));
    };
}

ViewerSettingsDocument::ViewerSettingsDocument(K7PaintProject* project, const MemorySettings* stateSettings)
    : impl_(std::make_unique<Impl_>())
{
    registerViewerSettingsClasses();
    impl_->project = project;
    const AbstractArchive* archive = project ? project->archive() : nullptr;
    ViewerSettingsSerializerContext serializerContext;

    // An existing entry takes precedence even when it cannot be opened or decoded: the legacy key
    // is not tried then, and the defaults apply.
    if (archive && archive->exists(QUrl(Entry))) {
        ArchiveDevice device(archive, QUrl(Entry), QIODevice::ReadOnly);
        if (device.isOpen()) {
            Stream::QIODeviceStream in(device.device());
            load(in, serializerContext);
        } else {
            logError(viewerSettingsChannel(), tr("Could not load viewer settings"));
        }
    } else if (stateSettings && stateSettings->contains(LegacyKey)) {
        QByteArray bytes = stateSettings->value(LegacyKey, QByteArray()).toByteArray();
        if (!bytes.isNull()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            Stream::QIODeviceStream in(&buffer);
            load(in, serializerContext);
        }
    }
    // Reached without a context when nothing was stored or loading failed. From here on the
    // context is never null, which the code below relies on.
    if (!impl_->context)
        impl_->context.reset(createDefaultViewerSettings());

    // Called for every document once a reset is set, also with a null project; the initializer is
    // empty unless the decoded settings carried a legacy camera.
    if (const CameraDocumentReset& reset = cameraDocumentReset())
        reset(project,
            serializerContext.hasLegacyCamera ? legacyCameraInitializer(serializerContext) : CameraInitializer());

    if (project) {
        project->addDocument(this);
        project->registerDataContext(impl_->context.get());
    }
    // A failed conversion is only logged, and the document opens with the URLs as far as they were
    // converted.
    try {
        DataUrlConverter converter(DataUrlConverter::ABSOLUTE_URLS);
        walkViewerSettingsUrls(impl_->context->root(), converter);
    } catch (const std::exception& error) {
        logDebugError(viewerSettingsChannel()) << __FILE__ << __LINE__ << error.what();
    }
    // Taken after the URL conversion, so that neither the conversion nor an upgrade or the use of
    // defaults makes a freshly opened document count as modified.
    impl_->savedHash = contentHash();
}

// The project holds a raw pointer to the context, so it must let go of it before the context is
// freed.
ViewerSettingsDocument::~ViewerSettingsDocument()
{
    if (impl_->project) {
        impl_->project->removeDocument(this);
        impl_->project->unregisterDataContext(impl_->context.get());
    }
    impl_->context.reset();
}

void ViewerSettingsDocument::load(std::istream& in, ViewerSettingsSerializerContext& context)
{
    const ViewerSettingsSerializer& serializer = ViewerSettingsSerializer::instance();
    try {
        uint32_t stored = 0;
        uint32_t current = 0;
        if (serializer.isOutdated(in, &stored, &current))
            logInfo(viewerSettingsChannel(),
                tr("Viewer settings have been updated from version %1 to version %2.").arg(stored).arg(current));
        std::optional<IDataSerializer::ReadData> read = serializer.binaryDecode(in, &context);
        // Only a tree with a valid root is adopted; otherwise the context stays null and the
        // constructor falls back to the defaults.
        if (read && read->context && read->context->root().isValid())
            impl_->context = std::move(read->context);
        else
            logWarning(viewerSettingsChannel(), tr("Cannot decode viewer settings"));
    } catch (const DataException& error) {
        logDebugError(viewerSettingsChannel()) << __FILE__ << __LINE__ << error.what();
        logWarning(viewerSettingsChannel(), tr("Cannot reload viewer settings"));
        impl_->context.reset();
    }
}

DataContext* ViewerSettingsDocument::dataContext() const
{
    return impl_->context.get();
}

Object ViewerSettingsDocument::root() const
{
    return impl_->context ? impl_->context->root() : Object();
}

uint64_t ViewerSettingsDocument::contentHash() const
{
    const Object settings = root();
    // The qualified name is needed because the member function of the same name hides the free
    // one. The uids are left out, so a differing uid alone does not mark the document modified.
    return settings.isNull() ? 0 : Qvx::contentHash(settings, QStringList { QStringLiteral("*/uid") }, 1);
}

QString ViewerSettingsDocument::documentName() const
{
    return tr("Viewer settings");
}

int ViewerSettingsDocument::isModified() const
{
    // Compares content and not edit history: exposure changed from 1 to 2 and back to 1 reads as
    // not modified again.
    return contentHash() != impl_->savedHash ? Modified : NotModified;
}

void ViewerSettingsDocument::save(const AbstractArchive*, AbstractArchive* destination)
{
    // Writes the whole tree whatever the source archive holds, and with no list to collect
    // resources in.
    saveAsTemplate(destination, nullptr, Object());
}

void ViewerSettingsDocument::saveAsTemplate(AbstractArchive* destination, ResourceList* resources, const Object&)
{
    ProjectEntry entry = createEntry(destination, Entry);
    // The stored URLs are converted on a copy: the live tree keeps the form the viewer uses.
    const std::unique_ptr<DataContext> copy = root().cloneAsContext();
    DataUrlConverter converter(DataUrlConverter::RELATIVE_URLS);
    converter.setArchive(destination);
    converter.setCollector(resources);
    walkViewerSettingsUrls(copy->root(), converter);
    {
        Stream::QIODeviceStream out(entry.device());
        ViewerSettingsSerializer::instance().binaryEncode(out, TranslatedValue(copy->root()));
        // Flushed before the check, since a write error of buffered data may show in the stream
        // state only then.
        out.flush();
        if (!out.good())
            throw save_document_error(QStringLiteral("Failed to write '%1'").arg(Entry));
    }
    // Reached only when encoding and writing succeeded; an exception above leaves the entry
    // uncommitted.
    entry.commit();
}

void ViewerSettingsDocument::markSaved(AbstractArchive* archive)
{
    findEntry(archive, Entry);
    // Takes the live tree as the saved state, so this belongs after a save with no edit in
    // between.
    impl_->savedHash = contentHash();
}

} // namespace Qvx

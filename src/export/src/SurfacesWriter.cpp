/*
 * Puts each map on disk by one of two routes chosen by file format. An ordinary map goes through
 * `SurfaceExporter` inside `write`, while a "psd" map is only copied into the `LayeredFile`, which
 * `finish` turns into one document. The map of written files is filled on both routes only after a
 * successful save, so layered maps appear in it no earlier than `finish`. Call `finish` after the
 * last `write`: without it no layered file exists on disk.
 */
#include "export/src/SurfacesWriter.h"

#include "export/src/ExportConstants.h"
#include "image/src/Surface.h"
#include "log/src/LogManager.h"
#include "resources/src/SurfaceExporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSaveFile>
#include <QUrl>

namespace Qvx {

namespace {

const char kContext[] = "SurfacesWriter";
const QString kLayeredFormat = QStringLiteral("psd");

QString withForwardSlashes(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

// Folders of a map name as relative folders: "\" separates them as "/" does, and leading separators go so
// that a name such as "/exportsketchfab/x" stays below the base.
QString relativeMapName(const QString& mapName)
{
    QString name = withForwardSlashes(mapName);
    int start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('/'))
        ++start;
    return name.mid(start);
}

// Compares cleaned absolute paths as text; links on disk are not resolved. The root is given a
// closing "/" so that a sibling with the same beginning does not match: for the base "/out",
// "/out/a.png" is inside and "/out2/a.png" is not.
bool isInside(const QString& base, const QString& path)
{
    QString root = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(root);
}

void logCouldNotSaveMap(const QString& path, const QString& reason)
{
    logError(ExportChannel::MapExporter,
        QCoreApplication::translate(kContext, "Could not save %1 map: %2").arg(path, reason));
}

void logCouldNotSave(const QString& path)
{
    logError(ExportChannel::MapExporter, QCoreApplication::translate(kContext, "Could not save %1").arg(path));
}

} // namespace

// Collects the layers of one document in memory and writes them together. `entries` holds the
// pixels in layer order, while `files` maps every added name to the one shared path, ready to be
// merged into the writer's result.
class SurfacesWriter::LayeredFile
{
public:
    explicit LayeredFile(const QString& outputBase)
        : path(QStringLiteral("%1.%2").arg(outputBase, kLayeredFormat))
    {
    }

    void add(const QString& mapName, const Image::Surface& surface)
    {
        // Converting to the surface's own format serves as the copy, so the caller's surface need
        // not last until `save`.
        auto copy = std::make_shared<Image::Surface>();
        surface.convert(*copy, surface.format());
        // A name added twice gives two layers here but keeps a single entry in `files`.
        entries.prepend(qMakePair(mapName, copy));
        files.insert(mapName, path);
    }

    bool save(const LayeredDocumentFactory& makeDocument) const
    {
        if (entries.isEmpty())
            return false;
        std::unique_ptr<LayeredDocument> document = makeDocument ? makeDocument() : nullptr;
        if (!document) {
            logCouldNotSave(path);
            return false;
        }
        // Groups are keyed by their whole path, so "a/x" and "b/x" stay apart although both end in
        // "x". For "a/b/c" the keys are "/a" and "/a/b", and the layer "c" goes into the group of
        // "/a/b"; a later "a/d" reuses "/a".
        QMap<QString, std::uint16_t> groups;
        for (const auto& [name, surface] : entries) {
            // Empty parts are kept so that a trailing separator leaves an empty last part, which
            // is tested below.
            const QStringList parts = withForwardSlashes(name).split(QLatin1Char('/'), Qt::KeepEmptyParts);
            QString groupPath;
            std::uint16_t parent = 0;
            for (int i = 0; i + 1 < parts.size(); ++i) {
                groupPath += QLatin1Char('/') + parts.at(i);
                auto found = groups.constFind(groupPath);
                std::uint16_t group;
                if (found == groups.constEnd()) {
                    group = document->addGroup(parts.at(i));
                    groups.insert(groupPath, group);
                    // A group of the first level has no parent; `parent` is still 0 at that point
                    // and names no group of this path.
                    if (i > 0)
                        document->setParent(group, parent);
                } else {
                    group = *found;
                }
                parent = group;
            }
            const QString layerName = parts.last();
            if (layerName.isEmpty())
                continue; // a name ending with a separator makes its groups only
            const std::uint16_t layer = document->addLayer(layerName);
            if (parts.size() > 1)
                document->setParent(layer, parent);
            document->setLayerImage(layer, *surface);
        }
        // The old file stays until the new one is complete.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            logCouldNotSave(path);
            return false;
        }
        if (!document->write(&file)) {
            // Discards the temporary file, so a partly written document never replaces the one
            // already at `path`.
            file.cancelWriting();
            return false;
        }
        if (!file.commit()) {
            logCouldNotSave(path);
            return false;
        }
        return true;
    }

    QList<QPair<QString, std::shared_ptr<Image::Surface>>> entries; // newest first
    QString path;
    QMap<QString, QString> files;
};

// `layeredFile` stays null until the first layered map arrives, and `finish` relies on that to
// tell which result to report.
struct SurfacesWriter::Impl_
{
    std::unique_ptr<LayeredFile> layeredFile;
    QString outputBase;
    QMap<QString, QString> writtenFiles;
    LayeredDocumentFactory makeDocument;
};

SurfacesWriter::SurfacesWriter(const QString& outputBase, LayeredDocumentFactory makeDocument)
    : impl_(std::make_unique<Impl_>())
{
    impl_->outputBase = outputBase;
    impl_->makeDocument = std::move(makeDocument);
}

SurfacesWriter::~SurfacesWriter() = default;

bool SurfacesWriter::write(const QString& mapName, const ExportConfig& config, const Image::Surface& surface)
{
    if (config.fileFormat == kLayeredFormat) {
        if (!impl_->layeredFile)
            impl_->layeredFile = std::make_unique<LayeredFile>(impl_->outputBase);
        // True here means only that the copy was queued; a failure to save shows up in `finish`.
        impl_->layeredFile->add(mapName, surface);
        return true;
    }
    const QString asGiven = QStringLiteral("%1/%2.%3").arg(impl_->outputBase, mapName, config.fileFormat);
    // Cleaning resolves ".." before the check below: with the base "/out", the name "a/../../x"
    // becomes "/x.png" and is refused, while "a/../x" becomes "/out/x.png" and is accepted.
    const QString path = QDir::cleanPath(
        QStringLiteral("%1/%2.%3").arg(impl_->outputBase, relativeMapName(mapName), config.fileFormat));
    if (!isInside(impl_->outputBase, path)) {
        logCouldNotSaveMap(asGiven,
            QCoreApplication::translate(kContext, "the map name leads outside the export folder %1")
                .arg(impl_->outputBase));
        return false;
    }
    SurfaceExporter exporter;
    if (!exporter.exportToUrl(QUrl::fromLocalFile(path), surface)) {
        logCouldNotSaveMap(path, exporter.errorString());
        return false;
    }
    impl_->writtenFiles.insert(mapName, path);
    return true;
}

bool SurfacesWriter::finish()
{
    if (!impl_->layeredFile)
        return !impl_->writtenFiles.isEmpty();
    // A failed layered save makes the whole result false, yet ordinary maps written earlier stay
    // on disk and in `writtenFiles`.
    if (!impl_->layeredFile->save(impl_->makeDocument))
        return false;
    for (auto it = impl_->layeredFile->files.cbegin(); it != impl_->layeredFile->files.cend(); ++it)
        impl_->writtenFiles.insert(it.key(), it.value());
    return true;
}

const QMap<QString, QString>& SurfacesWriter::writtenFiles() const
{
    return impl_->writtenFiles;
}

} // namespace Qvx

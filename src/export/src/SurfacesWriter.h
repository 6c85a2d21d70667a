#pragma once

#include "export/src/ExportConfig.h"
#include "export/src/LayeredDocument.h"

#include <QMap>
#include <QString>
#include <memory>

namespace Qvx {

namespace Image {
class Surface;
}

// Puts the finished output maps of one texture set on disk. Ordinary formats give one file per map, written
// at once under "<base>/<map name>.<format>"; the layered format "psd" gathers every map of the writer as a
// layer of "<base>.psd", written by `finish`. "/" and "\" in a map name are folders (sub-folders, or nested
// layer groups). Names come from shared preset files: one whose file would land outside the base is refused.
// Every file is written under a temporary name and replaces the final one only once it is complete.
//
// One thread uses a writer; it takes no lock.
class SurfacesWriter
{
public:
    class LayeredFile;

    // Nothing is created on disk. `makeDocument` makes the layered document; by default the process's.
    explicit SurfacesWriter(const QString& outputBase, LayeredDocumentFactory makeDocument = layeredDocumentFactory());
    // Releases the layered file's copies without writing anything.
    ~SurfacesWriter();
    SurfacesWriter(const SurfacesWriter&) = delete;
    SurfacesWriter& operator=(const SurfacesWriter&) = delete;

    // Reads only `config.fileFormat`. An ordinary map is written from `surface` now; a layered one is copied.
    // False when the map's file was refused or could not be written (logged); the other maps are not touched.
    bool write(const QString& mapName, const ExportConfig& config, const Image::Surface& surface);
    // True when a file was written: the layered file's save when there is one, else at least one map.
    bool finish();
    // Map name -> path of the file that holds it, by map name.
    const QMap<QString, QString>& writtenFiles() const;

    // Older names.
    bool finalize() { return finish(); }
    const QMap<QString, QString>& files() const { return writtenFiles(); }

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

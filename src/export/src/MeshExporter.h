#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QAction;

namespace Qvx {

class ResourceScene;

// One mesh file format of the mesh library: its identifier, extension (no dot) and description.
struct MeshExportFormat
{
    QString id;
    QString extension;
    QString description;

    QString filterText() const; // "%1 (*.%2)"
    QStringList extensions() const;
};

// Writes the project's mesh scene to a mesh file (obj, dae, ply or glTF 2), put back where and as large as it
// was before the import normalised it. No textures are written. Synchronous, on the caller's thread.
class MeshExporter
{
public:
    // Reads the library's formats, keeping the four offered ones in its order; obj is the default.
    MeshExporter();

    const std::array<MeshExportFormat, 4>& formats() const { return formats_; }
    QString fileFilters() const;
    const MeshExportFormat& defaultFormat() const;
    // "$project.<extension of the filter's row, else of the default row>", placeholders resolved.
    QString defaultFileName(const QString& selectedFilter) const;

    // Asks for a file (remembering folder and filter in the settings) and exports; false when cancelled or
    // failed.
    bool exportWithDialog();
    // Empty on success, else why it failed. The suffix of `path` selects the format.
    QString exportToFile(const QString& path);
    // Writes a copy of the locked, loaded scene with the pre-normalisation placement applied to its root.
    QString writeScene(const MeshExportFormat& format, const QString& path, ResourceScene& scene);

private:
    std::array<MeshExportFormat, 4> formats_;
    int32_t defaultFormatIndex_ = 0;
};

// Adds "Export Mesh..." to the main window's File menu, enabled while the application state names a scene.
class MeshExportPlugin : public QObject
{
    Q_OBJECT

public:
    MeshExportPlugin();
    ~MeshExportPlugin() override;

    QAction* action() const { return action_; }
    MeshExporter& exporter() { return exporter_; }

private:
    MeshExporter exporter_;
    QAction* action_ = nullptr;
};

} // namespace Qvx

/*
 * Exports the application's current scene through Assimp, after undoing the import's normalisation
 * on a private copy. The menu action opens exportWithDialog(), which hands the chosen path to
 * exportToFile(); that checks the suffix, the scene and the folder in turn, then calls
 * writeScene() while holding a read lock. Errors travel back as translated text, with an empty
 * string meaning success, and the dialog path reduces this to a bool. The format table filled in
 * the constructor feeds the file filters, the default name and the choice by suffix.
 */
#include "export/src/MeshExporter.h"

#include "export/src/ExportConstants.h"
#include "export/src/ExportPlaceholders.h"
#include "export/src/ExporterConfiguration.h"
#include "export/src/PresetLookup.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QVector3D>
#include <assimp/Exporter.hpp>
#include <assimp/cexport.h>
#include <assimp/scene.h>
#include <memory>

namespace Qvx {

namespace {

constexpr const char* kContext = "MeshExporter";
constexpr const char* kDirKey = "mesh_exporter_default_dir";
constexpr const char* kFilterKey = "mesh_exporter_default_filter";

QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// Assimp format ids, compared whole and case-sensitively, so sibling ids such as "plyb" or "glb2"
// are not picked up. The extension can differ from the id: "collada" writes dae.
const QStringList& allowedFormats()
{
    static const QStringList ids { QStringLiteral("obj"), QStringLiteral("collada"), QStringLiteral("ply"),
        QStringLiteral("gltf2") };
    return ids;
}

// A scene made by aiCopyScene() has to be released with aiFreeScene(), not with a plain delete.
struct SceneDeleter
{
    void operator()(aiScene* scene) const { aiFreeScene(scene); }
};

} // namespace

// This text also serves as the key by which defaultFileName() finds a row and under which the
// settings remember the choice, so changing its form makes stored filters fall back to the default
// row.
QString MeshExportFormat::filterText() const
{
    return QStringLiteral("%1 (*.%2)").arg(description, extension);
}

QStringList MeshExportFormat::extensions() const
{
    return { extension };
}

MeshExporter::MeshExporter()
{
    Assimp::Exporter library;
    size_t row = 0;
    for (size_t i = 0; i < library.GetExportFormatCount() && row < formats_.size(); ++i) {
        const aiExportFormatDesc* desc = library.GetExportFormatDescription(i);
        const QString id = QString::fromUtf8(desc->id);
        if (!allowedFormats().contains(id))
            continue;
        // The index is a position in formats_, not in the library's list, so it must be taken
        // before row advances. Without an obj entry it stays 0.
        if (id == QLatin1String("obj"))
            defaultFormatIndex_ = int32_t(row);
        formats_[row++] = { id, QString::fromUtf8(desc->fileExtension), QString::fromUtf8(desc->description) };
    }
}

QString MeshExporter::fileFilters() const
{
    QStringList filters;
    for (const MeshExportFormat& format : formats_)
        filters << format.filterText();
    // QFileDialog expects its name filters separated by ";;".
    return filters.join(QStringLiteral(";;"));
}

const MeshExportFormat& MeshExporter::defaultFormat() const
{
    return formats_[size_t(defaultFormatIndex_)];
}

QString MeshExporter::defaultFileName(const QString& selectedFilter) const
{
    QString extension = defaultFormat().extension;
    // A filter that equals no row, such as a stale one from the settings, leaves the default row's
    // extension in place.
    for (const MeshExportFormat& format : formats_)
        if (format.filterText() == selectedFilter) {
            extension = format.extensions().value(0);
            break;
        }
    return ExportPlaceholders().resolve(QStringLiteral("$project.%1").arg(extension));
}

bool MeshExporter::exportWithDialog()
{
    QSettings settings;
    const QString folder
        = settings.value(QLatin1String(kDirKey), ExporterConfiguration(nullptr).exportPath()).toString();
    QString filter = settings.value(QLatin1String(kFilterKey)).toString();
    if (filter.isEmpty())
        filter = defaultFormat().filterText();
    const QString initialPath = QDir(folder).filePath(defaultFileName(filter));
    QWidget* parent = K7GuiApplication_::instance() ? K7GuiApplication_::instance()->mainWidget() : nullptr;
    // The dialog preselects the filter passed in and writes the user's choice back through the
    // pointer.
    const QString path = QFileDialog::getSaveFileName(parent, tr("Export Mesh"), initialPath, fileFilters(), &filter);
    if (path.isEmpty())
        return false;
    // Stored before the export runs, so folder and filter are remembered even when writing fails.
    settings.setValue(QLatin1String(kDirKey), QFileInfo(path).absolutePath());
    settings.setValue(QLatin1String(kFilterKey), filter);
    return exportToFile(path).isEmpty();
}

QString MeshExporter::exportToFile(const QString& path)
{
    // The suffix is what follows the last dot and is compared without case: "part.v2.OBJ" selects
    // the obj row.
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    if (suffix.isEmpty())
        return tr("Invalid URL parameter: it must contain an extension to define the mesh output format.");
    const MeshExportFormat* format = nullptr;
    for (const MeshExportFormat& row : formats_)
        if (!row.extension.isEmpty() && row.extension.compare(suffix, Qt::CaseInsensitive) == 0) {
            format = &row;
            break;
        }
    if (!format)
        return tr("Couldn't find an exporter for %1 format.").arg(suffix);
    const QString sceneUrl = K7AppState::instance()->sceneUrl();
    if (sceneUrl.isEmpty())
        return tr("Couldn't find the scene.");
    ResourceScene* scene = findSceneResourceByUrl(ResourceUrl::fromString(sceneUrl, nullptr));
    if (!scene)
        return tr("Couldn't find the scene resource.");
    // Taken before the loaded state is tested and held until writeScene() has returned, so the
    // test still holds while the scene is copied.
    const ResourceLockGuard lock(ResourceLockGuard::Read, scene);
    if (!scene->isLoaded() || !scene->scene())
        return tr("Couldn't load the scene.");
    // Created only once format and scene are known to be usable, so a refused export leaves no new
    // folder behind. mkpath() also succeeds when the folder already exists.
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder))
        return tr("Can't create '%1' directory.").arg(folder);
    return writeScene(*format, path, *scene);
}

QString MeshExporter::writeScene(const MeshExportFormat& format, const QString& path, ResourceScene& scene)
{
    // Missing metadata falls back to radius 1 and centre (0, 0, 0), which makes the placement
    // below an identity.
    const float r = scene.metaData(SceneKeys::preNormalizationRadius(), 1.0f).toFloat();
    const QVariant centre = scene.metaData(SceneKeys::preNormalizationCenter());
    const QVector3D c = centre.canConvert<QVector3D>() ? centre.value<QVector3D>() : QVector3D();

    // The shared scene stays untouched for its other readers: the placement goes onto a private copy.
    aiScene* raw = nullptr;
    aiCopyScene(scene.scene(), &raw);
    const std::unique_ptr<aiScene, SceneDeleter> copy(raw);
    if (copy && copy->mRootNode) {
        aiMatrix4x4 t;
        aiMatrix4x4::Translation(aiVector3D(c.x(), c.y(), c.z()), t);
        aiMatrix4x4 s;
        aiMatrix4x4::Scaling(aiVector3D(r, r, r), s);
        // Assimp applies the rightmost matrix first: the root's own transformation, then the
        // scale, then the shift. With r = 2 and c = (10, 0, 0), a point the root puts at (1, 0, 0)
        // goes to 2 and then 12; swapping t and s would give 22.
        copy->mRootNode->mTransformation = t * s * copy->mRootNode->mTransformation;
    }
    Assimp::Exporter library;
    // The null test comes first, so a failed copy never reaches Export(). The last argument, 0,
    // requests no extra post-processing.
    if (!copy
        || library.Export(copy.get(), format.id.toStdString(), QFile::encodeName(path).toStdString(), 0u)
            != aiReturn_SUCCESS) {
        // The two-argument arg() substitutes in one pass, so a percent sign in the library's error
        // text is not taken for a place marker.
        const QString message
            = tr("Failed to export %1 mesh file. %2")
                  .arg(format.id,
                      copy ? QString::fromUtf8(library.GetErrorString()) : tr("The scene could not be copied."));
        logWarning(ExportChannel::MeshExporter, message);
        return message;
    }
    return QString();
}

MeshExportPlugin::MeshExportPlugin()
    : action_(new QAction(QCoreApplication::translate("Qvx::MeshExportPlugin", "Export Mesh..."), this))
{
    action_->setToolTip(QCoreApplication::translate(
        "Qvx::MeshExportPlugin", "Export the mesh that has been processed by the application."));
    K7AppState* state = K7AppState::instance();
    // Set by hand once, because the signal connected below reports only later changes.
    action_->setEnabled(!state->sceneUrl().isEmpty());
    connect(
        state, &K7AppState::sceneUrlChanged, this, [this](const QString& url) { action_->setEnabled(!url.isEmpty()); });
    connect(action_, &QAction::triggered, this, [this] { exporter_.exportWithDialog(); });
    // Without a GUI application the action still exists and works through action(), but sits in no
    // menu.
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        gui->addActionToMenu(K7GuiApplication_::FILE_MENU, action_, K7GuiApplication_::INSERT);
}

MeshExportPlugin::~MeshExportPlugin() = default;

} // namespace Qvx

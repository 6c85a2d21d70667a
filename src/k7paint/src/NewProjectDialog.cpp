#include "k7paint/src/NewProjectDialog.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/ProjectFormParts.h"
#include "k7paint/src/ProjectTemplates.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/Style.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/importer/MeshFormats.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

namespace Qvx {

namespace {

const QString kResolutionKey = QStringLiteral("new_project/last_resolution");
const QString kNormalFormatKey = QStringLiteral("new_project/last_normal_format");
const QString kTangentModeKey = QStringLiteral("new_project/last_tangent_mode");
const QString kTemplateKey = QStringLiteral("new_project/last_template");
const QString kSplitMaterialsKey = QStringLiteral("new_project/last_split_materials_per_udim");
const QString kSplitMeshesKey = QStringLiteral("new_project/last_split_meshes_per_udim");
const QString kImportCamerasKey = QStringLiteral("new_project/import_cameras");
const QString kFilesLocationKey = QStringLiteral("resource_import/files_location");
constexpr const char* kContext = "Qvx::NewProjectDialog";

// Every field the template sets replaces the one of `settings`.
void merge(ProjectSettings& settings, const ProjectSettings& from)
{
    const auto take = [](auto& field, const auto& value) {
        if (value)
            field = value;
    };
    take(settings.meshUrl, from.meshUrl);
    take(settings.projectUrl, from.projectUrl);
    take(settings.meshMaps, from.meshMaps);
    take(settings.normalMapFormat, from.normalMapFormat);
    take(settings.tangentSpaceMode, from.tangentSpaceMode);
    take(settings.exportUrl, from.exportUrl);
    take(settings.defaultTextureResolution, from.defaultTextureResolution);
    take(settings.autoUpdate, from.autoUpdate);
    take(settings.splitMaterialsPerUDIM, from.splitMaterialsPerUDIM);
    take(settings.splitMeshesPerUDIM, from.splitMeshesPerUDIM);
    take(settings.importCameras, from.importCameras);
}

} // namespace

class NewProjectDialog::Impl_
{
public:
    QDialog* dialog = nullptr;
    ComboBox* templatesList = nullptr;
    MeshFileRow mesh;
    ImportSettingsBox import;
    ProjectSettingsBox project;
    QComboBox* documentResolution = nullptr;
    QListView* maps = nullptr;
    QLabel* formatErrorLabel = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    ProjectSettings settings;
    QStringListModel mapsModel;
    std::optional<QString> templatePath;

    void build();
    void setTemplate(const QString& path);
    void setMeshPath(const QString& path);
    void updateUi();
    void commitMaps();
};

void NewProjectDialog::Impl_::build()
{
    auto* top = named(new QVBoxLayout(dialog), "verticalLayout");
    auto* grid = named(new QGridLayout, "gridLayout");
    grid->addWidget(named(new QLabel(NewProjectDialog::tr("Template"), dialog), "label_3"), 0, 0);
    auto* templateRow = named(new QHBoxLayout, "horizontalLayout_6");
    templatesList = named(new ComboBox(dialog), "templatesList");
    templateRow->addWidget(templatesList);
    grid->addLayout(templateRow, 0, 1);
    mesh = makeMeshFileRow(dialog);
    grid->addWidget(mesh.label, 1, 0);
    mesh.layout->removeWidget(mesh.label);
    grid->addLayout(mesh.layout, 1, 1);
    top->addLayout(grid);

    import = makeImportSettingsBox(dialog);
    top->addWidget(import.group);
    project = makeProjectSettingsBox(dialog, kContext);
    top->addWidget(project.group);
    project.layout->addWidget(
        named(new QLabel(NewProjectDialog::tr("Document resolution"), project.group), "labelDocRes"), 1, 0);
    auto* resolutionRow = named(new QHBoxLayout, "horizontalLayout_3");
    documentResolution = named(new QComboBox(project.group), "documentResolution");
    documentResolution->setMinimumWidth(70);
    resolutionRow->addWidget(documentResolution);
    resolutionRow->addStretch(1);
    project.layout->addLayout(resolutionRow, 1, 1);

    auto* mapsRow = named(new QHBoxLayout, "horizontalLayout_4");
    mapsRow->addWidget(
        named(new QLabel(NewProjectDialog::tr("Import mesh normal maps and baked maps for all materials."), dialog),
            "label"));
    mapsRow->addWidget(named(new QPushButton(NewProjectDialog::tr("Add"), dialog), "addMaps"));
    mapsRow->addWidget(named(new QPushButton(NewProjectDialog::tr("Clear"), dialog), "clearMaps"));
    top->addLayout(mapsRow);
    maps = named(new QListView(dialog), "maps");
    maps->setMinimumHeight(128);
    maps->setModel(&mapsModel);
    top->addWidget(maps);
    top->addWidget(named(new QLabel(NewProjectDialog::tr("<html><head/><body><p>Automatic normal maps assignation "
                                                         "scheme: <span style=\" font-weight:600;\">$(MATERIAL_NAME)_"
                                                         "normal</span></p></body></html>"),
                             dialog),
        "label1"));
    formatErrorLabel = makeFormatErrorLabel(dialog);
    top->addWidget(formatErrorLabel);
    buttonBox = makeButtonBox(dialog);
    top->addWidget(buttonBox);
    for (QLayout* layout :
        { static_cast<QLayout*>(top), static_cast<QLayout*>(import.layout), static_cast<QLayout*>(project.layout) })
        layout->setSpacing(Style::layoutSpacing());
}

void NewProjectDialog::Impl_::setTemplate(const QString& path)
{
    if (fileExists(path)) {
        templatePath = path;
        merge(settings, readTemplateSettings(path));
    } else {
        templatePath.reset();
    }
    updateUi();
}

void NewProjectDialog::Impl_::setMeshPath(const QString& path)
{
    const bool supported = isSupportedMeshFile(QFileInfo(path));
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!path.isEmpty() && supported);
    mesh.fileName->setText(path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath());
    formatErrorLabel->setVisible(!path.isEmpty() && !supported);
    if (!path.isEmpty() && supported)
        settings.meshUrl = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

void NewProjectDialog::Impl_::updateUi()
{
    selectItemByData(documentResolution, settings.defaultTextureResolution.value_or(-1));
    selectItemByData(project.normalMapFormat, settings.normalMapFormat.value_or(-1));
    const QSignalBlocker blockTangent(project.perFragBinormal);
    project.perFragBinormal->setChecked(settings.tangentSpaceMode == 1);
    const bool a = settings.splitMaterialsPerUDIM.value_or(false);
    const bool b = settings.splitMeshesPerUDIM.value_or(false);
    const QSignalBlocker blockMaterials(import.materialPerUdim);
    const QSignalBlocker blockMeshes(import.meshPerUdim);
    const QSignalBlocker blockCameras(import.importCameras);
    import.materialPerUdim->setChecked(a && !b);
    import.meshPerUdim->setChecked(b && !a);
    import.importCameras->setChecked(settings.importCameras.value_or(false));
    if (templatePath) {
        const int index = templatesList->findData(absolutePath(*templatePath));
        if (index < 0) {
            setTemplate(QString());
            return;
        }
        const QSignalBlocker blocker(templatesList);
        templatesList->setCurrentIndex(index);
    } else {
        const QSignalBlocker blocker(templatesList);
        templatesList->setCurrentIndex(0);
    }
    templatesList->setEnabled(templatesList->count() > 1);
}

void NewProjectDialog::Impl_::commitMaps()
{
    QList<QUrl> urls;
    for (const QString& path : mapsModel.stringList())
        urls << QUrl::fromLocalFile(path);
    settings.meshMaps = urls;
}

NewProjectDialog::NewProjectDialog(const QString& meshPath, QWidget* parent)
    : QDialog(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_* d = impl_.get();
    d->dialog = this;
    setObjectName(QStringLiteral("NewProjectDialog"));
    d->build();
    d->settings.autoUpdate = true;
    setWindowTitle(tr("New project"));

    const PaintEngine::EngineConfiguration& engine = PaintEngine::engineConfiguration();
    const int minimum = engine.initialised ? engine.minSizeLog2 : 7;
    const int maximum = engine.initialised ? engine.paintMaxSizeLog2 : 12;
    for (int exponent = minimum; exponent <= maximum; ++exponent)
        d->documentResolution->addItem(QString::number(1 << exponent), exponent);
    d->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

    d->templatesList->addItem(QStringLiteral("Select template..."), QString());
    const QMap<QString, QStringList> templates = availableTemplates();
    for (auto shelf = templates.cbegin(); shelf != templates.cend(); ++shelf) {
        QStringList paths = shelf.value();
        std::sort(paths.begin(), paths.end(),
            [](const QString& a, const QString& b) { return QFileInfo(a).baseName() < QFileInfo(b).baseName(); });
        for (const QString& path : paths)
            d->templatesList->addItem(
                QStringLiteral("%1 (%2)").arg(QFileInfo(path).baseName(), shelf.key()), absolutePath(path));
    }

    QSettings store;
    d->settings.defaultTextureResolution = store.value(kResolutionKey, 10).toInt();
    d->settings.normalMapFormat = store.value(kNormalFormatKey, 0).toInt();
    d->settings.tangentSpaceMode = store.value(kTangentModeKey, 0).toInt();
    const bool m = store.value(kSplitMaterialsKey, false).toBool();
    const bool t = store.value(kSplitMeshesKey, false).toBool();
    d->settings.splitMaterialsPerUDIM = m && !t;
    d->settings.splitMeshesPerUDIM = t && !m;
    d->settings.importCameras = store.value(kImportCamerasKey, true).toBool();
    d->setTemplate(store.value(kTemplateKey).toString());
    d->setMeshPath(meshPath);
    d->import.meshPerUdim->hide();
    QMetaObject::connectSlotsByName(this);
}

NewProjectDialog::~NewProjectDialog() = default;

QString NewProjectDialog::apply(K7CoreApplication_* core)
{
    Impl_* d = impl_.get();
    d->commitMaps();
    const QString path = d->templatePath ? absolutePath(*d->templatePath) : QString();
    const ProjectSettings& s = d->settings;
    const bool materials = s.splitMaterialsPerUDIM.value_or(false);
    const bool meshes = s.splitMeshesPerUDIM.value_or(false);
    QSettings store;
    store.setValue(kNormalFormatKey, s.normalMapFormat.value_or(0));
    store.setValue(kTangentModeKey, s.tangentSpaceMode.value_or(0));
    store.setValue(kResolutionKey, s.defaultTextureResolution.value_or(10));
    store.setValue(kTemplateKey, path);
    store.setValue(kSplitMaterialsKey, materials && !meshes);
    store.setValue(kSplitMeshesKey, meshes && !materials);
    store.setValue(kImportCamerasKey, s.importCameras.value_or(false));
    core->setProjectSettings(s);
    return path;
}

void NewProjectDialog::on_templatesList_activated(int)
{
    impl_->setTemplate(impl_->templatesList->currentData().toString());
}

void NewProjectDialog::on_meshSelect_pressed()
{
    const QString start = impl_->settings.meshUrl ? impl_->settings.meshUrl->path(QUrl::FullyDecoded) : QString();
    impl_->setMeshPath(selectMeshFile(this, start));
}

void NewProjectDialog::on_addMaps_pressed()
{
    QSettings store;
    const QStringList chosen = QFileDialog::getOpenFileNames(this, tr("Import images"),
        store.value(kFilesLocationKey, QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0))
            .toString(),
        imageFileFilter());
    if (chosen.isEmpty())
        return;
    impl_->mapsModel.setStringList(impl_->mapsModel.stringList() + chosen);
    store.setValue(kFilesLocationKey, QFileInfo(chosen.first()).absolutePath());
}

void NewProjectDialog::on_clearMaps_pressed()
{
    impl_->mapsModel.setStringList({});
}

void NewProjectDialog::on_documentResolution_currentIndexChanged(int)
{
    impl_->settings.defaultTextureResolution = impl_->documentResolution->currentData().toInt();
}

void NewProjectDialog::on_normalMapFormat_currentIndexChanged(int)
{
    impl_->settings.normalMapFormat = impl_->project.normalMapFormat->currentData().toInt();
}

void NewProjectDialog::on_perFragBinormalCheckBox_stateChanged(int state)
{
    impl_->settings.tangentSpaceMode = state == Qt::Checked ? 1 : 0;
}

void NewProjectDialog::on_materialPerUdimCheckBox_stateChanged(int state)
{
    setExclusiveFlag(impl_->settings.splitMaterialsPerUDIM, state, impl_->import.meshPerUdim);
}

void NewProjectDialog::on_meshPerUdimCheckBox_stateChanged(int state)
{
    setExclusiveFlag(impl_->settings.splitMeshesPerUDIM, state, impl_->import.materialPerUdim);
}

void NewProjectDialog::on_importCamerasCheckBox_stateChanged(int state)
{
    impl_->settings.importCameras = state == Qt::Checked;
}

} // namespace Qvx

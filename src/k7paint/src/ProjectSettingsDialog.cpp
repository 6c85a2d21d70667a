/*
 * Edits an open project's mesh, normal map format and tangent space as plain values that the
 * widgets mirror. The constructor stores the project's values, builds the widgets, takes in a
 * proposed mesh if there is one, refreshes the widgets and only then connects the slots by object
 * name. From there each slot writes the user's choice back into the shared state, and a newly
 * picked mesh also refreshes the widgets. The result is worked out on request by comparing that
 * state with the values the dialog opened with.
 */
#include "k7paint/src/ProjectSettingsDialog.h"

#include "k7paint/src/MeshImport.h"
#include "k7paint/src/ProjectFormParts.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/Style.h"
#include "k7widgets/src/StyleProperties.h"
#include "resources/src/importer/MeshFormats.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Qvx {

// Holds the current choices beside the `initial` values they started from. The initial values are
// written only by the constructor, so a choice the user makes and then undoes counts as no change.
struct ProjectSettingsDialog::Impl_
{
    int initialNormalMapFormat = 0;
    int initialTangentSpaceMode = 0;
    bool canPreserveStrokes = false;
    QUrl projectUrl;
    QUrl meshUrl;
    int normalMapFormat = 0;
    int tangentSpaceMode = 0;
    bool preserveStrokes = false;
    // Set by setMesh() and not cleared again, so picking the project's present mesh file once more
    // still counts as a new mesh.
    bool meshChanged = false;
    // Starts true because the mesh the project already has is not checked; only a mesh that goes
    // through setMesh() can turn it off and block OK.
    bool meshSupported = true;
    bool splitMaterialsPerUDIM = false;
    bool splitMeshesPerUDIM = false;
    bool importCameras = false;

    MeshFileRow mesh;
    ImportSettingsBox import;
    QCheckBox* updateMesh = nullptr;
    ProjectSettingsBox project;
    QLabel* warningLabel = nullptr;
    QLabel* formatErrorLabel = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void build(QDialog* dialog);
    void setMesh(const QUrl& url);
    void updateUi();
    bool isInternalMesh(const QUrl& url) const;
};

// Creates the widgets without filling in the project's values; updateUi() does that. It has to run
// before setMesh() and updateUi(), which use the widget pointers set here.
void ProjectSettingsDialog::Impl_::build(QDialog* dialog)
{
    auto* top = named(new QVBoxLayout(dialog), "verticalLayout");
    auto* form = named(new QVBoxLayout, "formLayout");
    mesh = makeMeshFileRow(dialog);
    form->addLayout(mesh.layout);
    import = makeImportSettingsBox(dialog);
    // The object name is what links this box to on_updateMesh_stateChanged, so the two must be
    // renamed together.
    updateMesh = named(
        new QCheckBox(ProjectSettingsDialog::tr("Preserve strokes positions on mesh"), import.group), "updateMesh");
    import.layout->addWidget(updateMesh);
    form->addWidget(import.group);
    project = makeProjectSettingsBox(dialog, "Qvx::ProjectSettingsDialog");
    form->addWidget(project.group);
    top->addLayout(form);
    warningLabel = named(new QLabel(ProjectSettingsDialog::tr("Be careful, modifying one of these parameters will "
                                                              "recompute all your channels."),
                             dialog),
        "warningLabel");
    top->addWidget(warningLabel, 0, Qt::AlignTop);
    formatErrorLabel = makeFormatErrorLabel(dialog);
    top->addWidget(formatErrorLabel, 0, Qt::AlignTop);
    buttonBox = makeButtonBox(dialog);
    top->addWidget(buttonBox, 0, Qt::AlignBottom);
    // The casts give the braced list a single element type, which the range-for needs in order to
    // deduce it.
    for (QLayout* layout : { static_cast<QLayout*>(top), static_cast<QLayout*>(form),
             static_cast<QLayout*>(import.layout), static_cast<QLayout*>(project.layout) })
        layout->setSpacing(Style::layoutSpacing());
    setStyleProperty(warningLabel, "error", true);
}

// Records a new mesh and unlocks the options of its import. An empty or invalid URL changes
// nothing, so the constructor can pass on "no proposed mesh" without a test. The widgets' contents
// are not refreshed here; callers follow up with updateUi().
void ProjectSettingsDialog::Impl_::setMesh(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    meshUrl = url;
    meshChanged = true;
    meshSupported = isSupportedMeshFile(QFileInfo(url.toLocalFile()));
    // Unlike the three import options below, this one stays locked even with a new mesh when
    // strokes cannot be preserved.
    updateMesh->setEnabled(canPreserveStrokes);
    for (QCheckBox* box : { import.materialPerUdim, import.meshPerUdim, import.importCameras })
        box->setEnabled(true);
}

bool ProjectSettingsDialog::Impl_::isInternalMesh(const QUrl& url) const
{
    if (url.isEmpty())
        return false;
    return url.scheme() == QLatin1String("qt") || projectUrl.isParentOf(url);
}

// Copies the state into the widgets. An internal mesh shows no path and always leaves OK enabled;
// for any other mesh OK and the format error follow meshSupported.
void ProjectSettingsDialog::Impl_::updateUi()
{
    QPushButton* ok = buttonBox->button(QDialogButtonBox::Ok);
    if (isInternalMesh(meshUrl)) {
        mesh.fileName->setText(QString());
        ok->setEnabled(true);
        formatErrorLabel->hide();
    } else {
        mesh.fileName->setText(meshUrl.isEmpty() ? QString() : QFileInfo(meshUrl.toLocalFile()).absoluteFilePath());
        ok->setEnabled(meshSupported);
        formatErrorLabel->setVisible(!meshSupported);
    }
    selectItemByData(project.normalMapFormat, normalMapFormat);
    // Any mode other than 1 shows as unchecked but stays stored until the box is toggled. A
    // project opened with mode 2 keeps 2 if the box is left alone; checking and unchecking it
    // stores 0, which result() then reports as a change.
    project.perFragBinormal->setChecked(tangentSpaceMode == 1);
    import.materialPerUdim->setChecked(splitMaterialsPerUDIM && !splitMeshesPerUDIM);
    import.meshPerUdim->setChecked(splitMeshesPerUDIM && !splitMaterialsPerUDIM);
    import.importCameras->setChecked(importCameras);
}

ProjectSettingsDialog::ProjectSettingsDialog(const QUrl& meshUrl, const QUrl& newMeshUrl, int normalMapFormat,
    int tangentSpaceMode, const QUrl& projectUrl, bool canPreserveStrokes, bool splitMaterialsPerUDIM,
    bool splitMeshesPerUDIM, bool importCameras, QWidget* parent)
    : QDialog(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_* d = impl_.get();
    d->initialNormalMapFormat = d->normalMapFormat = normalMapFormat;
    d->initialTangentSpaceMode = d->tangentSpaceMode = tangentSpaceMode;
    d->canPreserveStrokes = d->preserveStrokes = canPreserveStrokes;
    d->projectUrl = projectUrl;
    d->meshUrl = meshUrl;
    // At most one way of splitting: both asked for means neither.
    d->splitMaterialsPerUDIM = splitMaterialsPerUDIM && !splitMeshesPerUDIM;
    // Both assignments read the constructor's parameters, not the members. With both true, testing
    // the member set just above, already false, would leave this split on.
    d->splitMeshesPerUDIM = splitMeshesPerUDIM && !splitMaterialsPerUDIM;
    d->importCameras = importCameras;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ProjectSettingsDialog"));
    d->build(this);
    setWindowTitle(tr("Project configuration"));
    d->updateMesh->setChecked(canPreserveStrokes);
    // Usable once a new mesh is chosen.
    for (QCheckBox* box : { d->updateMesh, d->import.materialPerUdim, d->import.meshPerUdim, d->import.importCameras })
        box->setEnabled(false);
    // Must follow the loop that disables the boxes, since a valid proposed mesh enables them
    // again. Without one they stay disabled.
    d->setMesh(newMeshUrl);
    d->updateUi();
    // Connected last so that the setChecked() calls above do not run the slots. The lookup covers
    // only children that exist by now, so widgets must be built before it.
    QMetaObject::connectSlotsByName(this);
}

ProjectSettingsDialog::~ProjectSettingsDialog() = default;

// Leaves a format or mode unset when it equals its initial value: format 0 changed to 1 and back
// to 0 is not reported. The four flags are filled in even when no new mesh was chosen.
ProjectSettingsDialog::Result ProjectSettingsDialog::result() const
{
    const Impl_* d = impl_.get();
    Result result;
    if (d->meshChanged)
        result.newMeshUrl = d->meshUrl;
    if (d->normalMapFormat != d->initialNormalMapFormat)
        result.normalMapFormat = d->normalMapFormat;
    if (d->tangentSpaceMode != d->initialTangentSpaceMode)
        result.tangentSpaceMode = d->tangentSpaceMode;
    result.preserveStrokes = d->preserveStrokes;
    result.splitMaterialsPerUDIM = d->splitMaterialsPerUDIM;
    result.splitMeshesPerUDIM = d->splitMeshesPerUDIM;
    result.importCameras = d->importCameras;
    return result;
}

void ProjectSettingsDialog::on_meshSelect_pressed()
{
    // An internal mesh has no path worth offering, so the file selection then starts from an empty
    // one.
    const QString start = impl_->isInternalMesh(impl_->meshUrl) ? QString() : impl_->meshUrl.toLocalFile();
    const QString chosen = selectMeshFile(this, start);
    if (chosen.isEmpty())
        return;
    impl_->setMesh(QUrl::fromLocalFile(chosen));
    impl_->updateUi();
}

// The index is ignored because the state holds the item's data, which need not equal its position.
// With no current item the data converts to 0.
void ProjectSettingsDialog::on_normalMapFormat_currentIndexChanged(int)
{
    impl_->normalMapFormat = impl_->project.normalMapFormat->currentData().toInt();
}

void ProjectSettingsDialog::on_perFragBinormalCheckBox_stateChanged(int state)
{
    impl_->tangentSpaceMode = state == Qt::Checked ? 1 : 0;
}

void ProjectSettingsDialog::on_updateMesh_stateChanged(int state)
{
    // The second test keeps the flag off when strokes cannot be preserved, whatever the box shows.
    impl_->preserveStrokes = state == Qt::Checked && impl_->canPreserveStrokes;
}

void ProjectSettingsDialog::on_materialPerUdimCheckBox_stateChanged(int state)
{
    setExclusiveFlag(impl_->splitMaterialsPerUDIM, state, impl_->import.meshPerUdim);
}

void ProjectSettingsDialog::on_meshPerUdimCheckBox_stateChanged(int state)
{
    setExclusiveFlag(impl_->splitMeshesPerUDIM, state, impl_->import.materialPerUdim);
}

void ProjectSettingsDialog::on_importCamerasCheckBox_stateChanged(int state)
{
    impl_->importCameras = state == Qt::Checked;
}

} // namespace Qvx

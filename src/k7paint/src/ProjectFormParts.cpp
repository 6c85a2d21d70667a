/*
 * Builds the shared widgets of the project forms and returns them as plain pointers, which own
 * nothing. The widgets are children of the dialog or of a group box, and Qt deletes them with it.
 * The functions do not place their parts in the dialog: the caller adds the returned row, boxes
 * and label to its own layout. The two helpers at the end change a control's value, one letting
 * its signals out and the other holding them back.
 */
#include "k7paint/src/ProjectFormParts.h"

#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/Style.h"
#include "k7widgets/src/StyleProperties.h"
#include "resources/src/importer/MeshFormats.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace Qvx {

MeshFileRow makeMeshFileRow(QWidget* dialog)
{
    MeshFileRow row;
    // Has no parent until the caller adds it to a layout, unlike the widgets, which belong to
    // `dialog` already.
    row.layout = named(new QHBoxLayout, "horizontalLayout");
    row.label = named(new QLabel(QDialog::tr("File"), dialog), "labelMesh");
    row.fileName = named(new ElidedLabel(dialog), "meshFileName");
    // A long path loses its beginning, so the file name at its end stays readable.
    row.fileName->setTextElideMode(Qt::ElideLeft);
    row.select = named(new QPushButton(QDialog::tr("Select..."), dialog), "meshSelect");
    row.layout->addWidget(row.label);
    row.layout->addWidget(row.fileName, 1);
    row.layout->addWidget(row.select);
    return row;
}

ImportSettingsBox makeImportSettingsBox(QWidget* dialog)
{
    ImportSettingsBox box;
    box.group = named(new QGroupBox(QDialog::tr("Import settings"), dialog), "importSettings");
    box.layout = named(new QVBoxLayout(box.group), "importSettingsLayout");
    box.layout->setContentsMargins(0, 0, 0, 0);
    box.layout->setSpacing(Style::layoutSpacing());
    box.materialPerUdim
        = named(new QCheckBox(QDialog::tr("Create a texture set per UDIM tile"), box.group), "materialPerUdimCheckBox");
    // Built although it is hidden below, so that `meshPerUdim` is a valid pointer for callers.
    box.meshPerUdim
        = named(new QCheckBox(QDialog::tr("Create a texture set per material (set of UDIM tiles)"), box.group),
            "meshPerUdimCheckBox");
    box.importCameras = named(new QCheckBox(QDialog::tr("Import Cameras"), box.group), "importCamerasCheckBox");
    box.layout->addWidget(box.materialPerUdim);
    box.layout->addWidget(box.meshPerUdim);
    box.layout->addWidget(box.importCameras);
    // Texture sets are split per UDIM tile or not at all.
    box.meshPerUdim->hide();
    return box;
}

ProjectSettingsBox makeProjectSettingsBox(QWidget* dialog, const char* translationContext)
{
    ProjectSettingsBox box;
    box.group = named(new QGroupBox(QDialog::tr("Project settings"), dialog), "projectSettings");
    box.layout = named(new QGridLayout(box.group), "projectSettingsLayout");
    box.layout->setContentsMargins(0, 0, 0, 0);
    box.layout->setSpacing(Style::layoutSpacing());
    // Rows 0 and 1 are left unfilled; what a caller adds there appears above these settings.
    box.layout->addWidget(named(new QLabel(QDialog::tr("Normal map format"), box.group), "labelNormal"), 2, 0);
    auto* row = named(new QHBoxLayout, "horizontalLayout_2");
    box.normalMapFormat = named(new ComboBox(box.group), "normalMapFormat");
    box.normalMapFormat->setMinimumWidth(70);
    {
        // The first item added to an empty combo box becomes current and would signal a change
        // nobody made. Index and data run opposite ways: "DirectX" is index 0 with data 1, so
        // choose by data, not by index.
        const QSignalBlocker blocker(box.normalMapFormat);
        box.normalMapFormat->addItem(QCoreApplication::translate(translationContext, "DirectX"), 1);
        box.normalMapFormat->addItem(QCoreApplication::translate(translationContext, "OpenGL"), 0);
    }
    row->addWidget(box.normalMapFormat);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    box.layout->addLayout(row, 2, 1);
    box.perFragBinormal
        = named(new QCheckBox(QDialog::tr("Compute tangent space per fragment"), box.group), "perFragBinormalCheckBox");
    box.layout->addWidget(box.perFragBinormal, 3, 0, 1, 2);
    return box;
}

QLabel* makeFormatErrorLabel(QWidget* dialog)
{
    auto* label = named(
        new QLabel(QCoreApplication::translate("QObject", "Unsupported mesh file format. Supported formats are %1.")
                       .arg(meshFileFilter()),
            dialog),
        "formatErrorLabel");
    setStyleProperty(label, "error", true);
    // Hidden explicitly, because a child widget otherwise appears together with its dialog.
    label->hide();
    return label;
}

QDialogButtonBox* makeButtonBox(QWidget* dialog)
{
    auto* buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog), "buttonBox");
    buttons->setOrientation(Qt::Horizontal);
    buttons->setCenterButtons(false);
    // `dialog` has to be a QDialog: the cast gives null for another widget, and the buttons would
    // have no receiver.
    auto* owner = qobject_cast<QDialog*>(dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, owner, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, owner, &QDialog::reject);
    return buttons;
}

// Signals are not blocked, so the box's own slot runs and can clear its flag. With
// setExclusiveFlag in both slots this ends after one step, as an unchecked box does not touch the
// other.
void uncheck(QCheckBox* box)
{
    box->setChecked(false);
}

void selectItemByData(QComboBox* box, int value)
{
    const QSignalBlocker blocker(box);
    // For the normal map box, value 0 finds index 1, "OpenGL"; an unknown value gives -1, which
    // clears the selection.
    box->setCurrentIndex(box->findData(value));
}

} // namespace Qvx

#pragma once

#include <QString>
#include <Qt>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The parts the new-project and project configuration dialogs share, built in code with the object names their
// slots are connected by. GUI thread only.
namespace Qvx {

class ComboBox;
class ElidedLabel;

// `object` named `name`, for building forms.
template <typename T> T* named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// "File", the mesh path elided on the left, "Select..." in `layout` (named "horizontalLayout").
struct MeshFileRow
{
    QHBoxLayout* layout = nullptr;
    QLabel* label = nullptr;
    ElidedLabel* fileName = nullptr;
    QPushButton* select = nullptr;
};
MeshFileRow makeMeshFileRow(QWidget* dialog);

// "Import settings": the two UDIM boxes (the per-material one hidden) and "Import Cameras".
struct ImportSettingsBox
{
    QGroupBox* group = nullptr;
    QVBoxLayout* layout = nullptr;
    QCheckBox* materialPerUdim = nullptr;
    QCheckBox* meshPerUdim = nullptr;
    QCheckBox* importCameras = nullptr;
};
ImportSettingsBox makeImportSettingsBox(QWidget* dialog);

// "Project settings": a grid whose row 2 holds "Normal map format" and its combo box ("DirectX" 1, "OpenGL" 0,
// filled with its signals blocked), row 3 "Compute tangent space per fragment".
struct ProjectSettingsBox
{
    QGroupBox* group = nullptr;
    QGridLayout* layout = nullptr;
    ComboBox* normalMapFormat = nullptr;
    QCheckBox* perFragBinormal = nullptr;
};
ProjectSettingsBox makeProjectSettingsBox(QWidget* dialog, const char* translationContext);

// The error label under the form: the supported mesh formats, style property "error", hidden.
QLabel* makeFormatErrorLabel(QWidget* dialog);
// OK and Cancel, wired to accept and reject.
QDialogButtonBox* makeButtonBox(QWidget* dialog);

// The UDIM boxes exclude each other: stores a changed state in `flag` (a bool or an optional bool), and a box
// newly checked unchecks `other`.
void uncheck(QCheckBox* box);
template <typename Flag> void setExclusiveFlag(Flag& flag, int state, QCheckBox* other)
{
    const bool checked = state == Qt::Checked;
    if (flag == checked)
        return;
    flag = checked;
    if (checked)
        uncheck(other);
}

// Selects, with its signals blocked, the item whose data equals `value`; none when no item has it.
void selectItemByData(QComboBox* box, int value);

} // namespace Qvx

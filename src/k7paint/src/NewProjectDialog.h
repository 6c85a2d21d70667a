#pragma once

#include <QDialog>
#include <memory>

namespace Qvx {

class K7CoreApplication_;

// The dialog in which the user prepares a new project: a template from the shelves, the mesh file and its
// import options, the document resolution, normal map format and tangent space, and the baked maps to import
// with the mesh. It remembers the last choices under "new_project/..." of the settings store; nothing reaches
// the store or the project until `apply`. Lives for one exec() on its caller's stack. GUI thread only.
class NewProjectDialog : public QDialog
{
    Q_OBJECT

public:
    // `meshPath` is a local file path or empty.
    explicit NewProjectDialog(const QString& meshPath, QWidget* parent = nullptr);
    ~NewProjectDialog() override;

    // After an accepted exec(): stores the choices, hands the settings to `core` as its pending project
    // settings and answers the template path to create the project from (empty for none).
    QString apply(K7CoreApplication_* core);

    class Impl_;

private slots:
    void on_templatesList_activated(int index);
    void on_meshSelect_pressed();
    void on_addMaps_pressed();
    void on_clearMaps_pressed();
    void on_documentResolution_currentIndexChanged(int index);
    void on_normalMapFormat_currentIndexChanged(int index);
    void on_perFragBinormalCheckBox_stateChanged(int state);
    void on_materialPerUdimCheckBox_stateChanged(int state);
    void on_meshPerUdimCheckBox_stateChanged(int state);
    void on_importCamerasCheckBox_stateChanged(int state);

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

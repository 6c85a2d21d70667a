#pragma once

#include <QDialog>
#include <QUrl>
#include <memory>
#include <optional>

namespace Qvx {

// "Project configuration": the settings of the open project fixed at its creation, which the user changes
// here: the mesh (with the options of its re-import), the normal map format and the tangent space. The dialog
// changes nothing itself; its caller reads `result` after an accepted exec(). GUI thread only.
class ProjectSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    struct Result
    {
        // Set only when a new mesh was chosen.
        std::optional<QUrl> newMeshUrl;
        // Set only when they differ from the project's values.
        std::optional<int> normalMapFormat;
        std::optional<int> tangentSpaceMode;
        bool preserveStrokes = false;
        bool splitMaterialsPerUDIM = false;
        bool splitMeshesPerUDIM = false;
        bool importCameras = false;
    };

    // `newMeshUrl` is the proposed new mesh, invalid for none. Both UDIM flags true start both off.
    ProjectSettingsDialog(const QUrl& meshUrl, const QUrl& newMeshUrl, int normalMapFormat, int tangentSpaceMode,
        const QUrl& projectUrl, bool canPreserveStrokes, bool splitMaterialsPerUDIM, bool splitMeshesPerUDIM,
        bool importCameras, QWidget* parent = nullptr);
    ~ProjectSettingsDialog() override;

    Result result() const;

    struct Impl_;

private slots:
    void on_meshSelect_pressed();
    void on_normalMapFormat_currentIndexChanged(int index);
    void on_perFragBinormalCheckBox_stateChanged(int state);
    void on_updateMesh_stateChanged(int state);
    void on_materialPerUdimCheckBox_stateChanged(int state);
    void on_meshPerUdimCheckBox_stateChanged(int state);
    void on_importCamerasCheckBox_stateChanged(int state);

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

#pragma once

#include "data/src/Object.h"
#include "export/src/ExportMapEntry.h"
#include "export/src/StacksExportJob.h"

#include <QDialog>
#include <QMap>
#include <QUrl>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace Qvx {

class ComboBox;
class ExporterConfiguration;
class ExportProgressDialog;
class MaterialInfoWidget;
class Slider;

// The modal dialog that exports the open project's textures: output folder, file format, bit depth,
// dithering, preset, common padding, one row per material stack with its own size and padding, and the shader
// parameters. Export saves every choice into the project's export configuration, runs a stacks export job
// behind a progress dialog that can cancel it, and reports the outcome; a success or warnings accept the
// dialog, an error or a cancel leave it open for another try.
//
// GUI thread only; the job's signals arrive queued.
class MapExportDialog : public QDialog
{
    Q_OBJECT
public:
    // Neither pointer is owned; both must outlive the dialog.
    MapExportDialog(QWidget* parent, ExporterConfiguration* configuration, ExportContext* exportContext);
    ~MapExportDialog() override;

    const QList<MaterialInfoWidget*>& rows() const;
    // The URL of the current preset entry.
    QUrl currentPresetUrl() const;
    QString exportPath() const;
    void setExportPath(const QString& path);
    // While an export runs.
    ExportProgressDialog* progressDialog() const;
    StacksExportJob* exportJob() const;

signals:
    void exportAboutToStart(QMap<Qvx::Object, Qvx::ExportedMaps> maps);
    void exportFinished(int status, QMap<Qvx::Object, Qvx::ExportedMaps> maps);

public slots:
    void on_exportPreset_currentIndexChanged(int currentIndex);
    void on_formats_currentIndexChanged(int index);
    void on_pixelformats_currentIndexChanged(int index);
    void on_exportButton_clicked();
    void on_finishButton_clicked();
    void on_allButton_clicked();
    void on_noneButton_clicked();
    void onNumberOfExportedChannelsChanged();
    void on_resetPath_clicked();
    void on_path_clicked();
    void updateExportButtonStatus();
    void updatePaddingStatus();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stacksExportEnded(const StacksExportJob::Results& results);
    void showResultBox(const QString& text);
    void updatePathButton();
    int selectedTextureSetCount() const;
    void updateFormats(const QStringList& allowedExtensions);
    void updatePixelFormats(const QString& extension);
    QString statisticName() const;

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// One image format the dialog offers: its lower-case name, its first extension (the entry's data) and all its
// extensions.
struct ExportFormatChoice
{
    QString text;
    QString extension;
    QStringList extensions;
};
// The writer's formats in its order whose first extension `allowed` holds (empty: all), then "psd".
QList<ExportFormatChoice> exportFormatChoices(const QStringList& allowed);
// The bit depths offered for an extension: 1 "8 bits", 2 "16 bits", 3 "32f bits".
QList<int> exportBitDepthChoices(const QString& extension);

} // namespace Qvx

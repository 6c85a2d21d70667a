/*
 * Builds the export dialog, fills it from the stored configuration and starts the export job. The
 * chosen preset drives the rest of the form: it limits the file formats, the format limits the bit
 * depths, and the bit depth decides whether dithering can be changed. Choices live in the widgets
 * and the private structure until Export is pressed; they are then written to the configuration,
 * which is handed to the job. While a job exists the dialog is disabled and refuses to close. The
 * job's end signal arrives through the event loop, releases the job and progress box, and closes
 * or re-enables the dialog.
 */
#include "export/src/MapExportDialog.h"

#include "data/src/DataException.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/ExportConstants.h"
#include "export/src/ExportPlaceholders.h"
#include "export/src/ExportProgressDialog.h"
#include "export/src/ExportStatistics.h"
#include "export/src/ExporterConfiguration.h"
#include "export/src/MapExporter.h"
#include "export/src/MaterialInfoWidget.h"
#include "export/src/PresetConfigurationWidget.h"
#include "export/src/PresetLookup.h"
#include "export/src/ResourceExportPresetModel.h"
#include "export/src/VirtualExportPreset.h"
#include "image/src/PixelFormat.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/ProductName.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/MessageBox.h"
#include "k7widgets/src/Slider.h"
#include "log/src/LogManager.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/SurfaceExporter.h"
#include "shelfagent/src/ShelfLocations.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {

// Looks up the form's texts under the context "MapExporterDialog", which is not the name of this
// class. Texts passed to the member tr() use the class's own context, so moving a text from one to
// the other loses its translation.
QString trForm(const char* text)
{
    return QCoreApplication::translate("MapExporterDialog", text);
}

const char* const kPsd = "psd";

// These labels also serve as lookup keys: updatePixelFormats() finds the previous depth again by
// its text. An unknown depth gives an empty label, which matches no entry.
QString bitDepthLabel(int depth)
{
    switch (depth) {
    case 1:
        return QStringLiteral("8 bits");
    case 2:
        return QStringLiteral("16 bits");
    case 3:
        return QStringLiteral("32f bits");
    default:
        return {};
    }
}

// Callers pass __LINE__ themselves, so that the log names the place of the catch and not this
// helper.
void logDataError(int line, const DataException& error)
{
    logDebugError(ExportChannel::MapExporterDialog).noquote()
        << QStringLiteral("mapexportdialog:%1").arg(line) << QString::fromUtf8(error.what());
}

// The parent layout takes ownership of the new row.
QHBoxLayout* rowLayout(QBoxLayout* parent, const char* name)
{
    auto* layout = new QHBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    parent->addLayout(layout);
    return layout;
}

} // namespace

// An empty list of allowed extensions means no restriction. A writable format is compared by its
// first extension only, so the allowed list must use that one and not an alias. With { "png",
// "psd" } the result is png, if it is writable, followed by psd. The result is empty when nothing
// allowed can be written.
QList<ExportFormatChoice> exportFormatChoices(const QStringList& allowed)
{
    QList<ExportFormatChoice> choices;
    const QString psd = QString::fromLatin1(kPsd);
    for (int i = 0; i < SurfaceExporter::writableFormatCount(); ++i) {
        const ImageFileFormat format = SurfaceExporter::writableFormat(i);
        if (format.extensions.isEmpty())
            continue;
        const QString extension = format.extensions.first();
        // The layered writer stands for "psd" alone, appended below.
        if (extension == psd || (!allowed.isEmpty() && !allowed.contains(extension)))
            continue;
        choices.append({ format.name.toLower(), extension, format.extensions });
    }
    if (allowed.isEmpty() || allowed.contains(psd))
        choices.append({ psd, psd, { psd } });
    return choices;
}

// The result is sorted, free of duplicates and never empty, so the caller can always select its
// first entry. Formats of 1, 2 and 4 bytes per channel map to depths 1, 2 and 3; other sizes are
// dropped. Several pixel formats with the same channel size, such as RGB and RGBA, give one entry.
QList<int> exportBitDepthChoices(const QString& extension)
{
    if (extension == QLatin1String(kPsd))
        return { 1, 2 };
    QList<int> depths;
    for (Image::PixelFormat format : SurfaceExporter::writablePixelFormats(extension)) {
        const int bytes = Image::bytesPerChannel(format);
        const int depth = bytes == 1 ? 1 : bytes == 2 ? 2 : bytes == 4 ? 3 : 0;
        if (depth != 0 && !depths.contains(depth))
            depths.append(depth);
    }
    std::sort(depths.begin(), depths.end());
    if (depths.isEmpty())
        depths.append(1);
    return depths;
}

// The widget pointers are plain because Qt's parent-child tree owns the widgets. The preset model,
// the job and the progress dialog are owned here. The rows and the job receive the address of the
// placeholders, so that member must not be replaced while they are in use.
struct MapExportDialog::Impl_
{
    QString exportPath;
    QString extension;
    int bitDepth = 1;
    ExporterConfiguration* configuration = nullptr;

    QTabWidget* tabWidget = nullptr;
    QPushButton* path = nullptr;
    QToolButton* resetPath = nullptr;
    ComboBox* formats = nullptr;
    ComboBox* pixelformats = nullptr;
    QCheckBox* dithering = nullptr;
    ComboBox* exportPreset = nullptr;
    ComboBox* padding = nullptr;
    Slider* dilationSize = nullptr;
    QVBoxLayout* texturesSetLayout = nullptr;
    QLabel* numberOfTexturesSet = nullptr;
    QCheckBox* exportShaderParams = nullptr;
    QPushButton* finishButton = nullptr;
    QPushButton* exportButton = nullptr;

    QList<MaterialInfoWidget*> rows;
    // Not owned: it comes from the caller and is dereferenced when a job is created, so it must
    // outlive the dialog's last export.
    ExportContext* exportContext = nullptr;
    std::unique_ptr<ResourceExportPresetModel> presets;
    std::unique_ptr<StacksExportJob> job;
    std::unique_ptr<ExportProgressDialog> progress;
    ExportPlaceholders placeholders;
    // Filled together with the rows, in the same order, and passed to the job.
    QList<Object> stacks;

    void buildForm(MapExportDialog* dialog);
};

// Creates the widgets, layouts and connections but reads no settings; the constructor fills in the
// values afterwards. Since the connections already exist by then, code that changes the preset,
// format or bit depth lists has to block their signals.
void MapExportDialog::Impl_::buildForm(MapExportDialog* dialog)
{
    // A name given by the caller is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("MapExporterDialog"));
    dialog->setWindowTitle(trForm("Export document..."));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->resize(920, 633);
    dialog->setMinimumSize(1020, 716);

    auto* verticalLayout_2 = new QVBoxLayout(dialog);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSizeConstraint(QLayout::SetMinAndMaxSize);
    tabWidget = new QTabWidget(dialog);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    verticalLayout_2->addWidget(tabWidget);

    // Created without a parent; addTab() below hands it to the tab widget.
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto* verticalLayout = new QVBoxLayout(tab);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    verticalLayout->setContentsMargins(0, 8, 0, 0);

    QHBoxLayout* horizontalLayout_2 = rowLayout(verticalLayout, "horizontalLayout_2");
    horizontalLayout_2->setContentsMargins(0, 0, -1, -1);
    path = new QPushButton(trForm("Path"), tab);
    path->setObjectName(QStringLiteral("path"));
    resetPath = new QToolButton(tab);
    resetPath->setObjectName(QStringLiteral("resetPath"));
    resetPath->setStatusTip(trForm("Reset to default export path"));
    formats = new ComboBox(tab);
    formats->setObjectName(QStringLiteral("formats"));
    formats->setMinimumWidth(65);
    pixelformats = new ComboBox(tab);
    pixelformats->setObjectName(QStringLiteral("pixelformats"));
    pixelformats->setMinimumWidth(65);
    dithering = new QCheckBox(trForm("Dithering"), tab);
    dithering->setObjectName(QStringLiteral("dithering"));
    dithering->setToolTip(trForm("When exporting a 16-bit texture as 8-bit, unwanted artefacts may arise. Enabling "
                                 "dithering can reduce them. Dithering is only applied to Height and Normal maps "
                                 "that are exported at 8-bit."));
    horizontalLayout_2->addWidget(path, 1);
    horizontalLayout_2->addWidget(resetPath);
    horizontalLayout_2->addWidget(formats);
    horizontalLayout_2->addWidget(pixelformats);
    horizontalLayout_2->addWidget(dithering);

    QHBoxLayout* horizontalLayout_3 = rowLayout(verticalLayout, "horizontalLayout_3");
    auto* label = new QLabel(trForm("Config"), tab);
    label->setObjectName(QStringLiteral("label"));
    exportPreset = new ComboBox(tab);
    exportPreset->setObjectName(QStringLiteral("exportPreset"));
    horizontalLayout_3->addWidget(label);
    horizontalLayout_3->addWidget(exportPreset, 1);

    QHBoxLayout* horizontalLayout_6 = rowLayout(verticalLayout, "horizontalLayout_6");
    auto* labelPadding = new QLabel(trForm("Common padding "), tab);
    labelPadding->setObjectName(QStringLiteral("labelPadding"));
    padding = new ComboBox(tab);
    padding->setObjectName(QStringLiteral("padding"));
    padding->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dilationSize = new Slider(tab);
    dilationSize->setObjectName(QStringLiteral("dilationSize"));
    dilationSize->setSizePolicy(QSizePolicy::Expanding, dilationSize->sizePolicy().verticalPolicy());
    horizontalLayout_6->addWidget(labelPadding);
    horizontalLayout_6->addWidget(padding, 1);
    horizontalLayout_6->addWidget(dilationSize, 2);

    auto* textureSetList = new QFrame(tab);
    textureSetList->setObjectName(QStringLiteral("textureSetList"));
    textureSetList->setFrameShape(QFrame::StyledPanel);
    textureSetList->setFrameShadow(QFrame::Raised);
    auto* verticalLayout_3 = new QVBoxLayout(textureSetList);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* horizontalLayout_4 = rowLayout(verticalLayout_3, "horizontalLayout_4");
    horizontalLayout_4->setSpacing(4);
    auto* title = new QLabel(trForm("Texture sets"), textureSetList);
    title->setObjectName(QStringLiteral("title"));
    auto* label_3 = new QLabel(trForm("Select"), textureSetList);
    label_3->setObjectName(QStringLiteral("label_3"));
    auto* allButton = new QToolButton(textureSetList);
    allButton->setObjectName(QStringLiteral("allButton"));
    allButton->setText(trForm("All"));
    auto* noneButton = new QToolButton(textureSetList);
    noneButton->setObjectName(QStringLiteral("noneButton"));
    noneButton->setText(trForm("None"));
    horizontalLayout_4->addWidget(title, 1);
    horizontalLayout_4->addWidget(label_3);
    horizontalLayout_4->addWidget(allButton);
    horizontalLayout_4->addWidget(noneButton);
    auto* scrollArea = new QScrollArea(textureSetList);
    scrollArea->setObjectName(QStringLiteral("textureSetsScrollArea"));
    scrollArea->setFrameShape(QFrame::Box);
    scrollArea->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("textureSetsScrollAreaContent"));
    content->setGeometry(0, 0, 890, 386);
    auto* layout = new QVBoxLayout(content);
    layout->setObjectName(QStringLiteral("layout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texturesSetsList = new QWidget(content);
    texturesSetsList->setObjectName(QStringLiteral("texturesSetsList"));
    texturesSetLayout = new QVBoxLayout(texturesSetsList);
    texturesSetLayout->setObjectName(QStringLiteral("texturesSetLayout"));
    texturesSetLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(texturesSetsList);
    // The stretch takes up the spare height, so a short list of texture sets stays at the top of
    // the scroll area.
    layout->addStretch();
    scrollArea->setWidget(content);
    verticalLayout_3->addWidget(scrollArea);
    verticalLayout->addWidget(textureSetList, 1);

    QHBoxLayout* horizontalLayout_5 = rowLayout(verticalLayout, "horizontalLayout_5");
    // Placeholder text, replaced when the constructor calls onNumberOfExportedChannelsChanged().
    numberOfTexturesSet = new QLabel(trForm(" % texture sets"), tab);
    numberOfTexturesSet->setObjectName(QStringLiteral("numberOfTexturesSet"));
    exportShaderParams = new QCheckBox(trForm("Export shaders parameters"), tab);
    exportShaderParams->setObjectName(QStringLiteral("exportShaderParams"));
    exportShaderParams->setToolTip(trForm("Export a json with the parameters of all the shader instances"));
    horizontalLayout_5->addWidget(numberOfTexturesSet, 1);
    horizontalLayout_5->addWidget(exportShaderParams);
    tabWidget->addTab(tab, trForm("Export"));

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(-1, -1, -1, 0);
    finishButton = new QPushButton(trForm("Cancel"), dialog);
    finishButton->setObjectName(QStringLiteral("finishButton"));
    exportButton = new QPushButton(trForm("Export"), dialog);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    horizontalLayout->addWidget(finishButton);
    horizontalLayout->addWidget(exportButton);
    verticalLayout_2->addLayout(horizontalLayout);
    tabWidget->setCurrentIndex(0);

    QWidget::setTabOrder(exportButton, finishButton);
    QWidget::setTabOrder(finishButton, path);
    QWidget::setTabOrder(path, formats);

    // The slots follow Qt's on_object_signal naming but are connected by hand. Calling
    // connectSlotsByName() as well could connect them a second time and run each handler twice.
    connect(exportPreset, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog,
        &MapExportDialog::on_exportPreset_currentIndexChanged);
    connect(formats, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog,
        &MapExportDialog::on_formats_currentIndexChanged);
    connect(pixelformats, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog,
        &MapExportDialog::on_pixelformats_currentIndexChanged);
    connect(exportButton, &QPushButton::clicked, dialog, &MapExportDialog::on_exportButton_clicked);
    connect(finishButton, &QPushButton::clicked, dialog, &MapExportDialog::on_finishButton_clicked);
    connect(allButton, &QToolButton::clicked, dialog, &MapExportDialog::on_allButton_clicked);
    connect(noneButton, &QToolButton::clicked, dialog, &MapExportDialog::on_noneButton_clicked);
    connect(resetPath, &QToolButton::clicked, dialog, &MapExportDialog::on_resetPath_clicked);
    connect(path, &QPushButton::clicked, dialog, &MapExportDialog::on_path_clicked);
}

MapExportDialog::MapExportDialog(QWidget* parent, ExporterConfiguration* configuration, ExportContext* exportContext)
    : QDialog(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    d.configuration = configuration;
    d.exportContext = exportContext;
    d.presets = std::make_unique<ResourceExportPresetModel>(true);
    d.buildForm(this);

    // The stored extension and bit depth must be set before updateFormats(), which uses them to
    // pick the current entries and then overwrites them with what was really selected.
    d.exportPath = configuration->exportPath();
    updatePathButton();
    d.extension = configuration->fileFormat();
    d.bitDepth = int(configuration->bitDepth());
    updateFormats({});
    d.dithering->setChecked(configuration->dithering() == 1);

    // The choices and the slider are set up before the handlers are connected, so filling them
    // does not trigger updatePaddingStatus().
    fillPaddingChoices(d.padding);
    setupDilationSlider(d.dilationSize);
    connect(
        d.padding, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MapExportDialog::updatePaddingStatus);
    connect(d.dilationSize, QOverload<int>::of(&Slider::valueChanged), this, &MapExportDialog::updatePaddingStatus);
    d.padding->setCurrentIndex(d.padding->findData(configuration->padding()));
    d.dilationSize->setValue(configuration->dilation());
    // Set explicitly, because selecting an index that is already current emits no signal and the
    // handler would not run.
    d.dilationSize->setEnabled(paddingTakesWidth(configuration->padding()));
    d.exportShaderParams->setChecked(configuration->exportShaderParams());

    {
        // Setting a model selects an entry by itself. Without the blocker the preset handler would
        // run for that temporary entry and could already narrow the formats, losing the stored
        // one.
        const QSignalBlocker blocker(d.exportPreset);
        d.exportPreset->setModel(d.presets.get());
        d.exportPreset->setIconSize(QSize(0, 0));
        d.exportPreset->view()->setIconSize(QSize(0, 0));
        const QUrl stored = configuration->presetUrl();
        // The stored preset is searched in three steps: by its URL in the list, then through the
        // preset lookup, where an outdated preset is first appended so that it can be selected,
        // and finally the default preset. If even that is not listed, no entry is current.
        QStandardItem* item = stored.isValid() ? d.presets->itemForUrl(stored) : nullptr;
        if (!item && stored.isValid()) {
            if (ResourceExportPreset* preset = findExportPreset(stored)) {
                if (preset->isOutdated())
                    d.presets->appendPreset(preset);
                item = d.presets->itemForPreset(preset);
            }
        }
        if (!item)
            item = d.presets->itemForUrl(ExporterConfiguration::defaultPresetUrl());
        d.exportPreset->setCurrentIndex(item ? item->row() : -1);
    }
    // Called by hand because the signal was blocked. No rows exist yet, so this call only adjusts
    // the formats and the button; the loop below gives the preset to each new row.
    on_exportPreset_currentIndexChanged(d.exportPreset->currentIndex());

    try {
        for (const Object& material : DocumentPresenter(K7AppState::instance()->document()).usedMaterials()) {
            for (const Object& stack : MaterialPresenter(material).stacks()) {
                // This name, with "_" as separator, is the key under which the configuration
                // stores the selection and overrides. Another separator would make stored values
                // unreachable.
                const QString name = MaterialStackPresenter(stack).displayName(QStringLiteral("_"));
                auto* row = new MaterialInfoWidget(stack, configuration->isTextureSetEnabled(name), &d.placeholders,
                    configuration->textureSetSettings(name));
                d.rows.append(row);
                d.texturesSetLayout->addWidget(row);
                d.stacks.append(stack);
                connect(row, &MaterialInfoWidget::exportStateChanged, this,
                    &MapExportDialog::onNumberOfExportedChannelsChanged);
                row->setPreset(currentPresetUrl());
            }
        }
    } catch (const DataException& error) {
        // Rows added before the exception stay and the rest of the constructor still runs, so the
        // dialog opens with a partial or empty list.
        logDataError(__LINE__, error);
    }
    onNumberOfExportedChannelsChanged();
    // Placed after the export page, which must remain at index 0 because
    // updateExportButtonStatus() tests for it.
    d.tabWidget->insertTab(1, new PresetConfigurationWidget, trForm("Configuration"));
    connect(d.tabWidget, &QTabWidget::currentChanged, this, &MapExportDialog::updateExportButtonStatus);
}

MapExportDialog::~MapExportDialog()
{
    // The job may still hold the progress dialog's connections; it goes first.
    impl_->job.reset();
    impl_->progress.reset();
}

const QList<MaterialInfoWidget*>& MapExportDialog::rows() const
{
    return impl_->rows;
}

QUrl MapExportDialog::currentPresetUrl() const
{
    // The combo box shows the preset model directly, so its index is also the model row. Without a
    // current entry the result is an empty URL.
    const int row = impl_->exportPreset->currentIndex();
    return row < 0 ? QUrl() : ResourceExportPresetModel::urlForItem(impl_->presets->item(row));
}

QString MapExportDialog::exportPath() const
{
    return impl_->exportPath;
}

void MapExportDialog::setExportPath(const QString& path)
{
    impl_->exportPath = path;
    updatePathButton();
}

ExportProgressDialog* MapExportDialog::progressDialog() const
{
    return impl_->progress.get();
}

StacksExportJob* MapExportDialog::exportJob() const
{
    return impl_->job.get();
}

void MapExportDialog::closeEvent(QCloseEvent* event)
{
    // The job pointer marks a running export. stacksExportEnded() clears it before showing a
    // message, after which the dialog can be closed again.
    if (impl_->job)
        event->ignore();
    else
        event->accept();
}

void MapExportDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The shortened text depends on the button's width, so it is computed again after a resize.
    updatePathButton();
}

void MapExportDialog::updatePathButton()
{
    QPushButton* button = impl_->path;
    // The middle is cut so that both the start of the path and the last folder stay readable; 6
    // pixels of the width are kept free. The tooltip carries the full path.
    button->setText(QFontMetrics(button->font()).elidedText(impl_->exportPath, Qt::ElideMiddle, button->width() - 6));
    button->setToolTip(impl_->exportPath);
}

int MapExportDialog::selectedTextureSetCount() const
{
    return int(std::count_if(
        impl_->rows.begin(), impl_->rows.end(), [](const MaterialInfoWidget* row) { return row->isSelected(); }));
}

// Rebuilds the format list for the current preset; an empty argument allows all formats. The old
// format stays selected if the new list has it, also under an alias extension, otherwise the first
// entry becomes current. The earlier choice is not remembered: going from png to a preset that
// allows only psd, and back to an unrestricted one, leaves psd selected.
void MapExportDialog::updateFormats(const QStringList& allowedExtensions)
{
    Impl_& d = *impl_;
    {
        // Clearing and filling the list changes the current index several times. The handler is
        // kept silent and the bit depths are updated once, after the list is complete.
        const QSignalBlocker blocker(d.formats);
        d.formats->clear();
        for (const ExportFormatChoice& choice : exportFormatChoices(allowedExtensions)) {
            d.formats->addItem(choice.text, choice.extension);
            if (choice.extensions.contains(d.extension))
                d.formats->setCurrentIndex(d.formats->count() - 1);
        }
        d.formats->setEnabled(d.formats->count() > 1);
        // Read back from the list, so an alias is replaced by the format's first extension.
        d.extension = d.formats->currentData().toString();
    }
    updatePixelFormats(d.extension);
}

void MapExportDialog::updatePixelFormats(const QString& extension)
{
    Impl_& d = *impl_;
    {
        const QSignalBlocker blocker(d.pixelformats);
        // The label is taken before the list is cleared. If the new format lacks that depth, the
        // first and therefore lowest one is used: 32f bits with psd, which offers 8 and 16 bits,
        // becomes 8 bits.
        const QString currentLabel = bitDepthLabel(d.bitDepth);
        d.pixelformats->clear();
        for (int depth : exportBitDepthChoices(extension))
            d.pixelformats->addItem(bitDepthLabel(depth), depth);
        d.pixelformats->setEnabled(d.pixelformats->count() > 1);
        const int current = d.pixelformats->findText(currentLabel);
        d.pixelformats->setCurrentIndex(current >= 0 ? current : 0);
        d.bitDepth = d.pixelformats->currentData().toInt();
    }
    // Only the check box's availability changes. Its tick is kept at higher depths and is still
    // saved on export.
    d.dithering->setEnabled(d.bitDepth == 1);
}

void MapExportDialog::on_formats_currentIndexChanged(int)
{
    impl_->extension = impl_->formats->currentData().toString();
    updatePixelFormats(impl_->extension);
}

void MapExportDialog::on_pixelformats_currentIndexChanged(int)
{
    impl_->bitDepth = impl_->pixelformats->currentData().toInt();
    impl_->dithering->setEnabled(impl_->bitDepth == 1);
}

// Passes the preset to the rows and adapts the formats. A stored preset sets no restriction, while
// one computed in code lists the formats it supports. If the URL is unknown or the lookup throws,
// the error is logged and the format list stays as it was.
void MapExportDialog::on_exportPreset_currentIndexChanged(int)
{
    const QUrl url = currentPresetUrl();
    for (MaterialInfoWidget* row : impl_->rows)
        row->setPreset(url);
    if (findExportPreset(url)) {
        updateFormats({});
    } else {
        try {
            const QMap<QUrl, VirtualExportPreset*> presets = MapExporter::instance()->virtualPresets();
            const auto found = presets.constFind(url);
            if (found == presets.constEnd())
                logDebugError(ExportChannel::MapExporterDialog).noquote()
                    << tr("Unknown virtual export preset %1.").arg(url.toString());
            else
                updateFormats((*found)->supportedFormats());
        } catch (const DataException& error) {
            logDataError(__LINE__, error);
        }
    }
    updateExportButtonStatus();
}

void MapExportDialog::on_finishButton_clicked()
{
    reject();
}

void MapExportDialog::on_allButton_clicked()
{
    for (MaterialInfoWidget* row : impl_->rows)
        row->setSelected(true);
}

void MapExportDialog::on_noneButton_clicked()
{
    for (MaterialInfoWidget* row : impl_->rows)
        row->setSelected(false);
}

// Despite its name, this counts selected texture sets, not channels. It runs when a row reports a
// change and once at the end of the constructor.
void MapExportDialog::onNumberOfExportedChannelsChanged()
{
    impl_->numberOfTexturesSet->setText(
        tr("%1 textures set selected for export", "Exporter dialog textures set count").arg(selectedTextureSetCount()));
    updateExportButtonStatus();
}

void MapExportDialog::on_resetPath_clicked()
{
    // Changes only the dialog's copy; the configuration receives the path when an export starts.
    impl_->exportPath = ExporterConfiguration::defaultExportPath();
    updatePathButton();
}

void MapExportDialog::on_path_clicked()
{
    const QString folder
        = QFileDialog::getExistingDirectory(nullptr, QString(), impl_->exportPath, QFileDialog::ShowDirsOnly);
    // An empty result means the user cancelled the folder dialog, so the path is kept.
    if (folder.isEmpty())
        return;
    impl_->exportPath = folder;
    updatePathButton();
}

void MapExportDialog::updateExportButtonStatus()
{
    // Export needs a selected texture set, a preset list that is not empty, and the export page in
    // front. Each of these is changed by a different handler, so each handler has to call this
    // method.
    impl_->exportButton->setEnabled(
        selectedTextureSetCount() >= 1 && impl_->exportPreset->count() >= 1 && impl_->tabWidget->currentIndex() == 0);
}

void MapExportDialog::updatePaddingStatus()
{
    Impl_& d = *impl_;
    // Without a current entry the data is invalid and converts to 0, which could be mistaken for a
    // real padding kind; validity is therefore tested as well before the slider is enabled.
    const QVariant kindData = d.padding->currentData();
    const uint32_t kind = kindData.toUInt();
    // Clamped before the conversion, since a negative value has no meaning as an unsigned width.
    const uint32_t width = uint32_t(std::lround(std::max(0.0, d.dilationSize->value())));
    d.dilationSize->setEnabled(kindData.isValid() && paddingTakesWidth(kind));
    for (MaterialInfoWidget* row : d.rows)
        row->applyCommonPadding(kind, width);
}

// Returns a name only for presets computed in code and for stored ones whose origin lies under the
// default shelf. For other presets the result is empty and the caller reports a fixed text, so
// names chosen by users do not reach the statistics.
QString MapExportDialog::statisticName() const
{
    const QUrl url = currentPresetUrl();
    const QMap<QUrl, VirtualExportPreset*> presets = MapExporter::instance()->virtualPresets();
    if (const auto found = presets.constFind(url); found != presets.constEnd())
        return (*found)->name();
    if (ResourceExportPreset* preset = findExportPreset(url)) {
        const QUrl origin(preset->metaData(MetaDataKeys::originUrl()).toString());
        if (origin.isLocalFile() && origin.toLocalFile().startsWith(defaultShelfLocation().absolutePath()))
            return preset->name();
    }
    return {};
}

void MapExportDialog::on_exportButton_clicked()
{
    Impl_& d = *impl_;
    // A path that exists as a plain file also gets here, and mkpath() then fails. The return comes
    // before anything is disabled or stored, so the user can pick another folder and try again.
    if (!QFileInfo(d.exportPath).isDir()) {
        if (!QDir().mkpath(d.exportPath)) {
            showMessageBox(MessageBoxKind::Warning, this, QStringLiteral("export_warning_message_box"),
                productDisplayName(), tr("Couldn't create export directory: \n%1").arg(d.exportPath), QMessageBox::Ok);
            return;
        }
        logInfo(ExportChannel::MapExporterDialog, tr("Created missing directories to export to %1").arg(d.exportPath));
    }
    // Blocks further input while the job runs. The progress box is a separate window and stays
    // usable, so the export can still be cancelled. stacksExportEnded() either enables the dialog
    // again or closes it.
    setEnabled(false);
    logInfo(ExportChannel::MapExporterDialog, tr("Starting map export"));

    // The dialog writes its choices to the configuration only from here on, so cancelling drops
    // them. This must be finished before the job is created, because the job is given this
    // configuration.
    ExporterConfiguration* configuration = d.configuration;
    configuration->setExportPath(d.exportPath);
    configuration->setFileFormat(d.extension);
    configuration->setBitDepth(uint32_t(d.bitDepth));
    configuration->setPadding(d.padding->currentData().toUInt());
    configuration->setDilation(uint32_t(std::max(0.0, d.dilationSize->value())));
    configuration->setDithering(d.dithering->isChecked() ? 1 : 0);
    configuration->setPresetUrl(currentPresetUrl());
    configuration->setExportShaderParams(d.exportShaderParams->isChecked());
    for (MaterialInfoWidget* row : d.rows)
        row->saveSettings(configuration);

    const QString name = statisticName();
    reportExportTriggered(name.isEmpty() ? QStringLiteral("Custom preset") : name);

    // The job goes before the progress dialog it is connected to.
    d.job.reset();
    d.progress = std::make_unique<ExportProgressDialog>(this);
    // The job receives all listed stacks, whether selected or not; the rows have just written
    // their state into the configuration.
    d.job = std::make_unique<StacksExportJob>(configuration, *d.exportContext, &d.placeholders, d.stacks);
    // The connections are made before start(), so signals emitted early are not missed.
    connect(d.job.get(), &StacksExportJob::exportAboutToStart, this, &MapExportDialog::exportAboutToStart);
    ExportProgressDialog* progress = d.progress.get();
    connect(d.job.get(), &StacksExportJob::progressChanged, progress,
        [progress](float progression, const QStringList& messages) { progress->setProgress(progression, messages); });
    // Queued, so the handler runs from the event loop and not inside the job's own emit, where it
    // would give up the job while that code is still running. Queued delivery requires the result
    // type to be registered with Qt's meta-object system.
    connect(
        d.job.get(), &StacksExportJob::exportEnded, this, &MapExportDialog::stacksExportEnded, Qt::QueuedConnection);
    connect(progress, &QProgressDialog::canceled, d.job.get(), &StacksExportJob::requestCancel);
    d.job->start();
}

void MapExportDialog::stacksExportEnded(const StacksExportJob::Results& results)
{
    Impl_& d = *impl_;
    // Ownership is given up and deletion left to the event loop, so objects that may still be
    // finishing their own event handling are not destroyed at once. Clearing the pointer also lets
    // closeEvent() accept again.
    if (d.job)
        d.job.release()->deleteLater();
    if (d.progress) {
        d.progress->cancel();
        d.progress.release()->deleteLater();
    }
    // Emitted before the message boxes, which block until they are dismissed, so listeners learn
    // the result first.
    emit exportFinished(results.status, results.maps);
    // Status 1 and 2 end by accepting the dialog, so it is not enabled again. After status 3 it
    // stays open for another attempt. Any other status enables it without a message.
    switch (results.status) {
    case 1:
        showResultBox(tr("Export successfully finished"));
        break;
    case 2:
        showResultBox(tr("Export finished with some warnings (see logs)"));
        break;
    case 3:
        showMessageBox(MessageBoxKind::Warning, this, QStringLiteral("export_error_message_box"), productDisplayName(),
            tr("Error during the export (see logs)."), QMessageBox::Ok);
        setEnabled(true);
        break;
    default:
        setEnabled(true);
        break;
    }
}

void MapExportDialog::showResultBox(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, productDisplayName(), text, QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("export_message_box"));
    // As the only button with the reject role, OK is also what Escape or closing the box selects,
    // so those do not open the folder.
    QPushButton* ok = box.addButton(tr("OK"), QMessageBox::RejectRole);
    box.addButton(tr("Open folder"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.exec();
    if (box.clickedButton() != ok)
        QDesktopServices::openUrl(QUrl::fromLocalFile(impl_->exportPath));
    // Closes the export dialog whichever button was clicked.
    accept();
}

} // namespace Qvx

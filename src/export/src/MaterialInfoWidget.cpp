/*
 * Shows one stack as a row of the export settings: a box that selects it, its output size, and a
 * fold-out panel with the preset's output maps and the row's own padding. The constructor builds
 * the controls and loads the stored settings into them; from then on the controls themselves hold
 * the state, and `saveSettings` reads it back. The map list is rebuilt when a preset is set and
 * when that preset is updated. The free functions fill padding, width and size controls and work
 * without a row.
 */
#include "export/src/MaterialInfoWidget.h"

#include "data/src/DataException.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/ExportConfig.h"
#include "export/src/ExportConstants.h"
#include "export/src/ExportPlaceholders.h"
#include "export/src/PresetLookup.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/Slider.h"
#include "log/src/LogManager.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

namespace Qvx {

namespace {

// The context must match the one a string was marked with: texts of the row itself use this
// function, while the padding table is marked "QObject" and needs `trGeneral`.
QString trRow(const char* text)
{
    return QCoreApplication::translate("MaterialInfoWidget", text);
}

QString trGeneral(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// `kind` is the value kept as item data and saved in the settings. `label` and `help` are source
// texts, translated only when a combo box is filled, because a static table is set up before a
// translator can be installed.
struct PaddingKind
{
    uint32_t kind;
    const char* label;
    const char* help;
};

// In the order they are offered.
const PaddingKind kPaddingKinds[] = {
    { 0, QT_TRANSLATE_NOOP("QObject", "No padding (Passthrough)"),
        QT_TRANSLATE_NOOP("QObject", "No post process, use the raw texture as rendered in Limnex engine") },
    { 4, QT_TRANSLATE_NOOP("QObject", "Dilation infinite"),
        QT_TRANSLATE_NOOP("QObject", "Use a padding expended at its maximum") },
    { 2, QT_TRANSLATE_NOOP("QObject", "Dilation + Transparent"),
        QT_TRANSLATE_NOOP("QObject", "Padding with a given width and a transparent background") },
    { 1, QT_TRANSLATE_NOOP("QObject", "Dilation + Default background color"),
        QT_TRANSLATE_NOOP("QObject", "Padding with a given width and the default channel color as background") },
    { 3, QT_TRANSLATE_NOOP("QObject", "Dilation + Diffusion"),
        QT_TRANSLATE_NOOP("QObject", "Padding with a given width and a diffusion as background") },
};

void logDataError(int line, const DataException& error)
{
    logDebugError(ExportChannel::MapExporterDialog).noquote()
        << QStringLiteral("materialinfowidget:%1").arg(line) << QString::fromUtf8(error.what());
}

// A value without an entry gives index -1: nothing is selected and `currentData` is invalid, which
// `updateDilationStatus` allows for.
void selectByData(QComboBox* combo, const QVariant& value)
{
    combo->setCurrentIndex(combo->findData(value));
}

} // namespace

// Clears the bit of value 4 and tests the rest: 0 and 4 leave 0 and take no width, while 1, 2 and
// 3 remain and do. A new kind has to fit this pattern or change the test.
bool paddingTakesWidth(uint32_t kind)
{
    return (kind & ~4u) != 0;
}

// Appends to what the combo box already holds. The offered order is 0, 4, 2, 1, 3, so an index
// must not be read as a kind; use the item data.
void fillPaddingChoices(QComboBox* combo)
{
    QString tooltip = trGeneral("Select the type of padding to apply on textures") + QStringLiteral(":<ul>");
    for (const PaddingKind& kind : kPaddingKinds) {
        combo->addItem(trGeneral(kind.label), kind.kind);
        combo->setItemData(combo->count() - 1, trGeneral(kind.help), Qt::ToolTipRole);
        tooltip += QStringLiteral("<li><b>%1</b>: %2</li>")
                       .arg(QString::fromLatin1(kind.label), QString::fromLatin1(kind.help));
    }
    combo->setToolTip(tooltip + QStringLiteral("</ul>"));
}

// The slider range ends at 256 but the editor range at 8192, so wider paddings can be entered than
// dragged.
void setupDilationSlider(Slider* slider)
{
    slider->setText(trGeneral("Dilation (pixels)"));
    slider->setMin(0);
    slider->setMax(256);
    slider->setEditorMin(0);
    slider->setEditorMax(8192);
    slider->setStep(1);
    slider->setPrecision(0);
}

// Offers sizes with the document's aspect ratio, largest first, each with its base-2 logarithms as
// item data. For a 2048x1024 document (11 and 10) `d` is 1; with limits of 7 and 13, `s` would run
// from 7 to 12 and give 256x128 up to 8192x4096, since at 13 the longer side would reach 14.
void fillResolutionChoices(QComboBox* combo, const Object& material, const QSize& overrideLog2)
{
    int w0 = 0, h0 = 0;
    try {
        const PaintData::Int2 size = material.getPrimitive("resolutionLog2").int2Value();
        w0 = size[0];
        h0 = size[1];
    } catch (const DataException& error) {
        logDataError(__LINE__, error);
        return;
    }
    const int d = std::abs(w0 - h0);
    const PaintEngine::EngineConfiguration& limits = PaintEngine::engineConfiguration();
    const int min = limits.minSizeLog2, paintMax = limits.paintMaxSizeLog2, exportMax = limits.exportMaxSizeLog2;
    // A stored size counts only if its width is within the limits; the width -1 of a default
    // `QSize` falls back to the document's. Comparing widths is enough, as the fixed ratio settles
    // the height.
    const int selected = overrideLog2.width() >= min && overrideLog2.width() <= exportMax ? overrideLog2.width() : w0;
    int current = -1;
    for (int s = min; s <= exportMax && s + d <= exportMax; ++s) {
        const int w = w0 > h0 ? s + d : s;
        const int h = w0 > h0 ? s : s + d;
        QString text = QStringLiteral("%1x%2").arg(qint64(1) << w).arg(qint64(1) << h);
        if (w == w0)
            text += trGeneral(" (document size)");
        if (s > paintMax)
            text += trGeneral(" (experimental)");
        // Inserting at the top pushes the chosen entry down, so its index has to follow. Found as
        // the third of five sizes, it starts at 0 and ends at 2.
        combo->insertItem(0, text, QSize(w, h));
        if (current >= 0)
            ++current;
        if (w == selected)
            current = 0;
    }
    // When no entry matches, for example because the document is smaller than the limits allow,
    // the last and smallest size is taken; an empty list gives -1.
    combo->setCurrentIndex(current >= 0 ? current : combo->count() - 1);
}

// The widgets belong to their Qt parents. `placeholders` is borrowed, may be null and must stay
// valid as long as the map list can be rebuilt. `mapLabels` points into `mapRows`, one label per
// row in the same order, so the two lists must change together.
struct MaterialInfoWidget::Impl_
{
    Object stack;
    QToolButton* expand = nullptr;
    QCheckBox* materialCheckBox = nullptr;
    ElidedLabel* stackName = nullptr;
    ComboBox* outputSize = nullptr;
    QFrame* subWidget = nullptr;
    QVBoxLayout* mapsLayout = nullptr;
    QCheckBox* paddingOverride = nullptr;
    QFrame* paddingFrame = nullptr;
    QLabel* dilationLabel = nullptr;
    ComboBox* padding = nullptr;
    Slider* dilationSize = nullptr;
    QUrl presetUrl;
    ExportPlaceholders* placeholders = nullptr;
    QList<QWidget*> mapRows;
    QList<ElidedLabel*> mapLabels;
};

MaterialInfoWidget::MaterialInfoWidget(const Object& stack, bool selected, ExportPlaceholders* placeholders,
    const ExporterConfiguration::TextureSetSettings& settings)
    : impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    d.stack = stack;
    d.placeholders = placeholders;

    setObjectName(QStringLiteral("MaterialInfoWidget"));
    resize(660, 145);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* mainBar = new QFrame(this);
    mainBar->setObjectName(QStringLiteral("mainBar"));
    mainBar->setFrameShape(QFrame::StyledPanel);
    mainBar->setFrameShadow(QFrame::Raised);
    auto* barLayout = new QHBoxLayout(mainBar);
    barLayout->setSpacing(0);
    barLayout->setContentsMargins(0, 0, 0, 0);
    d.expand = new QToolButton(mainBar);
    d.expand->setObjectName(QStringLiteral("expand"));
    d.expand->setCheckable(true);
    auto* line = new QFrame(mainBar);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    d.materialCheckBox = new QCheckBox(mainBar);
    d.materialCheckBox->setObjectName(QStringLiteral("materialCheckBox"));
    d.stackName = new ElidedLabel(mainBar);
    d.stackName->setObjectName(QStringLiteral("stackName"));
    d.stackName->setMinimumHeight(16);
    d.outputSize = new ComboBox(mainBar);
    d.outputSize->setObjectName(QStringLiteral("outputSize"));
    d.outputSize->setMinimumWidth(170);
    barLayout->addWidget(d.expand);
    barLayout->addWidget(line);
    barLayout->addWidget(d.materialCheckBox);
    barLayout->addWidget(d.stackName, 1);
    barLayout->addSpacerItem(new QSpacerItem(20, 20));
    barLayout->addWidget(d.outputSize);
    verticalLayout->addWidget(mainBar);

    d.subWidget = new QFrame(this);
    d.subWidget->setObjectName(QStringLiteral("subWidget"));
    d.subWidget->setFrameShape(QFrame::StyledPanel);
    d.subWidget->setFrameShadow(QFrame::Raised);
    // Needed for an unselected stack: its check box does not change state below, so no signal
    // would disable the panel.
    d.subWidget->setEnabled(false);
    auto* subLayout = new QHBoxLayout(d.subWidget);
    subLayout->setContentsMargins(0, 0, 0, 0);
    d.mapsLayout = new QVBoxLayout;
    d.mapsLayout->setContentsMargins(0, 5, 10, 5);
    // Stays the last item; `updateMapList` inserts its rows before it, which keeps them at the
    // top.
    d.mapsLayout->addStretch();
    subLayout->addLayout(d.mapsLayout, 1);
    auto* subWidgetLine = new QFrame(d.subWidget);
    subWidgetLine->setObjectName(QStringLiteral("subWidgetLine"));
    subWidgetLine->setFrameShape(QFrame::VLine);
    subWidgetLine->setFrameShadow(QFrame::Sunken);
    subLayout->addWidget(subWidgetLine);
    auto* postProcessLayout = new QVBoxLayout;
    postProcessLayout->setContentsMargins(10, 5, 10, 5);
    d.paddingOverride = new QCheckBox(trRow("Override padding"), d.subWidget);
    d.paddingOverride->setObjectName(QStringLiteral("paddingOverride"));
    d.paddingOverride->setToolTip(
        trRow("Override the common padding to apply custom configuration on this texture set"));
    d.paddingFrame = new QFrame(d.subWidget);
    d.paddingFrame->setObjectName(QStringLiteral("paddingFrame"));
    auto* paddingLayout = new QGridLayout(d.paddingFrame);
    paddingLayout->setHorizontalSpacing(10);
    paddingLayout->setVerticalSpacing(6);
    paddingLayout->setContentsMargins(0, 0, 0, 0);
    paddingLayout->setColumnStretch(1, 1);
    auto* paddingLabel = new QLabel(trRow("Type"), d.paddingFrame);
    paddingLabel->setObjectName(QStringLiteral("paddingLabel"));
    d.padding = new ComboBox(d.paddingFrame);
    d.padding->setObjectName(QStringLiteral("padding"));
    d.dilationLabel = new QLabel(trRow("Padding width"), d.paddingFrame);
    d.dilationLabel->setObjectName(QStringLiteral("dilationLabel"));
    d.dilationSize = new Slider(d.paddingFrame);
    d.dilationSize->setObjectName(QStringLiteral("dilationSize"));
    d.dilationSize->setMinimumWidth(200);
    d.dilationSize->setToolTip(trRow("Width of the padding to apply (in pixel size)"));
    paddingLayout->addWidget(paddingLabel, 0, 0);
    paddingLayout->addWidget(d.padding, 0, 1);
    paddingLayout->addWidget(d.dilationLabel, 1, 0);
    paddingLayout->addWidget(d.dilationSize, 1, 1);
    postProcessLayout->addWidget(d.paddingOverride);
    postProcessLayout->addWidget(d.paddingFrame);
    postProcessLayout->addStretch();
    subLayout->addLayout(postProcessLayout);
    verticalLayout->addWidget(d.subWidget);

    connect(d.expand, &QToolButton::toggled, d.subWidget, &QWidget::setVisible);
    connect(d.materialCheckBox, &QCheckBox::toggled, d.subWidget, &QWidget::setEnabled);
    connect(d.materialCheckBox, &QCheckBox::toggled, d.outputSize, &QWidget::setEnabled);

    d.stackName->setTextElideMode(Qt::ElideMiddle);
    d.stackName->setText(MaterialStackPresenter(stack).displayName(QStringLiteral(" - ")));
    d.stackName->installEventFilter(this);
    // Placed after the connections that enable the panel, so a selected stack opens it for
    // editing, and before the one to `exportStateChanged`, so building the row reports no change.
    d.materialCheckBox->setChecked(selected);
    d.outputSize->setEnabled(selected);
    connect(d.materialCheckBox, &QCheckBox::toggled, this, &MaterialInfoWidget::exportStateChanged);

    fillResolutionChoices(d.outputSize, MaterialPresenter::findMaterial(stack), settings.resolutionLog2);
    fillPaddingChoices(d.padding);
    setupDilationSlider(d.dilationSize);
    d.paddingOverride->setChecked(settings.overridePadding);
    selectByData(d.padding, settings.padding);
    d.dilationSize->setValue(settings.dilation);
    // Connected only after the stored values are in place, so the states that depend on them are
    // set by hand just below.
    connect(d.paddingOverride, &QCheckBox::stateChanged, this, &MaterialInfoWidget::updateOverridePaddingStatus);
    connect(d.padding, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &MaterialInfoWidget::updateDilationStatus);
    d.paddingFrame->setEnabled(d.paddingOverride->isChecked());
    updateDilationStatus();

    d.expand->setChecked(false);
    // The button is unchecked from the start, so `setChecked(false)` emits nothing and the panel
    // has to be hidden explicitly.
    d.subWidget->setVisible(false);

    // A queued connection copies its arguments into an event, which needs their type registered;
    // the static does this once for all rows.
    static const int registered = qRegisterMetaType<WeakResourcePtr>("Qvx::WeakResourcePtr");
    Q_UNUSED(registered);
    // Queued, so the list is rebuilt from the event loop and not inside the emitter's call.
    // Without a registry the row does not follow preset updates.
    if (ResourcesManager_* registry = ResourcesManager_::instance())
        connect(registry, &ResourcesManager_::resourceUpdated, this, &MaterialInfoWidget::onResourceUpdated,
            Qt::QueuedConnection);
    updateMapList();
}

MaterialInfoWidget::~MaterialInfoWidget() = default;

const Object& MaterialInfoWidget::stack() const
{
    return impl_->stack;
}

// This box and the controls returned below stay owned by the row. Changing them from outside fires
// the same signals as a change by the user.
QCheckBox* MaterialInfoWidget::selectionBox() const
{
    return impl_->materialCheckBox;
}

ComboBox* MaterialInfoWidget::outputSizeBox() const
{
    return impl_->outputSize;
}

QCheckBox* MaterialInfoWidget::paddingOverrideBox() const
{
    return impl_->paddingOverride;
}

ComboBox* MaterialInfoWidget::paddingBox() const
{
    return impl_->padding;
}

Slider* MaterialInfoWidget::dilationSlider() const
{
    return impl_->dilationSize;
}

ElidedLabel* MaterialInfoWidget::nameLabel() const
{
    return impl_->stackName;
}

bool MaterialInfoWidget::isSelected() const
{
    return impl_->materialCheckBox->isChecked();
}

// Goes through the check box, so the panel, the size box and `exportStateChanged` follow, but only
// when the state really changes.
void MaterialInfoWidget::setSelected(bool selected)
{
    impl_->materialCheckBox->setChecked(selected);
}

// The form with the underscore is the key used by `saveSettings`, unlike the one with the dash
// shown in the row. Another separator would no longer match settings already stored.
QString MaterialInfoWidget::textureSetName() const
{
    return MaterialStackPresenter(impl_->stack).displayName(QStringLiteral("_"));
}

void MaterialInfoWidget::setPreset(const QUrl& presetUrl)
{
    impl_->presetUrl = presetUrl;
    updateMapList();
}

// A row with its own padding keeps it. Otherwise the common values are copied into the controls,
// so `saveSettings` stores them even with the override off.
void MaterialInfoWidget::applyCommonPadding(uint32_t kind, uint32_t width)
{
    if (impl_->paddingOverride->isChecked())
        return;
    selectByData(impl_->padding, kind);
    impl_->dilationSize->setValue(width);
}

// For an unselected stack only the enabled flag is passed on; the size and padding shown in its
// row are not.
void MaterialInfoWidget::saveSettings(ExporterConfiguration* configuration) const
{
    const Impl_& d = *impl_;
    const QString name = textureSetName();
    if (isSelected()) {
        ExporterConfiguration::TextureSetSettings settings;
        settings.resolutionLog2 = d.outputSize->currentData().toSize();
        settings.overridePadding = d.paddingOverride->isChecked();
        settings.padding = d.padding->currentData().toUInt();
        // Rounded and not cut, so a slider value of 15.9999 is stored as 16.
        settings.dilation = uint32_t(std::lround(d.dilationSize->value()));
        configuration->setTextureSetSettings(name, settings);
    }
    configuration->setTextureSetEnabled(name, isSelected());
}

// Read off the rows, so the names come in preset order with their placeholders resolved, and there
// are none before a preset is set.
QStringList MaterialInfoWidget::mapNames() const
{
    QStringList names;
    for (const ElidedLabel* label : impl_->mapLabels)
        names << label->text();
    return names;
}

// Called for updates of other resources too, hence the comparison. The resource is held weakly
// while the call is queued and may be gone when it runs.
void MaterialInfoWidget::onResourceUpdated(WeakResourcePtr resource)
{
    const auto held = resource.lock();
    if (!held)
        return;
    // The URL names the preset's version, which every save changes: the same preset is the URL without it.
    const QUrl current = held->resourceUrl().absolute();
    if (current.adjusted(QUrl::RemoveQuery) != impl_->presetUrl.adjusted(QUrl::RemoveQuery))
        return;
    // Taking over the new URL makes the rebuild read the version just saved.
    impl_->presetUrl = current;
    updateMapList();
}

void MaterialInfoWidget::updateOverridePaddingStatus()
{
    impl_->paddingFrame->setEnabled(impl_->paddingOverride->isChecked());
}

void MaterialInfoWidget::updateDilationStatus()
{
    const QVariant kind = impl_->padding->currentData();
    const bool takesWidth = kind.isValid() && paddingTakesWidth(kind.toUInt());
    impl_->dilationLabel->setEnabled(takesWidth);
    impl_->dilationSize->setEnabled(takesWidth);
}

// Makes a left click on the name act like one on the check box. Returning true consumes the
// release; other events go on to `QFrame`.
bool MaterialInfoWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == impl_->stackName && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        impl_->materialCheckBox->toggle();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Deleting a row also deletes its icon and label and takes it out of the layout. Both lists are
// cleared before the early return, so no pointer to a deleted widget is left when the preset is
// empty.
void MaterialInfoWidget::updateMapList()
{
    Impl_& d = *impl_;
    qDeleteAll(d.mapRows);
    d.mapRows.clear();
    d.mapLabels.clear();
    if (d.presetUrl.isEmpty())
        return;
    try {
        // Read with a default `ExportConfig`, so the list does not depend on the size or padding
        // chosen in the row. An error while reading the preset leaves the list empty; one while
        // resolving a name keeps the rows built so far.
        for (const PresetOutputMap& entry : presetOutputMaps(d.presetUrl, d.stack, ExportConfig())) {
            const QString name = d.placeholders
                ? d.placeholders->resolve(QString::fromStdString(entry.map.path), d.stack)
                : QString::fromStdString(entry.map.path);
            auto* row = new QWidget(d.subWidget);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setSpacing(2);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto* icon = new QLabel(row);
            icon->setObjectName(QStringLiteral("icon"));
            auto* label = new ElidedLabel(row);
            label->setTextElideMode(Qt::ElideMiddle);
            label->setMaximumHeight(16);
            label->setText(name);
            rowLayout->addWidget(icon);
            rowLayout->addWidget(label, 1);
            // The size is taken before the row is appended, so the positions are 0, 1, 2 and so
            // on, ahead of the stretch.
            d.mapsLayout->insertWidget(d.mapRows.size(), row);
            d.mapRows.append(row);
            d.mapLabels.append(label);
        }
    } catch (const DataException& error) {
        logDataError(__LINE__, error);
    }
}

} // namespace Qvx

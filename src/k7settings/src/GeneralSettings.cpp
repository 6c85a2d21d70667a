/*
 * Runs the General page of the preferences: createWidget() builds the form, load() fills it from
 * the settings group, and save() writes it back and tells whether the changes work without a
 * restart. The form's widgets hold most current values, so load(), save() and the getters that
 * read the form need widget() to have run first. Impl_ keeps what has no widget of its own, such
 * as the shader URL, the previews folder and a temporary folder that was chosen but not saved. The
 * nested IRayHardwareSelection keeps one flag per device and works on check boxes in the same
 * form.
 */
#include "k7settings/src/GeneralSettings.h"

#include "k7settings/src/Language.h"
#include "k7settings/src/SettingsConstants.h"
#include "k7settings/src/SparseTextureAcceleration.h"
#include "k7widgets/src/Style.h"
#include "ui_GeneralSettings.h"
#include "utils/src/FilePaths.h"
#include "utils/src/TempDirManager.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QStandardPaths>
#include <QToolButton>
#include <cmath>

namespace Qvx {

namespace {

// The first page made puts itself here and later ones do not replace it. Not owned; null again
// once that page is destroyed.
GeneralSettings_* g_instance = nullptr;

// These names are the stored keys inside the page's settings group. Changing one orphans the saved
// value, and load() then falls back to its default.
const char* const kKeyboardHelper = "KEYBOARD_HELPER";
const char* const kOrientationWidget = "ORIENTATION_WIDGET";
const char* const kShowOnlySelectedMat = "SHOW_ONLY_SELECTED_MAT";
const char* const kRotationSpeed = "ROTATION_SPEED";
const char* const kZoomSpeed = "ZOOM_SPEED";
const char* const kWheelSpeed = "WHEEL_SPEED";
const char* const kInverseZoom = "INVERSE_ZOOM";
const char* const kInverseWheel = "INVERSE_WHEEL";
const char* const kUvScale = "UV_SCALE";
const char* const kTopBackgroundColor = "TOP_BACKGROUND_COLOR";
const char* const kBottomBackgroundColor = "BOTTOM_BACKGROUND_COLOR";
const char* const kUiLanguage = "UI_LANGUAGE";
const char* const kCheckForUpdates = "CHECK_FOR_UPDATES";
const char* const kAnalyticsState = "ANALYTICS_STATE";
const char* const kBakingGeometryCache = "BAKING_GEOMETRY_CACHE";
const char* const kPreviewShaderUrl = "PREVIEW_SHADER_URL";
const char* const kIrayHardware = "IRAY_HARDWARE";
const char* const kPreviewsLocalCacheSize = "PREVIEWS_LOCAL_CACHE_SIZE";
const char* const kPreviewsLocalCachePath = "PREVIEWS_LOCAL_CACHE_PATH";

const QColor kDefaultBackground(36, 36, 37);
constexpr int kPreviewsCacheMaximum = 10000;
// The slash is part of the test in choosePreviewsLocalCachePath(): /data/mypreviews does not end
// with this text and becomes /data/mypreviews/previews.
const QString kPreviewsSuffix = QStringLiteral("/previews");

QString key(const char* name)
{
    return QLatin1String(name);
}

QColor storedColor(QSettings& settings, const char* name)
{
    const QVariant value = settings.value(key(name), kDefaultBackground);
    if (value.canConvert<QColor>() && value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    return value.value<QColor>();
}

// A stored speed as a float; an absent value reads as 0, so a first accept always tells the viewer.
bool sameStoredFloat(QSettings& settings, const char* name, double sliderValue)
{
    // Both sides are narrowed to float, the precision in which save() writes the speeds. A slider
    // at 0.1 then equals its stored copy, while as doubles 0.1 and 0.1f differ.
    const float stored = settings.value(key(name), 0.0f).toFloat();
    const float shown = float(sliderValue);
    // NaN on either side counts as a difference.
    return !std::isnan(stored) && !std::isnan(shown) && stored == shown;
}

// Runs `action` on every resize of the watched object and lets the event through.
class ResizeFilter : public QObject
{
public:
    // The watched object becomes the parent, so the filter is deleted with it and callers may drop
    // the pointer they get from new.
    ResizeFilter(QObject* watched, std::function<void()> action)
        : QObject(watched)
        , action_(std::move(action))
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            action_();
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

void showElidedPath(QAbstractButton* button, const QString& path)
{
    // The path gets the button's width less 50 pixels: on a button 300 wide it has 250, and a
    // longer path loses its middle, which keeps its start and its last folder readable. The result
    // depends on the current width, so this has to run again after a resize.
    button->setText(button->fontMetrics().elidedText(path, Qt::ElideMiddle, button->width() - 50));
}

// The page's private state. `widget` and `shaderSelect` point into the Qt widget tree, and
// `acceleration` stays with whoever set it, since nothing here deletes it.
struct GeneralSettings_::Impl_
{
    // `hardware` may only store the reference here: the page's impl_ is not assigned until this
    // object is complete.
    explicit Impl_(GeneralSettings_& page)
        : hardware(page)
    {
    }

    // Code that can run before the form exists tests this first, because the pointers in `ui` are
    // not usable until setupUi() has filled them.
    bool built() const { return widget != nullptr; }

    Ui::GeneralSettings ui;
    QWidget* widget = nullptr;
    // The current choice, saved or not; an empty URL stands for the default shader.
    QString previewShaderUrl;
    IRayHardwareSelection hardware;
    QString previewsCachePath;
    QFileSystemWatcher watcher;
    // The temporary folder chosen on the page but not yet saved; null when nothing is pending.
    // save() passes it to the manager or drops it, and load() drops it.
    std::unique_ptr<TempRoot> pendingRoot;
    std::function<QWidget*(QWidget*)> shaderSelectFactory;
    std::function<QString(AbstractResource*)> shaderUrl;
    QWidget* shaderSelect = nullptr;
    ISparseTextureAcceleration* acceleration = nullptr;
};

GeneralSettings_::GeneralSettings_()
    : impl_(std::make_unique<Impl_>(*this))
{
    if (!g_instance)
        g_instance = this;
    // A change in the custom translations folder refreshes the language box while the program
    // runs. Before the form exists, reloadLanguageList() returns at once.
    impl_->watcher.addPath(customTranslationsFolder());
    connect(&impl_->watcher, &QFileSystemWatcher::directoryChanged, this, &GeneralSettings_::reloadLanguageList);
}

GeneralSettings_::~GeneralSettings_()
{
    if (g_instance == this)
        g_instance = nullptr;
}

GeneralSettings_* GeneralSettings_::instance()
{
    return g_instance;
}

QString GeneralSettings_::storedLanguage(QSettings& settings)
{
    // The key is relative, so `settings` must already be inside the page's group, as it is in
    // load().
    return settings.value(key(kUiLanguage), QString()).toString();
}

void GeneralSettings_::setShaderSelectFactory(std::function<QWidget*(QWidget*)> factory)
{
    // Only createWidget() calls the factory, so it has to be set before the first widget() call;
    // setting it later has no effect on the form.
    impl_->shaderSelectFactory = std::move(factory);
}

void GeneralSettings_::setSparseTextureAcceleration(ISparseTextureAcceleration* acceleration)
{
    // May come before or after the form is built. In the first case createWidget() picks the
    // object up in its last step, in the second the check box is updated here.
    impl_->acceleration = acceleration;
    if (impl_->built())
        updateHardwareAccelerationOption(impl_->ui.svtHardwareAccelerated);
}

QString GeneralSettings_::title() const
{
    return tr("General");
}

QString GeneralSettings_::name() const
{
    return QStringLiteral("General");
}

QIcon GeneralSettings_::icon() const
{
    return QIcon(QStringLiteral("style:k7settings/icons/general.svg"));
}

QIcon GeneralSettings_::warningIcon() const
{
    return QIcon(QStringLiteral("style:k7settings/icons/general_warning.svg"));
}

bool GeneralSettings_::isValid() const
{
    // Only a pending temporary folder can make the page invalid; without one there is nothing to
    // object to.
    return !impl_->pendingRoot || impl_->pendingRoot->isValid();
}

// Called once, through widget(). The form starts with no parent, so the page deletes it unless a
// dialog has adopted it.
QWidget* GeneralSettings_::createWidget()
{
    Impl_& d = *impl_;
    Ui::GeneralSettings& ui = d.ui;
    d.widget = new QWidget;
    ui.setupUi(d.widget);
    d.widget->setObjectName(QStringLiteral("generalSettings"));

    const int spacing = Style::layoutSpacing();
    ui.verticalLayout_5->setSpacing(spacing);
    ui.verticalLayout_svt->setSpacing(spacing);
    ui.formLayout->setVerticalSpacing(spacing);
    for (QGridLayout* grid : { ui.gridLayout, ui.gridLayout_2, ui.gridLayout_3 })
        grid->setVerticalSpacing(spacing);

    // Has to follow setupUi() and the assignment of d.widget, as it does nothing while built() is
    // false.
    reloadLanguageList();
    ui.topBackgroundColor->setColorDialogTitle(tr("Top color"));
    ui.bottomBackgroundColor->setColorDialogTitle(tr("Bottom color"));

    if (d.shaderSelectFactory) {
        d.shaderSelect = d.shaderSelectFactory(ui.previewOptions);
        if (d.shaderSelect) {
            d.shaderSelect->setObjectName(QStringLiteral("shaderSelect"));
            ui.shaderSelectLayout->addWidget(d.shaderSelect);
            // By signature: the zone's class is not known here.
            connect(d.shaderSelect, SIGNAL(resourceSelected(Qvx::AbstractResource*)), this,
                SLOT(onResourceShaderSelected(Qvx::AbstractResource*)));
            // String-based connections are checked at run time only: renaming one of these slots
            // still compiles, but Qt then just prints a warning and the zone loses its effect.
            connect(d.shaderSelect, SIGNAL(clearRequested()), this, SLOT(onClearShaderRequested()));
        }
    }

    for (QToolButton* button : { ui.previews_local_cache_path, ui.temp_dir_path })
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(
        ui.previews_local_cache_path, &QToolButton::released, this, &GeneralSettings_::choosePreviewsLocalCachePath);
    // An empty path selects the default folder, see setPreviewsLocalCachePath(). Like the reset of
    // the temporary folder below, this only changes the page; the store follows in save().
    connect(ui.reset_previews_local_cache_path, &QToolButton::released, this,
        [this] { setPreviewsLocalCachePath(QString()); });
    connect(ui.temp_dir_path, &QToolButton::released, this, &GeneralSettings_::chooseTemporaryFolder);
    connect(ui.reset_temp_dir_path, &QToolButton::released, this,
        [this] { setPendingTemporaryRoot(std::make_unique<TempRoot>()); });
    updateTemporaryFolderDisplay();

    // These signals go out while the user edits the colors, before anything is saved.
    connect(ui.topBackgroundColor, &ColorButton::valueChanged, this, &GeneralSettings_::backgroundColorChanged);
    connect(ui.bottomBackgroundColor, &ColorButton::valueChanged, this, &GeneralSettings_::backgroundColorChanged);

    // The shortened text fits one width only, and the button gets its real width from the layout
    // after this method has returned, so the text is made again on each resize.
    new ResizeFilter(ui.previews_local_cache_path, [this] {
        impl_->ui.previews_local_cache_path->setToolTip(impl_->previewsCachePath);
        showElidedPath(impl_->ui.previews_local_cache_path, impl_->previewsCachePath);
    });
    new ResizeFilter(ui.temp_dir_path, [this] { updateTemporaryFolderDisplay(); });

    updateHardwareAccelerationOption(ui.svtHardwareAccelerated);
    return d.widget;
}

void GeneralSettings_::reloadLanguageList()
{
    if (!impl_->built())
        return;
    QComboBox* box = impl_->ui.language;
    // Clearing the box loses the selection, so the language code is remembered and looked up again
    // in the new list. If that language is gone, or the box was still empty, the entry with an
    // empty code is selected instead.
    const QVariant remembered = box->currentData();
    box->clear();
    for (const QString& code : availableLanguages())
        box->addItem(languageLabel(code), code);
    int index = -1;
    if (remembered.isValid())
        index = box->findData(remembered, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = box->findData(QString(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(index);
}

// Puts stored values or defaults into the form and thereby discards unsaved edits, including a
// pending temporary folder. The form must be built.
void GeneralSettings_::load(QSettings& settings)
{
    Ui::GeneralSettings& ui = impl_->ui;
    ui.showKeyboardHelper->setChecked(settings.value(key(kKeyboardHelper), true).toBool());
    ui.showOrientationWidget->setChecked(settings.value(key(kOrientationWidget), true).toBool());
    ui.showOnlySelectedMat->setChecked(settings.value(key(kShowOnlySelectedMat), false).toBool());

    ui.rotationSpeed->setValue(settings.value(key(kRotationSpeed), 2.0).toDouble());
    ui.zoomSpeed->setValue(settings.value(key(kZoomSpeed), 1.0).toDouble());
    ui.wheelSpeed->setValue(settings.value(key(kWheelSpeed), 1.0).toDouble());
    ui.inverseZoom->setChecked(settings.value(key(kInverseZoom), false).toBool());
    ui.inverseWheelZoom->setChecked(settings.value(key(kInverseWheel), false).toBool());
    ui.uvScale->setValue(settings.value(key(kUvScale), 1.0).toDouble());

    ui.topBackgroundColor->setColor(storedColor(settings, kTopBackgroundColor));
    ui.bottomBackgroundColor->setColor(storedColor(settings, kBottomBackgroundColor));

    const QString label = languageLabel(storedLanguage(settings));
    // Matches by the visible label rather than by the code. A stored language that is no longer
    // listed leaves the current selection as it is.
    const int index = ui.language->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        ui.language->setCurrentIndex(index);

    ui.checkForUpdates->setChecked(settings.value(key(kCheckForUpdates), true).toBool());
    ui.analytics->setChecked(settings.value(key(kAnalyticsState), true).toBool());
    ui.bakingGeometryCache->setChecked(settings.value(key(kBakingGeometryCache), true).toBool());

    impl_->previewShaderUrl = settings.value(key(kPreviewShaderUrl), QString()).toString();
    showPreviewShader(impl_->previewShaderUrl);

    impl_->hardware.load(settings);
    // Sets the box from the acceleration object, not from `settings`, because that object keeps
    // this option itself.
    updateHardwareAccelerationOption(ui.svtHardwareAccelerated);

    ui.previews_local_cache_size->setValue(settings.value(key(kPreviewsLocalCacheSize), 500).toInt());
    setPreviewsLocalCachePath(settings.value(key(kPreviewsLocalCachePath), QString()).toString());

    setPendingTemporaryRoot(nullptr);
}

// The order matters: comparisons with stored values come before the writes that would make both
// sides equal, and each change signal follows the writes it reports, so a listener already reads
// the new values from the store.
bool GeneralSettings_::save(QSettings& settings)
{
    Impl_& d = *impl_;
    Ui::GeneralSettings& ui = d.ui;
    const QString language = selectedLanguage();

    bool noRestart = settings.value(key(kUiLanguage), language).toString() == language
        && settings.value(key(kPreviewShaderUrl), d.previewShaderUrl).toString() == d.previewShaderUrl;
    if (noRestart) {
        // The box is compared with what is in effect now, not with the stored setting. Without an
        // acceleration object that is "off", which agrees with the unticked box shown in that
        // case.
        const bool effective = d.acceleration && d.acceleration->isHardwareAccelerationEnabled();
        noRestart = ui.svtHardwareAccelerated->isChecked() == effective;
    }
    // Asked here because handing the pending root over further down leaves nothing to compare.
    noRestart = noRestart && !isTemporaryFolderChanged();

    settings.setValue(key(kKeyboardHelper), ui.showKeyboardHelper->isChecked());
    settings.setValue(key(kOrientationWidget), ui.showOrientationWidget->isChecked());
    settings.setValue(key(kShowOnlySelectedMat), ui.showOnlySelectedMat->isChecked());

    // Must be worked out before the writes below. The UV scale is not part of it, so changing that
    // alone does not send cameraSettingsChanged().
    const bool cameraChanged = !sameStoredFloat(settings, kRotationSpeed, ui.rotationSpeed->value())
        || !sameStoredFloat(settings, kZoomSpeed, ui.zoomSpeed->value())
        || !sameStoredFloat(settings, kWheelSpeed, ui.wheelSpeed->value())
        || settings.value(key(kInverseZoom), false).toBool() != ui.inverseZoom->isChecked()
        || settings.value(key(kInverseWheel), false).toBool() != ui.inverseWheelZoom->isChecked();

    // Rounded to float first; a double holds every float exactly, so the next save() finds an
    // untouched slider equal to the stored value.
    settings.setValue(key(kRotationSpeed), double(float(ui.rotationSpeed->value())));
    settings.setValue(key(kZoomSpeed), double(float(ui.zoomSpeed->value())));
    settings.setValue(key(kWheelSpeed), double(float(ui.wheelSpeed->value())));
    settings.setValue(key(kInverseZoom), ui.inverseZoom->isChecked());
    settings.setValue(key(kInverseWheel), ui.inverseWheelZoom->isChecked());
    settings.setValue(key(kUvScale), double(float(ui.uvScale->value())));

    settings.setValue(key(kUiLanguage), language);
    settings.setValue(key(kTopBackgroundColor), topBackgroundColor());
    settings.setValue(key(kBottomBackgroundColor), bottomBackgroundColor());

    settings.setValue(key(kCheckForUpdates), ui.checkForUpdates->isChecked());
    settings.setValue(key(kAnalyticsState), ui.analytics->isChecked());
    settings.setValue(key(kBakingGeometryCache), ui.bakingGeometryCache->isChecked());
    settings.setValue(key(kPreviewShaderUrl), d.previewShaderUrl);

    d.hardware.save(settings);
    if (d.acceleration)
        d.acceleration->setHardwareAccelerationSetting(ui.svtHardwareAccelerated->isChecked());

    if (cameraChanged)
        emit cameraSettingsChanged();

    const int size = previewsLocalCacheSize();
    bool sizeRead = false;
    const uint storedSize = settings.value(key(kPreviewsLocalCacheSize)).toUInt(&sizeRead);
    const QVariant storedPath = settings.value(key(kPreviewsLocalCachePath));
    // A missing or unreadable entry counts as a change. With nothing stored and the box at its
    // default of 500, the first save() still writes both values and sends the signal.
    if (!sizeRead || storedSize != uint(size) || !storedPath.isValid()
        || storedPath.toString() != d.previewsCachePath) {
        settings.setValue(key(kPreviewsLocalCacheSize), uint(size));
        settings.setValue(key(kPreviewsLocalCachePath), d.previewsCachePath);
        emit previewsLocalCacheSettingsChanged();
    }

    // Only a valid folder that differs from the one in use is handed over. The manager takes
    // ownership, and whatever is still pending afterwards is dropped below.
    if (isTemporaryFolderChanged()) {
        if (TempDirManager_* manager = TempDirManager_::instance())
            manager->setRoot(std::move(d.pendingRoot));
    }
    d.pendingRoot.reset();
    return noRestart;
}

float GeneralSettings_::rotationSpeed() const
{
    return float(impl_->ui.rotationSpeed->value());
}

float GeneralSettings_::zoomSpeed() const
{
    const float speed = float(impl_->ui.zoomSpeed->value());
    // The sign carries the direction, and the unticked box gives the negative one: 1.5 returns
    // -1.5 unticked and 1.5 ticked. wheelSpeed() works the other way round.
    return impl_->ui.inverseZoom->isChecked() ? speed : -speed;
}

float GeneralSettings_::wheelSpeed() const
{
    const float speed = float(impl_->ui.wheelSpeed->value());
    return impl_->ui.inverseWheelZoom->isChecked() ? -speed : speed;
}

std::array<double, 3> GeneralSettings_::cameraSensitivities() const
{
    // The order is rotation, zoom, wheel, with the signs already applied.
    return { rotationSpeed(), zoomSpeed(), wheelSpeed() };
}

bool GeneralSettings_::showKeyboardHelper() const
{
    return impl_->ui.showKeyboardHelper->isChecked();
}

bool GeneralSettings_::showOrientationWidget() const
{
    return impl_->ui.showOrientationWidget->isChecked();
}

bool GeneralSettings_::showOnlySelectedMaterial() const
{
    return impl_->ui.showOnlySelectedMat->isChecked();
}

float GeneralSettings_::uvScale() const
{
    return float(impl_->ui.uvScale->value());
}

QColor GeneralSettings_::topBackgroundColor() const
{
    // A color picked in another model, such as HSV, is converted, so the store and the callers get
    // it in RGB.
    return impl_->ui.topBackgroundColor->color().toRgb();
}

QColor GeneralSettings_::bottomBackgroundColor() const
{
    return impl_->ui.bottomBackgroundColor->color().toRgb();
}

bool GeneralSettings_::bakingGeometryCache() const
{
    return impl_->ui.bakingGeometryCache->isChecked();
}

bool GeneralSettings_::checkForUpdates() const
{
    return impl_->ui.checkForUpdates->isChecked();
}

bool GeneralSettings_::analyticsEnabled() const
{
    return impl_->ui.analytics->isChecked();
}

QString GeneralSettings_::previewShaderUrl() const
{
    return impl_->previewShaderUrl;
}

QString GeneralSettings_::selectedLanguage() const
{
    // Returns the code kept as item data, not the label on show; with no entry selected the result
    // is an empty string.
    return impl_->ui.language->currentData().toString();
}

void GeneralSettings_::setPreviewShaderUrl(const QString& url)
{
    impl_->previewShaderUrl = url;
    showPreviewShader(url);
}

void GeneralSettings_::setShaderUrlResolver(std::function<QString(AbstractResource*)> resolver)
{
    impl_->shaderUrl = std::move(resolver);
}

void GeneralSettings_::onResourceShaderSelected(AbstractResource* resource)
{
    const QString url = resource && impl_->shaderUrl ? impl_->shaderUrl(resource) : QString();
    // Null means that no URL was found, because the resource or the resolver is missing or the
    // resolver gave none, and the current shader stays. Clearing goes through
    // onClearShaderRequested(), which does not pass this test.
    if (!url.isNull())
        setPreviewShaderUrl(url);
}

void GeneralSettings_::onClearShaderRequested()
{
    setPreviewShaderUrl(QString());
}

void GeneralSettings_::showPreviewShader(const QString& url)
{
    QWidget* zone = impl_->shaderSelect;
    if (!zone)
        return;
    // baseName() drops the folders and everything from the first dot on: shaders/gloss.v2.glsl
    // shows as "gloss".
    const QString text = url.isEmpty() ? tr("(default)") : QFileInfo(url).baseName();
    // The zone is a widget of a module above this one: reach its text, title and clear button by property.
    zone->setProperty("text", text);
    zone->setProperty("title", tr("Select a preview shader"));
    zone->setProperty("clearButtonVisible", !url.isEmpty());
}

void GeneralSettings_::setPendingTemporaryRoot(std::unique_ptr<TempRoot> root)
{
    // Null withdraws the choice. The display and the validity both depend on the pending root, so
    // both are refreshed with each change, and listeners can ask isValid() again.
    impl_->pendingRoot = std::move(root);
    updateTemporaryFolderDisplay();
    emit validStateChanged();
}

// Shows the folder by priority: the pending choice, then the configured location, then the folder
// in use. The error label explains a pending folder that is not valid, or a configured one that is
// not the one in use.
void GeneralSettings_::updateTemporaryFolderDisplay()
{
    if (!impl_->built())
        return;
    Ui::GeneralSettings& ui = impl_->ui;
    // While the environment variable decides the location, a choice here would have no effect, so
    // both buttons are disabled and the tooltip names the variable.
    const bool overridden = isTempLocationOverridden();
    ui.temp_dir_path->setEnabled(!overridden);
    ui.reset_temp_dir_path->setEnabled(!overridden);

    QString error;
    QString folder;
    if (impl_->pendingRoot) {
        folder = impl_->pendingRoot->base.absolutePath();
        if (!impl_->pendingRoot->isValid())
            error = tr("The selected path isn't valid. Please select another one.");
    } else {
        const QString configured = configuredTempLocation();
        const TempDirManager_* manager = TempDirManager_::instance();
        const TempRoot* current = manager ? manager->currentRoot() : nullptr;
        const QString currentFolder = current ? current->base.absolutePath() : QString();
        if (!configured.isEmpty()) {
            folder = configured;
            // Compared as QDir, not as text, so that /tmp/work and /tmp/work/ count as the same
            // folder.
            if (QDir(configured) != QDir(currentFolder))
                error = tr("The current path isn't valid. Please select another one. (fallback on '%1')")
                            .arg(currentFolder);
        } else {
            folder = currentFolder;
        }
    }
    showElidedPath(ui.temp_dir_path, folder);
    // The tooltip carries the full path, which the button may show shortened;
    // chooseTemporaryFolder() reads its start folder back from here, so the format of the two must
    // stay in step.
    ui.temp_dir_path->setToolTip(
        overridden ? tr("%1 (overriden by the %2 environment variable)").arg(folder, tempLocationVariable()) : folder);
    ui.error_label->setText(error);
    ui.error_label->setVisible(!error.isEmpty());
}

void GeneralSettings_::chooseTemporaryFolder()
{
    QToolButton* button = impl_->ui.temp_dir_path;
    const QString chosen = QFileDialog::getExistingDirectory(button, tr("Temporary directory"),
        button->toolTip().section(QStringLiteral(" ("), 0, 0),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled dialog returns a null string, and an earlier pending choice then stays.
    if (chosen.isNull())
        return;
    setPendingTemporaryRoot(std::make_unique<TempRoot>(QDir(chosen)));
}

bool GeneralSettings_::isTemporaryFolderChanged() const
{
    if (!impl_->pendingRoot || !impl_->pendingRoot->isValid())
        return false;
    const TempDirManager_* manager = TempDirManager_::instance();
    const TempRoot* current = manager ? manager->currentRoot() : nullptr;
    // With no folder in use, a valid pending one counts as a change.
    return !current || QDir(current->base.absolutePath()) != QDir(impl_->pendingRoot->base.absolutePath());
}

QString GeneralSettings_::defaultPreviewsLocalCachePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + kPreviewsSuffix;
}

void GeneralSettings_::setPreviewsLocalCachePath(const QString& folder)
{
    // Empty stands for the default folder, so the member holds a full path from here on, and
    // save() stores that path rather than an empty entry.
    impl_->previewsCachePath = folder.isEmpty() ? defaultPreviewsLocalCachePath() : folder;
    if (!impl_->built())
        return;
    impl_->ui.previews_local_cache_path->setToolTip(impl_->previewsCachePath);
    showElidedPath(impl_->ui.previews_local_cache_path, impl_->previewsCachePath);
}

void GeneralSettings_::choosePreviewsLocalCachePath()
{
    QString chosen
        = QFileDialog::getExistingDirectory(impl_->ui.previews_local_cache_path, tr("Previews cache directory"),
            impl_->previewsCachePath, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isNull())
        return;
    // The cache gets a folder of its own below the chosen one: /data/cache becomes
    // /data/cache/previews. Choosing that folder again adds nothing.
    if (!chosen.endsWith(kPreviewsSuffix, Qt::CaseSensitive))
        chosen += kPreviewsSuffix;
    // The folder is created right away, before any save(), because a missing one cannot be tested
    // for writing. On failure the previous path stays and the error is logged.
    if (QDir(chosen).mkpath(QStringLiteral(".")) && isWritablePath(chosen))
        setPreviewsLocalCachePath(chosen);
    else
        logError(kGeneralSettingsLog, tr("Selected previews cache directory is not writable (%1)").arg(chosen));
}

QString GeneralSettings_::previewsLocalCachePath() const
{
    return impl_->previewsCachePath;
}

int GeneralSettings_::previewsLocalCacheSize() const
{
    // Kept between 0 and 10000 whatever limits the form sets; 12000 would give 10000. Before the
    // form is built the answer is 500, the same default as in load().
    return impl_->built() ? std::clamp(impl_->ui.previews_local_cache_size->value(), 0, kPreviewsCacheMaximum) : 500;
}

void GeneralSettings_::disablePreviewsLocalCacheOptions()
{
    // Needs the form: there is no built() test here.
    Ui::GeneralSettings& ui = impl_->ui;
    for (QWidget* widget : std::initializer_list<QWidget*> { ui.local_cache_path_label, ui.local_cache_size_label,
             ui.reset_previews_local_cache_path, ui.previews_local_cache_path, ui.previews_local_cache_size })
        widget->setEnabled(false);
}

void GeneralSettings_::setIRayHardware(const QMap<qint64, QString>& devices)
{
    impl_->hardware.populate(devices);
}

QMap<quint64, bool> GeneralSettings_::irayHardwareStates() const
{
    // Also contains devices known from the store that have no check box at present.
    return impl_->hardware.states;
}

void GeneralSettings_::onIRayHardwareStateChanged(int)
{
    // sender() is set only while a signal of a check box is being delivered, so a plain call of
    // this slot does nothing.
    if (auto* box = qobject_cast<QCheckBox*>(sender()))
        impl_->hardware.onStateChanged(box);
}

// Decides text, enabled state and tick of the box in a fixed priority: no acceleration object, not
// supported, overridden by the environment, driver problem, free choice. An override thus wins
// over a driver problem but not over missing support.
void GeneralSettings_::updateHardwareAccelerationOption(QCheckBox* box)
{
    using Verdict = HardwareAccelerationStatus::Verdict;
    ISparseTextureAcceleration* acceleration = impl_->acceleration;
    if (!acceleration) {
        box->setToolTip(tr("Initialization failed."));
        box->setEnabled(false);
        box->setChecked(false);
        return;
    }
    const HardwareAccelerationStatus status = acceleration->queryHardwareAcceleration();
    if (status.verdict == Verdict::Unsupported) {
        static const char* const reasons[] = {
            QT_TR_NOOP("This option cannot be enabled because the current OS doesn't expose it."),
            QT_TR_NOOP("This option cannot be enabled because the current GPU vendor doesn't support it."),
            QT_TR_NOOP("This option cannot be enabled because the current GPU device doesn't support it."),
        };
        // The reason indexes the table above, so its order is bound to the codes of the status. A
        // code outside 0 to 2 leaves the tooltip empty instead of reading past the end.
        box->setToolTip(status.reason >= 0 && status.reason < 3 ? tr(reasons[status.reason]) : QString());
        box->setEnabled(false);
        box->setChecked(false);
    } else if (status.override) {
        box->setToolTip(tr("This setting cannot be changed because the environment variable %1 is currently "
                           "overriding it.")
                            .arg(acceleration->hardwareAccelerationVariable()));
        box->setEnabled(false);
        // Shows the value the variable forces, so the locked box tells the actual state.
        box->setChecked(*status.override);
    } else if (status.verdict == Verdict::DriverProblem) {
        static const char* const reasons[] = {
            QT_TR_NOOP("This option cannot be enabled because your graphical drivers doesn't fully support this "
                       "feature. Please update them."),
            QT_TR_NOOP("This option cannot be enabled because the graphical drivers for your hardware has known "
                       "issues."),
        };
        box->setToolTip(status.reason >= 0 && status.reason < 2 ? tr(reasons[status.reason]) : QString());
        box->setEnabled(false);
        box->setChecked(false);
    } else {
        box->setToolTip(QString());
        box->setEnabled(true);
        // Ticked by default when the user has not stored a choice.
        box->setChecked(status.stored.value_or(true));
    }
}

// The devices of the path tracer.

GeneralSettings_::IRayHardwareSelection::IRayHardwareSelection(GeneralSettings_& page)
    : page_(page)
{
}

QList<QCheckBox*> GeneralSettings_::IRayHardwareSelection::boxes() const
{
    if (!page_.impl_->built())
        return {};
    // The search covers nested children too. Any check box placed inside irayOptions is treated as
    // a device, counted by updateLock() and deleted by populate().
    return page_.impl_->ui.irayOptions->findChildren<QCheckBox*>();
}

void GeneralSettings_::IRayHardwareSelection::populate(const QMap<qint64, QString>& devices)
{
    if (!page_.impl_->built())
        return;
    Ui::GeneralSettings& ui = page_.impl_->ui;
    // A second list replaces the boxes of the first; the flags stay.
    qDeleteAll(boxes());
    if (!devices.isEmpty())
        ui.iray_unavailable_error->hide();
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const quint64 id = quint64(it.key());
        auto* box = new QCheckBox(it.value(), ui.irayOptions);
        box->setObjectName(QStringLiteral("iray_hardware_%1").arg(id));
        box->setProperty("hardwareID", QVariant::fromValue<qint64>(it.key()));
        // A device without a flag starts enabled, while one seen before keeps its flag. The tick
        // is set before the connection below, so building the list does not run the slot.
        box->setChecked(states.value(id, true));
        states[id] = box->isChecked();
        connect(box, &QCheckBox::stateChanged, &page_, &GeneralSettings_::onIRayHardwareStateChanged);
        ui.verticalLayout_iray->addWidget(box);
    }
    updateLock();
}

void GeneralSettings_::IRayHardwareSelection::onStateChanged(QCheckBox* box)
{
    // The flag is stored before the lock is worked out again. The id comes from the property that
    // populate() attached to the box.
    states[box->property("hardwareID").toULongLong()] = box->isChecked();
    updateLock();
}

// Keeps at least one device on: with two ticked, clearing one leaves the other as the last, and it
// is disabled so that it cannot be cleared. Ticking a second one enables all boxes again.
void GeneralSettings_::IRayHardwareSelection::updateLock()
{
    const QList<QCheckBox*> all = boxes();
    QList<QCheckBox*> checked;
    for (QCheckBox* box : all)
        if (box->isChecked())
            checked.append(box);
    if (checked.size() == 1) {
        checked.front()->setEnabled(false);
        return;
    }
    for (QCheckBox* box : all)
        box->setEnabled(true);
}

void GeneralSettings_::IRayHardwareSelection::load(QSettings& settings)
{
    const QVariantMap stored = settings.value(key(kIrayHardware), QVariantMap()).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        bool parsed = false;
        const quint64 id = it.key().toULongLong(&parsed, 10);
        // Stored entries overwrite or add flags but remove none, so a device missing from the
        // store keeps its present one. Keys that are not decimal numbers are skipped.
        if (parsed)
            states[id] = it.value().toBool();
    }
    for (QCheckBox* box : boxes()) {
        const quint64 id = box->property("hardwareID").toULongLong();
        const bool enabled = states.value(id, false);
        states[id] = enabled;
        // Without the blocker each box would run the slot, and the lock would be worked out from a
        // half-loaded set. It is done once after the loop instead.
        const QSignalBlocker blocker(box);
        box->setChecked(enabled);
    }
    updateLock();
    emit page_.irayHardwareChanged();
}

void GeneralSettings_::IRayHardwareSelection::save(QSettings& settings)
{
    QVariantMap stored;
    // Writes the flags of absent devices as well, so a card that is unplugged for a while keeps
    // its setting.
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        stored.insert(QString::number(it.key(), 10), it.value());
    settings.setValue(key(kIrayHardware), stored);
    // Sent on each save, whether or not a flag changed, so listeners must cope with the same
    // states again.
    emit page_.irayHardwareChanged();
}

} // namespace Qvx

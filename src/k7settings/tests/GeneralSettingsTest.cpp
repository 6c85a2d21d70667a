/*
 * Tests the General settings page inside a real settings dialog, and the language functions with
 * translation files built on the spot. GeneralSettingsTest finds the page's widgets by object
 * name, edits them, presses OK or Cancel, and compares getters, signal counts and the stored text.
 * A modal box or folder dialog blocks the click that opens it, so its answer is armed on a timer
 * before that click. The sparse-texture service reads the fixture's device through a lambda, so a
 * test changes the device first and then makes the page look again. LanguageTest works on
 * translation folders and a translator list that outlive a single test, and clears up after
 * itself.
 */
#include "k7settings/src/GeneralSettings.h"

#include "SettingsTestSupport.h"
#include "k7settings/src/Language.h"
#include "k7settings/src/PackageText.h"
#include "k7settings/src/SVTHardwareAccelerationService.h"
#include "k7settings/src/SettingsManager.h"
#include "k7settings/src/ShortcutSettings.h"
#include "k7settings/src/SparseTextureAcceleration.h"
#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/Slider.h"
#include "log/tests/RecordingDelegate.h"
#include "utils/src/TempDirManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace Qvx::test {
namespace {

// Devices the sparse pool's judgement is asked about.
SVT::SVTDeviceInfo mesaDevice()
{
    // A vendor the mode is not offered for: in the table of the sparse-texture test this device
    // stays off even with a stored true and "1" in the environment.
    return { 0, QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)"), false, {} };
}
// An empty `driver` means that no driver version is known. The table of the sparse-texture test
// checks that "1" in the environment still turns the mode on for such a device.
SVT::SVTDeviceInfo nvidiaDevice(const char* renderer, bool extension, std::optional<QString> driver)
{
    return { 1, QString::fromLatin1(renderer), extension, std::move(driver) };
}
// With nothing stored and no environment variable, the mode is on for this device, so a click on
// the box then turns it off.
SVT::SVTDeviceInfo supportedDevice()
{
    return nvidiaDevice("NVIDIA GeForce RTX 3070/PCIe/SSE2", true, QStringLiteral("535.104.05"));
}

// Answers the next folder dialog with `folder` (cancels it when null) and tells its caption.
void answerNextFolderDialog(const QString& folder, QString* caption = nullptr)
{
    // The dialog does not exist yet when the caller arms this, so a timer has to look for it. Its
    // parent is qApp because it must outlive this function; the dialog's own event loop then runs
    // it.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    // Everything is captured by copy, so `folder` may be a temporary, but the string behind
    // `caption` has to live until the dialog has been answered.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // No modal widget yet, or one of another type such as a message box: the timer keeps
        // running and looks again 20 ms later.
        if (!dialog)
            return;
        // Stopped before the dialog is answered, so that a further tick cannot answer it twice.
        // The deletion is deferred because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        if (caption)
            *caption = dialog->windowTitle();
        // The test is for null and not for empty: QString() cancels, while a string that is empty
        // but not null would go on and accept.
        if (folder.isNull()) {
            dialog->reject();
            return;
        }
        // In folder mode, with no name typed, the dialog answers the folder it shows.
        dialog->setDirectory(folder);
        // QFileDialog declares done() protected while QDialog has it public, hence the cast. The
        // call still reaches QFileDialog's override, but passes by accept() and its checks of the
        // typed name.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    timer->start();
}

// QSettings keeps the keys of its group "General" in the file's section "%General" ("[General]" holds the
// keys outside any group).
const QString kSection = QStringLiteral("%General");

// Owns the page, a second page and the dialog that shows both. The dialog and the page get plain
// pointers to the other members, so the order in which these are made and destroyed matters.
class GeneralSettingsTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // answerNextFolderDialog can answer a folder dialog just when it is a Qt widget; a native
        // one would never show up as the active modal widget and the click would hang.
        qputenv("QT_FILE_DIALOG_NON_NATIVE", "1");
        page_ = std::make_unique<GeneralSettings_>();
        // The page is given a pointer to a member of the fixture, which is declared before page_
        // and so outlives it.
        page_->setSparseTextureAcceleration(&acceleration_);
        shortcuts_ = std::make_unique<ShortcutSettings_>();
        dialog_ = std::make_unique<SettingsManager_>();
        // The order of these two calls is the order of the list in the dialog: General is item 0,
        // the shortcuts are item 1.
        dialog_->addSettings(page_.get());
        dialog_->addSettings(shortcuts_.get());
    }
    void TearDown() override
    {
        // The dialog goes first because it was given plain pointers to the two pages.
        dialog_.reset();
        shortcuts_.reset();
        page_.reset();
        SettingsFixture::TearDown();
    }
    // Searches the whole widget tree below the page. A miss is recorded as a failure with the
    // name, but null is still returned, so a caller that dereferences the result crashes.
    template <typename T> T* child(const char* name) const
    {
        T* found = page_->widget()->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void clickOk() { dialog_->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }
    void clickCancel()
    {
        dialog_->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    }
    // Accepts the dialog and tells whether it asked for a restart (answered No).
    bool acceptAsksRestart()
    {
        // Stays empty when no box appears, which is how the comparison at the end tells that no
        // restart was asked for. A box with another title gives false as well.
        QString title;
        // Armed before the click, because a modal box keeps clickOk() from returning until it has
        // been answered.
        answerNextBox(QMessageBox::No, QString(), nullptr, &title);
        dialog_->show();
        clickOk();
        // A box not asked for leaves its answering timer behind: let it find no box, then drop it.
        for (QTimer* timer : qApp->findChildren<QTimer*>())
            timer->deleteLater();
        return title == QLatin1String("Restart");
    }

    // Read each time the service calls its lambda. Assigning a new device does not move the check
    // box by itself; the page has to be told to query the service again.
    SVT::SVTDeviceInfo device_ = mesaDevice();
    SVTHardwareAccelerationService acceleration_ { [this] { return device_; } };
    std::unique_ptr<GeneralSettings_> page_;
    std::unique_ptr<ShortcutSettings_> shortcuts_;
    std::unique_ptr<SettingsManager_> dialog_;
};

TEST_F(GeneralSettingsTest, TheFirstPageOfTheDialogShowsTheDefaults)
{
    auto* list = dialog_->findChild<QListWidget*>("listWidget");
    // A fatal check, since the lines below dereference items 0 and 1, which are null in a shorter
    // list.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "General");
    EXPECT_EQ(list->item(1)->text(), shortcuts_->title());
    EXPECT_EQ(GeneralSettings_::instance(), page_.get());
    EXPECT_EQ(page_->name(), "General");

    QWidget* root = page_->widget();
    EXPECT_EQ(root->objectName(), "generalSettings");
    EXPECT_EQ(root->size(), QSize(589, 619));
    EXPECT_EQ(child<Slider>("uvScale")->max(), 128.0);
    EXPECT_EQ(child<Slider>("uvScale")->exponent(), 3.0);
    EXPECT_EQ(child<Slider>("rotationSpeed")->text(), "Rotation speed");
    EXPECT_EQ(child<QSpinBox>("previews_local_cache_size")->maximum(), 10000);
    EXPECT_EQ(child<QToolButton>("reset_temp_dir_path")->text(), "R");

    EXPECT_TRUE(page_->showKeyboardHelper());
    EXPECT_TRUE(page_->showOrientationWidget());
    EXPECT_FALSE(page_->showOnlySelectedMaterial());
    EXPECT_FLOAT_EQ(page_->rotationSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(page_->uvScale(), 1.0f);
    EXPECT_EQ(page_->topBackgroundColor(), QColor(36, 36, 37));
    EXPECT_EQ(page_->bottomBackgroundColor(), QColor(36, 36, 37));
    EXPECT_TRUE(page_->checkForUpdates());
    EXPECT_TRUE(page_->analyticsEnabled());
    EXPECT_TRUE(page_->bakingGeometryCache());
    EXPECT_EQ(page_->previewsLocalCacheSize(), 500);
    EXPECT_EQ(page_->previewsLocalCachePath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/previews");
    EXPECT_EQ(child<ComboBox>("language")->currentText(), "Default (System Language)");
    // Other tests rely on this position: they select index 1 to choose English.
    EXPECT_EQ(child<ComboBox>("language")->itemData(1).toString(), "en");
}

TEST_F(GeneralSettingsTest, AFirstAcceptStoresEveryKeyAndTellsTheReaders)
{
    // The spies have to exist before the accept, as they count just the signals sent after they
    // are made.
    QSignalSpy camera(page_.get(), &GeneralSettings_::cameraSettingsChanged);
    QSignalSpy devices(page_.get(), &GeneralSettings_::irayHardwareChanged);
    QSignalSpy previews(page_.get(), &GeneralSettings_::previewsLocalCacheSettingsChanged);
    EXPECT_FALSE(acceptAsksRestart());
    // The rotation, zoom and wheel speeds are all missing from the store, yet a single signal
    // covers the three.
    EXPECT_EQ(camera.count(), 1) << "absent speeds read as 0";
    EXPECT_EQ(devices.count(), 1);
    EXPECT_EQ(previews.count(), 1);
    const std::vector<std::pair<const char*, QString>> stored = {
        { "KEYBOARD_HELPER", "true" },
        { "ORIENTATION_WIDGET", "true" },
        { "SHOW_ONLY_SELECTED_MAT", "false" },
        { "ROTATION_SPEED", "2" },
        { "ZOOM_SPEED", "1" },
        { "WHEEL_SPEED", "1" },
        { "INVERSE_ZOOM", "false" },
        { "INVERSE_WHEEL", "false" },
        { "UV_SCALE", "1" },
        { "UI_LANGUAGE", "" },
        { "CHECK_FOR_UPDATES", "true" },
        { "ANALYTICS_STATE", "true" },
        { "BAKING_GEOMETRY_CACHE", "true" },
        { "PREVIEWS_LOCAL_CACHE_SIZE", "500" },
        { "PREVIEWS_LOCAL_CACHE_PATH", page_->previewsLocalCachePath() },
    };
    for (const auto& [key, text] : stored)
        EXPECT_EQ(storedText(kSection, key), text) << key;
    // QSettings writes a colour as a serialized variant and not as readable text, so it is
    // compared as a value here and left out of the table above.
    QSettings reread;
    EXPECT_EQ(reread.value("General/TOP_BACKGROUND_COLOR").value<QColor>(), QColor(36, 36, 37));

    // Now the store matches the page, so an accept without edits must leave these two spies at 0.
    // The device spy is not cleared, which is why it goes from 1 to 2.
    camera.clear();
    previews.clear();
    EXPECT_FALSE(acceptAsksRestart());
    EXPECT_EQ(camera.count(), 0);
    EXPECT_EQ(previews.count(), 0) << "both cache keys are stored";
    EXPECT_EQ(devices.count(), 2) << "every save tells the path tracer";
}

TEST_F(GeneralSettingsTest, EditsAreLiveAndCancelRestoresTheStore)
{
    // Written behind the page's back: the page still holds the values it had before, until load()
    // is called below.
    storeText(kSection, "ROTATION_SPEED", "8");
    storeText(kSection, "INVERSE_WHEEL", "true");
    QSettings settings;
    // load() reads its keys relative to the current group, so the caller has to enter "General"
    // first.
    settings.beginGroup("General");
    page_->load(settings);
    EXPECT_FLOAT_EQ(page_->rotationSpeed(), 8.0f);
    // The signs run opposite ways: the zoom speed is negative while its inversion is off, and the
    // wheel speed is negative while its inversion is on. Clicking inverseZoom further down
    // therefore makes the zoom speed positive.
    EXPECT_LT(page_->zoomSpeed(), 0.0f);
    EXPECT_LT(page_->wheelSpeed(), 0.0f);

    QSignalSpy colours(page_.get(), &GeneralSettings_::backgroundColorChanged);
    QSignalSpy camera(page_.get(), &GeneralSettings_::cameraSettingsChanged);
    dialog_->show();
    child<ColorButton>("topBackgroundColor")->setColor(QColor(200, 10, 10));
    EXPECT_EQ(colours.count(), 1) << "the viewport follows the button before OK";
    EXPECT_EQ(page_->topBackgroundColor(), QColor(200, 10, 10));
    QTest::mouseClick(child<QCheckBox>("inverseZoom"), Qt::LeftButton);
    EXPECT_GT(page_->zoomSpeed(), 0.0f);
    child<Slider>("uvScale")->setValue(4.0);
    EXPECT_FLOAT_EQ(page_->uvScale(), 4.0f);

    clickCancel();
    EXPECT_EQ(page_->topBackgroundColor(), QColor(36, 36, 37));
    // One signal came from the edit and one from Cancel putting the stored colour back, so the
    // viewport follows the restore too. The camera signal belongs to saving, so its count stays 0.
    EXPECT_EQ(colours.count(), 2);
    EXPECT_LT(page_->zoomSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(page_->uvScale(), 1.0f);
    EXPECT_EQ(camera.count(), 0);

    // The store still holds 8 after the cancel, so saving 3.5 is a real change and sends the one
    // camera signal expected below.
    child<Slider>("rotationSpeed")->setValue(3.5);
    EXPECT_FALSE(acceptAsksRestart());
    EXPECT_EQ(storedText(kSection, "ROTATION_SPEED"), "3.5");
    EXPECT_EQ(camera.count(), 1);
}

TEST_F(GeneralSettingsTest, AStoredColourLosesItsAlpha)
{
    QSettings settings;
    settings.beginGroup("General");
    // Alpha 128 goes into the store. The load already yields an opaque colour, and the accept then
    // writes it back with alpha 255, so the stored value changes although nothing was edited.
    settings.setValue("BOTTOM_BACKGROUND_COLOR", QColor(10, 20, 30, 128));
    page_->load(settings);
    EXPECT_EQ(page_->bottomBackgroundColor(), QColor(10, 20, 30));
    EXPECT_FALSE(acceptAsksRestart());
    QSettings reread;
    EXPECT_EQ(reread.value("General/BOTTOM_BACKGROUND_COLOR").value<QColor>(), QColor(10, 20, 30, 255));
}

TEST_F(GeneralSettingsTest, OnlyTheLanguageShaderSparseTexturesAndTemporaryFolderAskForARestart)
{
    // With the fixture's first device the box is disabled and the click on it below would do
    // nothing, so a supported device is set and the box refreshed.
    device_ = supportedDevice();
    page_->updateHardwareAccelerationOption(child<QCheckBox>("svtHardwareAccelerated"));
    // Brings every key into the store first, so that each later accept differs from it by the one
    // edit made just before.
    EXPECT_FALSE(acceptAsksRestart());

    child<ComboBox>("language")->setCurrentIndex(1);
    EXPECT_TRUE(acceptAsksRestart());
    // Answering No puts off the restart but not the saving. That is why the next accept, with the
    // same language, has no change left to ask about.
    EXPECT_EQ(storedText(kSection, "UI_LANGUAGE"), "en");
    EXPECT_FALSE(acceptAsksRestart());

    // The accept compares the end state with the stored one and does not count edits: a shader
    // that was set and cleared again asks for nothing, while the same shader left in place does.
    page_->setPreviewShaderUrl("file:///shaders/a.glsl");
    page_->onClearShaderRequested();
    EXPECT_FALSE(acceptAsksRestart()) << "chosen and cleared again";
    page_->setPreviewShaderUrl("file:///shaders/a.glsl");
    EXPECT_TRUE(acceptAsksRestart());

    // Nothing is stored and the device is supported, so the box starts checked and this click
    // stores "false".
    QTest::mouseClick(child<QCheckBox>("svtHardwareAccelerated"), Qt::LeftButton);
    EXPECT_TRUE(acceptAsksRestart());
    EXPECT_EQ(storedText("SVT", "HARDWARE_ACCELERATED"), "false");

    QTemporaryDir elsewhere;
    // The page takes ownership of the new root. It counts as changed at once, before the dialog is
    // accepted.
    page_->setPendingTemporaryRoot(std::make_unique<TempRoot>(QDir(elsewhere.path())));
    EXPECT_TRUE(page_->isValid());
    EXPECT_TRUE(page_->isTemporaryFolderChanged());
}

TEST_F(GeneralSettingsTest, TheSparseTextureBoxFollowsThePoolsJudgement)
{
    const QByteArray variable = acceleration_.hardwareAccelerationVariable().toLatin1();
    EXPECT_EQ(variable, "TAVREL_LIMNEX_SVT_HARDWARE_ACCELERATION");
    struct Case
    {
        bool service;
        SVT::SVTDeviceInfo device;
        std::optional<bool> stored;
        const char* environment; // null: unset
        // The first two are the state of the box, the third is what the service itself answers.
        // They part in the first row: the page has no service, so the box is off and disabled,
        // while the mode is in effect.
        bool enabled, checked, effective;
        QString tip;
    };
    // The rows pin the order of the rule. The GeForce GTX 970 has a stored true and stays off, so
    // a driver problem beats the preference; the device without a driver version turns on with
    // "1", so the variable beats the driver problem. In the last row "FALSE" beats a stored true.
    // Where the variable decides, the box shows the result but is disabled.
    const Case cases[] = {
        { false, supportedDevice(), {}, nullptr, false, false, true, "Initialization failed." },
        { true, mesaDevice(), true, "1", false, false, false,
            "This option cannot be enabled because the current GPU vendor doesn't support it." },
        { true, nvidiaDevice("GeForce RTX 3070", false, QStringLiteral("535.104")), true, nullptr, false, false, false,
            "This option cannot be enabled because the current GPU device doesn't support it." },
        { true, nvidiaDevice("GeForce RTX 3070", true, QStringLiteral("411.62")), {}, nullptr, false, false, false,
            "This option cannot be enabled because your graphical drivers doesn't fully support this feature. Please "
            "update them." },
        { true, nvidiaDevice("GeForce RTX 3070", true, {}), {}, "1", false, true, true,
            "This setting cannot be changed because the environment variable TAVREL_LIMNEX_SVT_HARDWARE_ACCELERATION "
            "is currently overriding it." },
        { true, nvidiaDevice("GeForce GTX 970/PCIe/SSE2", true, QStringLiteral("535.104")), true, nullptr, false, false,
            false, "This option cannot be enabled because the graphical drivers for your hardware has known issues." },
        { true, supportedDevice(), {}, nullptr, true, true, true, "" },
        { true, supportedDevice(), false, nullptr, true, false, false, "" },
        { true, supportedDevice(), true, "FALSE", false, false, false,
            "This setting cannot be changed because the environment variable TAVREL_LIMNEX_SVT_HARDWARE_ACCELERATION "
            "is currently overriding it." },
    };
    auto* box = child<QCheckBox>("svtHardwareAccelerated");
    for (const Case& c : cases) {
        {
            // The rows share one store, so the preference of the previous row is removed first.
            // The block ends the QSettings object, which writes the removal out, before the
            // service stores this row's value.
            QSettings settings;
            settings.remove("SVT");
        }
        if (c.stored)
            acceleration_.setHardwareAccelerationSetting(*c.stored);
        if (c.environment)
            qputenv(variable.constData(), c.environment);
        else
            qunsetenv(variable.constData());
        device_ = c.device;
        // Comes last because it makes the page query the service and set the box: the store, the
        // variable and the device of the row have to be in place by then.
        page_->setSparseTextureAcceleration(c.service ? &acceleration_ : nullptr);
        EXPECT_EQ(box->isEnabled(), c.enabled) << c.tip.toStdString();
        EXPECT_EQ(box->isChecked(), c.checked) << c.tip.toStdString();
        EXPECT_EQ(box->toolTip(), c.tip);
        // Calls the free function of Qvx with a fresh status, so the result does not pass through
        // the page.
        EXPECT_EQ(isHardwareAccelerationEnabled(acceleration_.queryHardwareAcceleration()), c.effective)
            << c.tip.toStdString();
    }
    // The variable belongs to the process; the last row's "FALSE" would otherwise reach the tests
    // that run after this one.
    qunsetenv(variable.constData());
}

TEST_F(GeneralSettingsTest, TheLastCheckedDeviceIsLockedAndFlagsAreKept)
{
    QSettings settings;
    settings.beginGroup("General");
    // Flags are stored under the device number as text. "x9" is not a number and is dropped on
    // load, while 7 and 42 are kept although no such device is ever listed here.
    settings.setValue("IRAY_HARDWARE", QVariantMap { { "7", false }, { "x9", true }, { "42", true } });
    page_->load(settings);
    auto* unavailable = child<QLabel>("iray_unavailable_error");
    EXPECT_TRUE(unavailable->text().contains("Unable to start Iray renderer on your system."));
    EXPECT_TRUE(unavailable->text().contains("#e15659"));

    // Shown before the checks below, since isVisible() is false for every child of a hidden window
    // and the label's check would then prove nothing.
    dialog_->show();
    page_->setIRayHardware({ { 1, "GPU one" }, { 2, "GPU two" } });
    EXPECT_FALSE(unavailable->isVisible());
    auto* one = child<QCheckBox>("iray_hardware_1");
    auto* two = child<QCheckBox>("iray_hardware_2");
    EXPECT_EQ(two->text(), "GPU two");
    EXPECT_EQ(two->property("hardwareID").toLongLong(), 2);
    // Devices 1 and 2 have no stored flag, and a device without one starts checked.
    EXPECT_TRUE(one->isChecked() && one->isEnabled() && two->isChecked() && two->isEnabled());

    // Unchecking device 1 leaves device 2 as the last one checked, so its box is disabled and the
    // list cannot end up with none. Checking device 1 again releases it.
    QTest::mouseClick(one, Qt::LeftButton);
    EXPECT_FALSE(two->isEnabled()) << "the last checked device";
    QTest::mouseClick(one, Qt::LeftButton);
    EXPECT_TRUE(two->isEnabled());

    // A second list replaces the boxes and keeps every flag.
    QTest::mouseClick(two, Qt::LeftButton);
    page_->setIRayHardware({ { 2, "GPU two" }, { 3, "GPU three" } });
    EXPECT_EQ(page_->widget()->findChildren<QCheckBox*>(QRegularExpression("^iray_hardware_")).size(), 2);
    EXPECT_FALSE(page_->widget()->findChild<QCheckBox*>("iray_hardware_2")->isChecked());
    // Device 2 keeps its cleared flag and device 3 starts checked as a new one, so device 3 is now
    // the last checked and is locked right away.
    EXPECT_FALSE(page_->widget()->findChild<QCheckBox*>("iray_hardware_3")->isEnabled());

    // Device 1 has left the list and stays true, 2 was unchecked, 3 is new, and 7 and 42 come from
    // the store.
    const QMap<quint64, bool> expected { { 1, true }, { 2, false }, { 3, true }, { 7, false }, { 42, true } };
    EXPECT_EQ(page_->irayHardwareStates(), expected);
    acceptAsksRestart();
    QSettings reread;
    const QVariantMap written = reread.value("General/IRAY_HARDWARE").toMap();
    // The keys of a QVariantMap are strings and sort as text, which puts "42" before "7".
    EXPECT_EQ(written.keys(), QStringList({ "1", "2", "3", "42", "7" }));
    EXPECT_FALSE(written.value("7").toBool());
}

TEST_F(GeneralSettingsTest, ThePreviewsCacheFolderEndsWithPreviews)
{
    QTemporaryDir root;
    auto* button = child<QToolButton>("previews_local_cache_path");
    struct Case
    {
        QString chosen, expected;
    };
    // "/a" gets "/previews" added and "/b/previews" is taken as it is. The comparison respects
    // case, so "/c/Previews" gets a second folder below it.
    const Case cases[] = {
        { root.path() + "/a", root.path() + "/a/previews" },
        { root.path() + "/b/previews", root.path() + "/b/previews" },
        { root.path() + "/c/Previews", root.path() + "/c/Previews/previews" },
    };
    dialog_->show();
    for (const Case& c : cases) {
        // Makes the chosen folder alone, as the dialog has to be able to show it. In the first and
        // third row the "previews" folder checked below is made by the page.
        QDir().mkpath(c.chosen);
        QString caption;
        answerNextFolderDialog(c.chosen, &caption);
        button->click();
        EXPECT_EQ(caption, "Previews cache directory");
        EXPECT_EQ(page_->previewsLocalCachePath(), c.expected);
        EXPECT_EQ(button->toolTip(), c.expected);
        EXPECT_TRUE(QFileInfo(c.expected).isDir());
    }

    // A folder that cannot be made or written (even by root: /proc takes no folder) is refused with a logged
    // error.
    GlobalRecorder log;
    const QString locked = QStringLiteral("/proc");
    answerNextFolderDialog(locked);
    button->click();
    // A refused folder leaves the last accepted one in place, here that of the third row;
    // cancelling, tried next, does the same.
    EXPECT_EQ(page_->previewsLocalCachePath(), cases[2].expected);
    EXPECT_TRUE(log.recorder->messages().contains(
        QStringLiteral("Selected previews cache directory is not writable (%1/previews)").arg(locked)));

    answerNextFolderDialog(QString());
    button->click();
    EXPECT_EQ(page_->previewsLocalCachePath(), cases[2].expected) << "cancelled";

    QSignalSpy previews(page_.get(), &GeneralSettings_::previewsLocalCacheSettingsChanged);
    // The spin box cuts 20000 down to its maximum, so 10000 is what the accept stores. Size and
    // path both differ from the store, yet one signal tells of the two.
    child<QSpinBox>("previews_local_cache_size")->setValue(20000);
    acceptAsksRestart();
    EXPECT_EQ(previews.count(), 1);
    EXPECT_EQ(storedText(kSection, "PREVIEWS_LOCAL_CACHE_SIZE"), "10000");
    EXPECT_EQ(storedText(kSection, "PREVIEWS_LOCAL_CACHE_PATH"), cases[2].expected);

    child<QToolButton>("reset_previews_local_cache_path")->click();
    EXPECT_EQ(page_->previewsLocalCachePath(), GeneralSettings_::defaultPreviewsLocalCachePath());

    page_->disablePreviewsLocalCacheOptions();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(child<QSpinBox>("previews_local_cache_size")->isEnabled());
}

TEST_F(GeneralSettingsTest, TheTemporaryFolderIsPendingUntilOk)
{
    QTemporaryDir chosen;
    auto* button = child<QToolButton>("temp_dir_path");
    auto* error = child<QLabel>("error_label");
    dialog_->show();
    QString caption;
    answerNextFolderDialog(chosen.path(), &caption);
    button->click();
    EXPECT_EQ(caption, "Temporary directory");
    EXPECT_EQ(button->toolTip(), QDir(chosen.path()).absolutePath());
    // The folder counts as changed while it is still pending, though OK has not been pressed.
    EXPECT_TRUE(page_->isTemporaryFolderChanged());
    EXPECT_FALSE(error->isVisible());

    QSignalSpy valid(page_.get(), &AbstractSettings::validStateChanged);
    // No folder can be made below /proc, so this root is invalid. It replaces the valid pending
    // one, and the page passes from valid to invalid once, hence the single signal.
    page_->setPendingTemporaryRoot(std::make_unique<TempRoot>(QDir("/proc/no-temporary-here")));
    EXPECT_FALSE(page_->isValid());
    EXPECT_EQ(valid.count(), 1);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "The selected path isn't valid. Please select another one.");

    clickCancel();
    EXPECT_TRUE(page_->isValid()) << "a load drops the pending folder";
    EXPECT_FALSE(page_->isTemporaryFolderChanged());

    // The variable wins over the page's choice, so both buttons are disabled. Setting it changes
    // nothing on screen until the display is updated.
    qputenv("TAVREL_LIMNEX_TEMP_LOCATION", chosen.path().toUtf8());
    page_->updateTemporaryFolderDisplay();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(child<QToolButton>("reset_temp_dir_path")->isEnabled());
    EXPECT_EQ(
        button->toolTip(), chosen.path() + " (overriden by the TAVREL_LIMNEX_TEMP_LOCATION environment variable)");
    qunsetenv("TAVREL_LIMNEX_TEMP_LOCATION");
}

TEST_F(GeneralSettingsTest, ACustomTranslationShowsUpAtOnce)
{
    // The built-in folder beside the test program is shared with the language tests that ctest runs beside
    // this one, which empty and fill it: only the custom entry is counted.
    auto* language = child<ComboBox>("language");
    // Selects an entry other than the first, so that a reload which fell back to the start of the
    // list would be noticed at the end.
    language->setCurrentIndex(1);
    ASSERT_EQ(language->findText("Custom Translation: German"), -1);
    QDir().mkpath(customTranslationsFolder());
    QFile file(customTranslationsFolder() + "/translation_de.qm");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty: the list is built from file names, so an entry appears without a
    // readable translation inside.
    file.close();
    page_->reloadLanguageList();
    const int custom = language->findText("Custom Translation: German");
    ASSERT_NE(custom, -1);
    EXPECT_EQ(custom, language->count() - 1) << "custom translations come after the built-in languages";
    EXPECT_EQ(language->currentData().toString(), "en") << "the selection stays";
    QFile::remove(file.fileName());
}

} // namespace
} // namespace Qvx::test

namespace Qvx::test {
namespace {

// Writes translation file `name` into `folder` with lrelease: one procedural text, under "Tvar".
void makeTranslation(const QString& folder, const QString& name, const QString& translation)
{
    QDir().mkpath(folder);
    QTemporaryDir work;
    const QString source = work.filePath("source.ts");
    QFile ts(source);
    // A fatal check leaves just this helper, not the test that called it, which goes on without
    // the file.
    ASSERT_TRUE(ts.open(QIODevice::WriteOnly));
    ts.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE TS><TS version=\"2.1\"><context>"
                            "<name>Tvar</name><message><source>Roughness</source><translation>%1</translation>"
                            "</message></context></TS>")
                 .arg(translation)
                 .toUtf8());
    // Closed before lrelease runs, so that the buffered text is on disk when the other process
    // reads it.
    ts.close();
    // Waits for lrelease, which has to be on the PATH. A program that cannot be started gives a
    // negative result, so that fails here just like a failed run.
    ASSERT_EQ(QProcess::execute("lrelease", { "-silent", source, "-qm", folder + "/" + name }), 0);
}

class LanguageTest : public SettingsFixture
{
protected:
    void TearDown() override
    {
        installTranslations(installedTranslators, "en");
        QDir(builtInTranslationsFolder()).removeRecursively();
        QDir(customTranslationsFolder()).removeRecursively();
        SettingsFixture::TearDown();
    }
};

TEST_F(LanguageTest, TheOfferedLanguagesComeFromBothFolders)
{
    // Starts from empty folders, since files left there would add to the exact list expected next.
    QDir(builtInTranslationsFolder()).removeRecursively();
    QDir(customTranslationsFolder()).removeRecursively();
    EXPECT_EQ(availableLanguages(), QStringList({ "", "en" }));

    makeTranslation(builtInTranslationsFolder(), "translation_de.qm", "Rauheit");
    makeTranslation(customTranslationsFolder(), "translation_de.qm", "Rauigkeit");
    // The same file name in both folders gives two entries; the parentheses in the code mark the
    // custom one.
    EXPECT_EQ(availableLanguages(), QStringList({ "", "en", "de", "(de)" }));
    EXPECT_EQ(languageLabel(""), "Default (System Language)");
    EXPECT_EQ(languageLabel("de"), "German");
    EXPECT_EQ(languageLabel("(de)"), "Custom Translation: German");

    struct Case
    {
        QString code, translated;
        int translators;
    };
    // Each language takes the place of the one before: the count stays at 1 for the second row and
    // falls to 0 for French, which has no file, so the source text comes back.
    const Case cases[] = {
        { "de", "Rauheit", 1 },
        { "(de)", "Rauigkeit", 1 },
        { "fr", "Roughness", 0 },
    };
    for (const Case& c : cases) {
        applyLanguage(c.code);
        EXPECT_EQ(installedTranslators.size(), c.translators) << c.code.toStdString();
        EXPECT_EQ(translateProceduralText("Roughness"), c.translated) << c.code.toStdString();
        EXPECT_EQ(translatePackageText("Roughness"), c.translated);
    }
    // The French row left no translator installed, so the custom German one is applied again to
    // give English something to keep.
    applyLanguage("(de)");
    applyLanguage("en");
    EXPECT_EQ(installedTranslators.size(), 1) << "English installs nothing and keeps what is installed";
    EXPECT_EQ(translateProceduralText("Roughness"), "Rauigkeit");

    // The system language takes custom files first. In this case, not one of its own: both write the built-in
    // folder beside the test program, which the test processes ctest runs side by side share.
    const QString language = QLocale::system().name().section('_', 0, 0);
    makeTranslation(builtInTranslationsFolder(), "translation_" + language + ".qm", "built-in");
    // The custom file starts with "mine_" and is still found, so the language at the end of the
    // name is what counts. Both files get installed, and the custom text must win.
    makeTranslation(customTranslationsFolder(), "mine_" + language + ".qm", "custom");
    applyLanguage("");
    ASSERT_EQ(installedTranslators.size(), 2);
    EXPECT_EQ(translateProceduralText("Roughness"), "custom");
}

} // namespace
} // namespace Qvx::test

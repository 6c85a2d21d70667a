// The graphics-configuration check: its decision as one table over the facts, the dialog's boxes on the
// real widgets, and the stop that "Quit" or closing it asks for.
#include "k7paint/src/ConfigurationIssuesCheck.h"

#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7paint/src/ConfigurationIssuesDialog.h"
#include "k7paint/src/K7PaintConstants.h"
#include "k7paint/src/StartupRegistrations.h"
#include "k7paint/tests/ModalAnswers.h"
#include "k7settings/src/SettingsResources.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using D = ConfigurationDecision;

SystemInfo::GpuDevice adapter(const char* name, uint32_t vendor, bool supported = true, bool outdated = false)
{
    SystemInfo::GpuDevice device;
    device.desc = QString::fromLatin1(name);
    device.vendorId = vendor;
    device.supported = supported;
    device.version = QStringLiteral("31.0.15.1");
    device.minVersion = supported ? QStringLiteral("30.0.14.0") : QString();
    device.minName = QStringLiteral("R470");
    device.minUrl = QStringLiteral("https://drivers.example/");
    device.outdated = outdated;
    return device;
}

// The context of `renderer`, its vendor told by the renderer's first word as the drivers do.
ConfigurationFacts factsFor(const QString& renderer, const QList<SystemInfo::GpuDevice>& adapters)
{
    // Whatever is not set here keeps its default, so a test starts from neutral facts and changes
    // only the ones it is about.
    ConfigurationFacts facts;
    facts.openGl.glRenderer = renderer;
    facts.openGl.glVendor = renderer.startsWith("Intel") ? QStringLiteral("Intel")
        : renderer.startsWith("NVIDIA")                  ? QStringLiteral("NVIDIA Corporation")
                                                         : QStringLiteral("Mesa/X.org");
    // The kind is derived from the vendor string by the same function whatever the renderer, so
    // the two cannot disagree. "llvmpipe" matches neither prefix and takes the Mesa vendor.
    facts.openGl.vendorKind = SystemInfo::vendorKindOf(facts.openGl.glVendor);
    facts.adapters = adapters;
    return facts;
}

// Keeps the order of the lines, so callers can compare a whole list and notice a missing, extra or
// misplaced line.
QStringList texts(const D& decision, D::Severity severity)
{
    QStringList found;
    for (const D::Line& line : decision.lines)
        if (line.severity == severity)
            found << line.text;
    return found;
}

// Works on decideConfiguration() alone, with made-up facts and no widgets. From the hang-recovery
// block on, each block changes one facts object step by step, so a line depends on the values set
// above it and reordering the steps changes what they prove.
TEST(ConfigurationIssuesCheck, TheDecisionFollowsTheAdaptersTheHangRecoveryAndTheStoredChoice)
{
    // No hang-recovery values (this platform): three "None" lines, disabled, nothing flagged, 0 stored.
    {
        const D decision = decideConfiguration(factsFor("llvmpipe", {}));
        EXPECT_EQ(texts(decision, D::DebugInfo),
            QStringList({ "TDR information:", "-Registry TdrDelay key: None", "-Registry TdrDdiDelay key: None",
                "-Registry TdrLevel key: None", "Disabled TDR" }));
        EXPECT_EQ(decision.gpuIssue, GPU_OK) << "no adapter listed: no finding";
        EXPECT_EQ(decision.tdrIssue, 0);
        EXPECT_EQ(decision.tdr, 0u);
        // With no adapter listed the driver version is the text "0". The stored-choice block below
        // relies on this when it sets the last driver version to "0" to mean "unchanged".
        EXPECT_EQ(decision.driverVersion, "0");
        EXPECT_FALSE(decision.showDialog);
        EXPECT_FALSE(decision.stopNow);
        EXPECT_TRUE(texts(decision, D::Error).isEmpty());
    }
    // Marked outdated on purpose: alone it gives no finding, and beside a better adapter only the
    // integrated-graphics error is expected, with no second line about the driver.
    const SystemInfo::GpuDevice intel = adapter("Intel UHD 630", 0x8086, true, true);
    const SystemInfo::GpuDevice other = adapter("Matrox G200", 0x102B, false);
    const SystemInfo::GpuDevice nvidia = adapter("NVIDIA RTX 3070", 0x10DE);
    const SystemInfo::GpuDevice amd = adapter("AMD RX 6800", 0x1002);
    // In the first row the unsupported Matrox is passed over and the NVIDIA is named, not the AMD
    // listed after it. The last row differs from the empty list above in having an adapter, which
    // is what turns an unknown renderer into a finding.
    const struct
    {
        const char* what;
        ConfigurationFacts facts;
        GpuIssue gpu;
        QString error;
        bool dialog;
    } cases[] = {
        { "Intel in use, the NVIDIA after another vendor's", factsFor("Intel UHD 630", { intel, other, nvidia, amd }),
            GPU_INTEGRATED_USED,
            "Graphics adapter 'Intel UHD 630' is used instead of 'NVIDIA RTX 3070' that can provide a better "
            "experience.",
            true },
        { "Intel alone, outdated: no finding", factsFor("Intel UHD 630", { intel }), GPU_OK, QString(), false },
        { "an outdated NVIDIA driver", factsFor("NVIDIA RTX 3070", { adapter("NVIDIA RTX 3070", 0x10DE, true, true) }),
            GPU_DRIVER_OUTDATED,
            "Installed driver for graphics adapter 'NVIDIA RTX 3070' is outdated.\nYou should update them for a "
            "better experience (https://drivers.example/).\nThe currently installed version is 31.0.15.1.\nThe "
            "recommended minimum version is 30.0.14.0 (R470).",
            true },
        { "an unrecognised renderer", factsFor("llvmpipe", { other }), GPU_UNRECOGNIZED,
            "Your graphics adapter 'llvmpipe' is not recognized as a model supported by this application.", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const D decision = decideConfiguration(c.facts);
        EXPECT_EQ(decision.gpuIssue, c.gpu);
        // Compares the full list, so a row allows either no error line or exactly the one given.
        EXPECT_EQ(texts(decision, D::Error), c.error.isEmpty() ? QStringList() : QStringList({ c.error }));
        EXPECT_EQ(decision.showDialog, c.dialog);
        EXPECT_EQ(decision.showMainGpuHint, c.gpu == GPU_UNRECOGNIZED);
    }

    // Hang recovery: the smaller delay counts; a low one is a finding unless recovery is off.
    ConfigurationFacts tdr = factsFor("llvmpipe", {});
    // Delays of 60 and 5 give an effective delay of 5, the smaller one, and that is low enough to
    // raise a finding while recovery is on.
    tdr.tdrLevel = 3u;
    tdr.tdrDelay = 60u;
    tdr.tdrDdiDelay = 5u;
    D decision = decideConfiguration(tdr);
    EXPECT_EQ(decision.tdrIssue, 1);
    EXPECT_EQ(decision.tdr, 5u);
    EXPECT_TRUE(texts(decision, D::DebugInfo).contains("-Registry TdrLevel key: '3' (uint type) - TdrLevelRecover"));
    EXPECT_TRUE(texts(decision, D::DebugInfo).contains("Current TDR delay set to 5s"));
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(texts(decision, D::Warning).size(), 1);
    EXPECT_TRUE(texts(decision, D::Warning)[0].startsWith("The current TDR (GPU hang recovery) delay is low: 5s."));
    EXPECT_TRUE(decision.showDialog);
    // Level 0 turns recovery off. The delay is now the smaller of 2 and 5, which is 2 and lower
    // than the 5 flagged above, so the missing finding comes from the level and not from the
    // delay.
    tdr.tdrLevel = 0u;
    tdr.tdrDelay = 2u;
    decision = decideConfiguration(tdr);
    EXPECT_EQ(decision.tdrIssue, 0);
    EXPECT_EQ(decision.tdr, 2u) << "stored even when disabled";
    EXPECT_TRUE(texts(decision, D::DebugInfo).contains("Disabled TDR"));

    // The stored choice holds while nothing changed; a changed delay or driver asks again.
    ConfigurationFacts declined = factsFor("llvmpipe", { other });
    // The unsupported adapter makes this a real finding, and the three stored values equal what
    // the decision computes for these facts. That leaves the stored choice as the reason for the
    // dialog to stay away.
    declined.doNotDisplay = true;
    declined.lastDriverVersion = QStringLiteral("0");
    declined.lastDriverMinVersion = QStringLiteral("0");
    declined.lastTdr = 0;
    EXPECT_FALSE(decideConfiguration(declined).showDialog);
    EXPECT_FALSE(decideConfiguration(declined).resetDoNotDisplay);
    // The current delay is 0, so a stored 4 counts as a change: the dialog returns and the stored
    // choice is to be reset.
    declined.lastTdr = 4;
    EXPECT_TRUE(decideConfiguration(declined).showDialog);
    EXPECT_TRUE(decideConfiguration(declined).resetDoNotDisplay);
    // Put back to the matching value first, so that the driver version is the only difference in
    // the next check.
    declined.lastTdr = 0;
    declined.lastDriverVersion = QStringLiteral("27.1");
    EXPECT_TRUE(decideConfiguration(declined).showDialog);
    // The driver version still differs here, so only the missing user keeps the dialog away.
    declined.interactive = false;
    EXPECT_FALSE(decideConfiguration(declined).showDialog) << "a scripted run never shows it";

    // OpenGL failed: the dialog, or without a user an immediate stop.
    ConfigurationFacts failed = factsFor("llvmpipe", {});
    // A failed OpenGL never passes quietly: with a user the dialog appears and nothing stops yet,
    // while without one there is nobody to ask and stopNow is set instead.
    failed.openGlValid = false;
    failed.doNotDisplay = true;
    EXPECT_TRUE(decideConfiguration(failed).showDialog);
    EXPECT_FALSE(decideConfiguration(failed).stopNow);
    failed.interactive = false;
    EXPECT_FALSE(decideConfiguration(failed).showDialog);
    EXPECT_TRUE(decideConfiguration(failed).stopNow);

    // Low disk space alone is a finding; the driver-settings lines.
    ConfigurationFacts disk = factsFor("llvmpipe", {});
    disk.lowDiskName = QStringLiteral("/dev/vda");
    disk.lowDiskFolder = QStringLiteral("/tmp/TavrelLimnex-Tmp-x");
    EXPECT_TRUE(decideConfiguration(disk).showDialog);
    disk.driverSettings = THREADED_OPTIMIZATION_ENABLED;
    EXPECT_EQ(texts(decideConfiguration(disk), D::Warning).size(), 1);
    // A failed query is reported as a debug error, a different severity from the warning that an
    // enabled threaded optimization gives.
    disk.driverSettings = DRIVER_SETTINGS_FAILED;
    EXPECT_EQ(
        texts(decideConfiguration(disk), D::DebugError), QStringList({ "Driver settings status detection failed." }));
    EXPECT_EQ(ConfigurationIssuesCheck::queryDriverSettings(), DRIVER_SETTINGS_NOT_NVIDIA);
}

// A plain aggregate, so that the expectations can be written as nested braces in the calls below.
struct Visible
{
    const char* name;
    bool visible;
};

TEST(ConfigurationIssuesDialog, ShowsTheBoxesOfTheFindingsOnly)
{
    // Registered before the first dialog is built, so that whatever a dialog loads while it is
    // constructed can already be found.
    initApplicationStateResources();
    initSettingsResources();
    registerStyleSearchPaths();
    SystemInfo::OpenGlInfo info;
    info.glRenderer = QStringLiteral("llvmpipe");
    // The fatal assertions need a function returning void, and they leave only this lambda: the
    // rest of the test goes on after one fails.
    const auto check = [](QDialog& dialog, std::initializer_list<Visible> expected) {
        dialog.show();
        // A child reports itself visible only when its parents are shown too, so before this point
        // each widget would count as hidden.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (const Visible& v : expected) {
            auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(v.name));
            // Without this a misspelled name would crash on the null pointer in the next line.
            ASSERT_NE(widget, nullptr) << v.name;
            EXPECT_EQ(widget->isVisible(), v.visible) << v.name;
        }
    };
    {
        SCOPED_TRACE("the TDR alone");
        // The second argument is the hang-recovery finding and the third says that OpenGL failed.
        // With GPU_OK, 1 and false, only the hang-recovery box is expected, and the user may still
        // continue.
        ConfigurationIssuesDialog dialog(GPU_OK, 1, false, {}, info, QString(), false);
        check(dialog,
            { { "gpuName", true }, { "tdrIssuesBox", true }, { "dontAskAgain", true }, { "dontAskAgainLabel", true },
                { "tdrDontAskAgain", true }, { "quit", true }, { "keepGoing", true }, { "nb", false },
                { "diskIssuesBox", false }, { "gpuIssuesBox", false }, { "driverIssuesBox", false } });
        EXPECT_EQ(dialog.windowTitle(), "Configuration Issues");
        EXPECT_TRUE(dialog.findChild<QLabel*>("tdrIssues")->text().contains(siteLink("docs", kTdrGuideUrl).toString()));
        // Four icons, one beside each visible box only.
        int icons = 0;
        // The icon labels are recognised by having no object name. Each label adds 1 only if it is
        // unnamed, visible and holds a picture, so with a single box open the sum must be 1.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            icons += label->objectName().isEmpty() && label->isVisible() && !label->pixmap(Qt::ReturnByValue).isNull();
        EXPECT_EQ(icons, 1);
    }
    {
        SCOPED_TRACE("a GPU finding without TDR");
        ConfigurationIssuesDialog dialog(GPU_UNRECOGNIZED, 0, false, {}, info, QString(), true);
        check(dialog,
            { { "driverIssuesBox", true }, { "nb", true }, { "tdrDontAskAgain", false }, { "dontAskAgainLabel", true },
                { "tdrIssuesBox", false } });
        EXPECT_TRUE(dialog.findChild<QLabel*>("driverIssues")->text().contains("color:#ef4e03;"));
    }
    {
        SCOPED_TRACE("OpenGL failed with a TDR finding, and the disk");
        // The GPU finding is GPU_OK, yet the GPU box must show, because the OpenGL failure opens
        // it. The same failure takes away "keepGoing" and the general "dontAskAgain", which leaves
        // "quit" as the button, while the hang-recovery checkbox stays.
        ConfigurationIssuesDialog dialog(GPU_OK, 1, true, { "/dev/vda", "/tmp/cache" }, info, QString(), false);
        check(dialog,
            { { "gpuIssuesBox", true }, { "tdrIssuesBox", true }, { "diskIssuesBox", true }, { "keepGoing", false },
                { "dontAskAgain", false }, { "dontAskAgainLabel", false }, { "tdrDontAskAgain", true },
                { "quit", true } });
        const QString error = dialog.findChild<QLabel*>("gpuIssues")->text();
        EXPECT_TRUE(error.contains("<strong>Unknown error</strong></span>")) << "its emphasis is closed";
        EXPECT_TRUE(dialog.findChild<QLabel*>("diskIssues")->text().contains("<b>/tmp/cache</b>"));
    }
}

// A stop quits the application's event loop, and every later modal run of this test process would end at once:
// one turn of a fresh event loop clears it.
void clearQuitRequest()
{
    // Queued before exec(), which blocks. The zero timer fires in the loop's first turn and ends
    // it, so the call returns at once.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// "Quit", or closing the dialog, stops the application before it has started; "Continue anyway" lets it start.
TEST(ConfigurationIssuesCheck, QuitOrClosingStopsTheApplicationAndTheChoiceIsStored)
{
    initApplicationStateResources();
    initSettingsResources();
    registerStyleSearchPaths();
    // "answer" acts on the open dialog as a user would, and "started" is how often
    // applicationStarted must then have been emitted.
    const struct
    {
        const char* what;
        std::function<void(QWidget*)> answer;
        int started;
    } cases[] = {
        { "Quit", [](QWidget* d) { QTest::mouseClick(d->findChild<QPushButton*>("quit"), Qt::LeftButton); }, 0 },
        { "closed", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0 },
        { "Continue anyway, not again",
            [](QWidget* d) {
                // Ticked before the click, since the click closes the dialog.
                d->findChild<QCheckBox*>("dontAskAgain")->setChecked(true);
                QTest::mouseClick(d->findChild<QPushButton*>("keepGoing"), Qt::LeftButton);
            },
            1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings and the application object outlive a row. Without clearing both, a choice
        // stored by one row could hide the next dialog, and an application that had already
        // started would not start afresh.
        QSettings().clear();
        K7CoreApplication_::destroyInstance();
        K7CoreApplication_* core = K7CoreApplication_::instance();
        // The facts come from this function and not from the machine. An unsupported adapter with
        // an unknown renderer gives the GPU_UNRECOGNIZED finding, so the dialog is sure to be
        // wanted.
        ConfigurationIssuesCheck check(true, [] { return factsFor("llvmpipe", { adapter("Matrox", 0x102B, false) }); });
        // The test never calls the check itself. The connection, the spy and the scripted answer
        // are all in place before the event loop first turns, so the signal cannot slip by unseen.
        QObject::connect(
            core, &K7CoreApplication_::mainLoopStarted, &check, &ConfigurationIssuesCheck::checkConfigurationIssues);
        QSignalSpy started(core, &K7CoreApplication_::applicationStarted);
        ModalAnswers answers;
        answers.then("ConfigurationIssuesDialog", c.answer);
        // Both conditions are needed: the answer may have been given while the dialog is still
        // closing, and the results below are valid only once no modal window is left.
        EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done() && !QApplication::activeModalWidget(); }))
            << answers.seen.join(',').toStdString() << " / " << answers.unexpected.join(',').toStdString();
        // Delivers what is still queued before the start signals are counted.
        QCoreApplication::processEvents();
        answers.finish();
        EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(',').toStdString();
        EXPECT_EQ(started.count(), c.started);
        // Reusing "started" works because the one row that continues is also the one that ticks
        // the checkbox. A row that continues without ticking would need an expectation of its own.
        EXPECT_EQ(QSettings().value(kGpuIssuesDoNotDisplayKey).toBool(), c.started == 1);
        // The driver version and the delay are expected in all the rows, so they are stored even
        // when the user quits.
        EXPECT_EQ(QSettings().value("GPUIssuesCheck/LastDriverVersion").toString(), "0");
        EXPECT_EQ(QSettings().value("GPUIssuesCheck/LastTDR").toUInt(), 0u);
        clearQuitRequest();
    }
    // Leaves neither stored settings nor an application object behind for tests that run later in
    // this process.
    QSettings().clear();
    K7CoreApplication_::destroyInstance();
}

} // namespace
} // namespace Qvx::test

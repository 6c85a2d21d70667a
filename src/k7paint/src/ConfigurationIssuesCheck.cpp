/*
 * Turns what is known about the graphics adapter, OpenGL, the hang-recovery delay and the
 * temporary drive into log lines, stored settings and a choice to carry on, ask the user or stop.
 * checkConfigurationIssues() collects the facts, hands them to decideConfiguration() and then
 * carries out the result: log, save, and last stop or show the dialog. The deciding function
 * itself reads no settings and opens no window. The settings link one run to the next: a changed
 * driver version or delay cancels an earlier wish not to see the dialog.
 */
#include "k7paint/src/ConfigurationIssuesCheck.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7paint/src/ConfigurationIssuesDialog.h"
#include "k7paint/src/K7PaintConstants.h"
#include "log/src/LogManager.h"
#include "oglutils/src/QGLManager_.h"
#include "utils/src/TempDirManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QSettings>
#include <QStorageInfo>
#include <algorithm>

namespace Qvx {

namespace {

// Each check compares these three entries with the current values and then overwrites them.
const QString kLastDriverVersionKey = QStringLiteral("GPUIssuesCheck/LastDriverVersion");
const QString kLastDriverMinVersionKey = QStringLiteral("GPUIssuesCheck/LastDriverMinVersion");
const QString kLastTdrKey = QStringLiteral("GPUIssuesCheck/LastTDR");
constexpr uint32_t kIntel = 0x8086;
constexpr uint32_t kNvidia = 0x10DE;
constexpr uint32_t kAmd = 0x1002;
// In seconds and compared with <, so 9 is flagged and 10 is not.
constexpr uint kMinimumTdrDelay = 10;

// decideConfiguration() is a free function without a tr() of its own, so the translation context
// is given by hand here.
QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::ConfigurationIssuesCheck", text);
}

// An absent value gives "None". For TdrLevel, an unsigned 3 gives "'3' (uint type) -
// TdrLevelRecover", 7 ends in "Invalid value", and text that is no number keeps just the quoted
// part.
QString registryValueText(const QString& name, const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("None");
    QString text = QStringLiteral("'%1' (%2 type)").arg(value.toString(), QString::fromLatin1(value.typeName()));
    if (name == QStringLiteral("TdrLevel")) {
        bool number = false;
        const int level = value.toInt(&number);
        if (number) {
            const char* names[] = { "TdrLevelOff", "TdrLevelBugcheck ", "TdrLevelRecoverVGA", "TdrLevelRecover" };
            // names[level] is evaluated only for 0 to 3, the bounds of the array. Both texts go
            // into one arg() call, so a "%2" inside the registry text is not taken for a
            // placeholder.
            text = QStringLiteral("%1 - %2").arg(
                text, level >= 0 && level <= 3 ? QString::fromLatin1(names[level]) : QStringLiteral("Invalid value"));
        }
    }
    return text;
}

} // namespace

ConfigurationDecision decideConfiguration(const ConfigurationFacts& facts)
{
    using D = ConfigurationDecision;
    D decision;
    const auto log = [&decision](D::Severity severity, const QString& text) {
        decision.lines.append({ severity, text });
    };

    // A negative index means that the OpenGL renderer matches none of the adapters.
    const int index = facts.openGl.deviceIndex(facts.adapters);
    // "0" stands for "no matched adapter" and is stored like a version. If the last run stored
    // "31.0" and nothing matches now, "31.0" against "0" counts as a change.
    QString installed = QStringLiteral("0");
    QString minimum = QStringLiteral("0");
    if (index >= 0) {
        const SystemInfo::GpuDevice& used = facts.adapters[index];
        installed = used.version;
        minimum = used.minVersion;
        if (used.vendorId == kIntel) {
            // The driver age of an Intel adapter is not looked at.
            for (const SystemInfo::GpuDevice& other : facts.adapters) {
                // The first supported NVIDIA or AMD adapter is enough; the break keeps this to one
                // log line.
                if (other.supported && (other.vendorId == kNvidia || other.vendorId == kAmd)) {
                    decision.gpuIssue = GPU_INTEGRATED_USED;
                    log(D::Error,
                        tr("Graphics adapter '%1' is used instead of '%2' that can provide a better experience.")
                            .arg(used.desc, other.desc));
                    break;
                }
            }
        } else if (used.outdated) {
            decision.gpuIssue = GPU_DRIVER_OUTDATED;
            log(D::Error,
                tr("Installed driver for graphics adapter '%1' is outdated.\nYou should update them for a better "
                   "experience (%2).\nThe currently installed version is %3.\nThe recommended minimum version is "
                   "%4 (%5).")
                    .arg(used.desc, used.minUrl, used.version, used.minVersion, used.minName));
        }
    } else if (!facts.adapters.isEmpty()) {
        // With an empty adapter list there is nothing to match against, so gpuIssue stays GPU_OK.
        decision.gpuIssue = GPU_UNRECOGNIZED;
        decision.showMainGpuHint = true;
        log(D::Error,
            tr("Your graphics adapter '%1' is not recognized as a model supported by this application.")
                .arg(facts.openGl.glRenderer));
    }
    // In the comparison below, value_or() makes an entry that was never stored equal to the
    // current one, so a first run is not a driver change.
    decision.driverVersion = installed;
    decision.driverMinVersion = minimum;
    if (facts.lastDriverVersion.value_or(installed) != installed
        || facts.lastDriverMinVersion.value_or(minimum) != minimum)
        decision.resetDoNotDisplay = true;

    // These outcomes are only logged. None of them sets an issue, so none can open the dialog.
    switch (facts.driverSettings) {
    case DRIVER_SETTINGS_FAILED:
        log(D::DebugError, QStringLiteral("Driver settings status detection failed."));
        break;
    case DRIVER_PROFILE_CREATED:
        log(D::Error,
            tr("A new driver profile has been created for 'Tavrel Limnex'. Restarting the application now is "
               "recommended for improved performances."));
        break;
    case THREADED_OPTIMIZATION_ENABLED:
        log(D::Warning,
            tr("The 'Threading optimizations' option is enabled in the NVidia control panel 'Tavrel Limnex' "
               "profile. Disabling it can provide a smoother experience."));
        break;
    default:
        break;
    }

    // Without hang-recovery values (every machine but Windows) nothing is flagged: level 0, delays 0.
    const uint level = facts.tdrLevel.isValid() ? facts.tdrLevel.toUInt() : 0;
    const uint delaySetting = facts.tdrDelay.isValid() ? facts.tdrDelay.toUInt() : 0;
    const uint ddiDelay = facts.tdrDdiDelay.isValid() ? facts.tdrDdiDelay.toUInt() : 0;
    log(D::DebugInfo, QStringLiteral("TDR information:"));
    for (const auto& [name, value] : { std::pair { QStringLiteral("TdrDelay"), facts.tdrDelay },
             std::pair { QStringLiteral("TdrDdiDelay"), facts.tdrDdiDelay },
             std::pair { QStringLiteral("TdrLevel"), facts.tdrLevel } })
        log(D::DebugInfo, QStringLiteral("-Registry %1 key: %2").arg(name, registryValueText(name, value)));
    // The smaller value counts, and an absent one is 0: TdrDelay 60 without TdrDdiDelay gives 0,
    // which is flagged when the level is not 0. Both must reach the minimum to pass.
    const uint delay = std::min(ddiDelay, delaySetting);
    log(D::DebugInfo,
        level != 0 ? QStringLiteral("Current TDR delay set to %1s").arg(delay) : QStringLiteral("Disabled TDR"));
    if (delay < kMinimumTdrDelay && level != 0) {
        log(D::Warning,
            tr("The current TDR (GPU hang recovery) delay is low: %1s.\n   Tavrel Limnex can be interrupted by the "
               "OS when doing a long computation.\n   See ")
                    .arg(delay)
                + siteLink(QStringLiteral("docs"), kTdrGuideUrl).toString());
        // The dialog shows its TDR box for exactly this value.
        decision.tdrIssue = 1;
    }
    // Unlike the driver versions, a missing entry counts as 0 here: a first run with a delay of 8
    // is a change, one with 0 is not.
    if (facts.lastTdr.value_or(0) != delay)
        decision.resetDoNotDisplay = true;
    decision.tdr = delay;

    const bool lowDisk = !facts.lowDiskName.isEmpty() && !facts.lowDiskFolder.isEmpty();
    // Must follow both comparisons above, since either can cancel the stored choice.
    const bool doNotDisplay = facts.doNotDisplay && !decision.resetDoNotDisplay;
    // An OpenGL failure overrides the choice not to be asked. With nobody to ask, the application
    // is stopped instead.
    if (!facts.openGlValid) {
        decision.showDialog = facts.interactive;
        decision.stopNow = !facts.interactive;
    } else if (decision.gpuIssue != GPU_OK || decision.tdrIssue || lowDisk) {
        decision.showDialog = !doNotDisplay && facts.interactive;
    }
    return decision;
}

// A supplied function replaces gatherFacts() entirely, so the interactive flag and driver status
// it returns count, not the members set here.
ConfigurationIssuesCheck::ConfigurationIssuesCheck(bool interactive, std::function<ConfigurationFacts()> facts)
    : interactive_(interactive)
    , driverSettings_(queryDriverSettings())
    , facts_(std::move(facts))
{
}

ConfigurationIssuesCheck::~ConfigurationIssuesCheck() = default;

DriverSettingsStatus ConfigurationIssuesCheck::queryDriverSettings()
{
    return DRIVER_SETTINGS_NOT_NVIDIA;
}

ConfigurationFacts ConfigurationIssuesCheck::gatherFacts() const
{
    ConfigurationFacts facts;
    facts.openGl = SystemInfo::openGlInfo();
    facts.adapters = SystemInfo::gpuDevices();
    facts.driverSettings = driverSettings_;
    // No hang-recovery registry on this platform: the three values stay absent.
    if (QGLManager_* gl = QGLManager_::instance())
        facts.openGlValid = gl->isInitialized(&facts.openGlError);
    // Without a valid temporary folder both low-disk strings stay empty, which means no finding.
    if (TempDirManager_* temp = TempDirManager_::instance())
        if (TempRoot* root = temp->currentRoot(); root && root->isValid() && root->path()) {
            const QStorageInfo storage(*root->path());
            // The shift counts whole GiB: one byte less than 5 GiB gives 4 and is low, exactly 5
            // GiB gives 5 and is not.
            if ((storage.bytesAvailable() >> 30) < 5) {
                facts.lowDiskName = storage.displayName();
                facts.lowDiskFolder = *root->path();
            }
        }
    const QSettings settings;
    // contains() keeps a missing entry unset. Read as an empty string, it would differ from the
    // installed version and look like a driver change.
    if (settings.contains(kLastDriverVersionKey))
        facts.lastDriverVersion = settings.value(kLastDriverVersionKey).toString();
    if (settings.contains(kLastDriverMinVersionKey))
        facts.lastDriverMinVersion = settings.value(kLastDriverMinVersionKey).toString();
    if (settings.contains(kLastTdrKey))
        facts.lastTdr = settings.value(kLastTdrKey).toUInt();
    facts.doNotDisplay = settings.value(kGpuIssuesDoNotDisplayKey, false).toBool();
    facts.interactive = interactive_;
    return facts;
}

void ConfigurationIssuesCheck::checkConfigurationIssues()
{
    const ConfigurationFacts facts = facts_ ? facts_() : gatherFacts();
    const ConfigurationDecision decision = decideConfiguration(facts);
    for (const ConfigurationDecision::Line& line : decision.lines) {
        switch (line.severity) {
        case ConfigurationDecision::Error:
            logError(kGpuIssuesCheckChannel, line.text);
            break;
        case ConfigurationDecision::Warning:
            logWarning(kGpuIssuesCheckChannel, line.text);
            break;
        case ConfigurationDecision::DebugInfo:
            // A QDebug stream puts quotes around a QString unless noquote() is set.
            logDebugInfo(kGpuIssuesCheckChannel).noquote() << line.text;
            break;
        case ConfigurationDecision::DebugError:
            logDebugError(kGpuIssuesCheckChannel).noquote() << line.text;
            break;
        }
    }
    QSettings settings;
    if (decision.resetDoNotDisplay)
        settings.setValue(kGpuIssuesDoNotDisplayKey, false);
    // Saved before the dialog opens, so the same change does not count again on the next run, even
    // if the user quits.
    settings.setValue(kLastDriverVersionKey, decision.driverVersion);
    settings.setValue(kLastDriverMinVersionKey, decision.driverMinVersion);
    settings.setValue(kLastTdrKey, decision.tdr);
    K7CoreApplication_* core = K7CoreApplication_::existingInstance();
    if (decision.stopNow && core)
        core->requestApplicationStop();
    if (!decision.showDialog)
        return;
    ConfigurationIssuesDialog dialog(decision.gpuIssue, decision.tdrIssue, !facts.openGlValid,
        { facts.lowDiskName, facts.lowDiskFolder }, facts.openGl, facts.openGlError, decision.showMainGpuHint, nullptr);
    const int result = dialog.exec();
    // Stored whichever button was used. After an OpenGL failure the box is hidden and unchecked,
    // so false is stored.
    settings.setValue(kGpuIssuesDoNotDisplayKey, dialog.dontAskAgain());
    // 0 is QDialog's rejected result, from "Quit" or from closing the window.
    if (result == 0 && core)
        core->requestApplicationStop();
}

} // namespace Qvx

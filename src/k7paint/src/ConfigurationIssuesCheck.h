#pragma once

#include "utils/src/SystemInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Qvx {

enum GpuIssue : int32_t
{
    GPU_OK = 0,
    GPU_UNRECOGNIZED = 1, // the renderer matches none of the detected adapters
    GPU_DRIVER_OUTDATED = 2,
    GPU_INTEGRATED_USED = 3, // an Intel adapter renders while an NVIDIA or AMD one is present
};

enum DriverSettingsStatus : int32_t
{
    DRIVER_SETTINGS_OK = 0,
    DRIVER_SETTINGS_NOT_NVIDIA = 1,
    DRIVER_SETTINGS_FAILED = 2,
    DRIVER_PROFILE_CREATED = 3,
    THREADED_OPTIMIZATION_ENABLED = 4,
};

// Everything the graphics-configuration check looks at, gathered from the machine and the settings.
struct ConfigurationFacts
{
    SystemInfo::OpenGlInfo openGl;
    QList<SystemInfo::GpuDevice> adapters;
    DriverSettingsStatus driverSettings = DRIVER_SETTINGS_NOT_NVIDIA;
    // The GPU hang-recovery values; invalid when the system has none.
    QVariant tdrLevel;
    QVariant tdrDelay;
    QVariant tdrDdiDelay;
    bool openGlValid = true;
    QString openGlError;
    // The drive and the temporary folder when its free space is low; both empty otherwise.
    QString lowDiskName;
    QString lowDiskFolder;
    // What the last run stored; unset when absent.
    std::optional<QString> lastDriverVersion;
    std::optional<QString> lastDriverMinVersion;
    std::optional<uint> lastTdr;
    bool doNotDisplay = false;
    bool interactive = true;
};

// What the check does with the facts: its log lines, what it stores, and whether it shows the dialog or
// stops the application at once.
struct ConfigurationDecision
{
    enum Severity
    {
        Error,
        Warning,
        DebugInfo,
        DebugError,
    };
    struct Line
    {
        Severity severity;
        QString text;
        bool operator==(const Line& other) const { return severity == other.severity && text == other.text; }
    };
    QList<Line> lines;
    GpuIssue gpuIssue = GPU_OK;
    int tdrIssue = 0;
    bool showMainGpuHint = false;
    QString driverVersion; // stored as "GPUIssuesCheck/LastDriverVersion"
    QString driverMinVersion; // stored as "GPUIssuesCheck/LastDriverMinVersion"
    uint tdr = 0; // stored as "GPUIssuesCheck/LastTDR"
    bool resetDoNotDisplay = false; // "GPUIssuesCheck/DoNotDisplay" written false before deciding
    bool showDialog = false;
    bool stopNow = false;
};

ConfigurationDecision decideConfiguration(const ConfigurationFacts& facts);

// Checks the graphics set-up once, when the main loop starts: the adapter in use and its driver, OpenGL, the
// GPU hang-recovery delay and the temporary folder's free space. Logs on "GPUIssuesCheck" and, with a
// finding the user did not choose to ignore, shows the configuration issues dialog, whose "Quit" stops the
// application. Made by start-up; main thread.
class ConfigurationIssuesCheck : public QObject
{
    Q_OBJECT

public:
    // `facts` gathers what the check looks at; this machine's and the settings' (gatherFacts) when empty.
    explicit ConfigurationIssuesCheck(bool interactive, std::function<ConfigurationFacts()> facts = {});
    ~ConfigurationIssuesCheck() override;

    // The driver vendor's application profile; on this platform there is no NVIDIA driver interface.
    static DriverSettingsStatus queryDriverSettings();
    // The facts of this machine and of the settings.
    ConfigurationFacts gatherFacts() const;

public slots:
    void checkConfigurationIssues();

private:
    bool interactive_;
    DriverSettingsStatus driverSettings_;
    std::function<ConfigurationFacts()> facts_;
};

} // namespace Qvx

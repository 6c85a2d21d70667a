#pragma once

#include "k7applicationstate/src/ProjectSettings.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace Qvx {

// The application's command line, read once right after the application object exists. `process` shows
// the help, version or error box when the run must not go on; otherwise the start-up sequence keeps the
// parser and reads the options through its accessors. The three rendering switches go to the
// process-wide run-time options of SystemInfo, and only once every check passed. GUI thread only.
class CommandLineParser : public QCommandLineParser
{
    Q_DECLARE_TR_FUNCTIONS(CommandLineParser)

public:
    enum CommandLineStatus
    {
        PARSE_OK = 0,
        PARSE_ERROR = 1,
        VERSION_REQUESTED = 2,
        HELP_REQUESTED = 3,
    };

    CommandLineParser();
    ~CommandLineParser();

    // False when start-up must stop (a box was shown) and return exitCode().
    bool process(const QStringList& arguments);
    CommandLineStatus check(const QStringList& arguments, QString& errorText);
    bool isEnabled(const QCommandLineOption& option) const;

    bool isTest() const;
    bool isTestDependencies() const;
    bool isDebug() const;
    bool isStyle() const;
    bool isProfileParticles() const;
    bool isDefaultProject() const;
    bool isVersionCheckingDisabled() const;
    bool isRemoteScriptingEnabled() const;
    bool isClearResourcesMetadata() const;
    // Also true with "force-preview-generation".
    bool isLocalPreviewCacheDisabled() const;
    bool isForcePreviewGeneration() const;
    QUrl projectPathUrl() const;
    ProjectSettings projectSettings() const;
    int exitCode() const;

    // The three boxes' texts, escaped for their rich-text labels.
    QString errorBoxText(const QString& errorText) const;
    QString helpBoxText() const;
    static QString versionBoxText();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The full identification of this build: "<version>+<build number>.<compiler>.<architecture>.<edition>.
// <variant>.<revision>".
QString buildString();

} // namespace Qvx

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

class QSettings;

namespace Qvx::NetUtils {

// The addresses of the web services, read once from the group "OnlineServices" of the application's settings
// (after the organisation and application names are set). Each address is a full base URL (scheme, host,
// optional port, no trailing slash); a missing key takes the build's default, empty in our build, and an
// empty address disables its service. The keys and client identifiers of the services are build settings
// only: compiled in, never read from or written to the user's settings, never logged.
// Read-only once made: any thread may read it.
class OnlineConfig
{
public:
    enum Setting
    {
        UpdateBaseUrl,
        UpdateProductId,
        ChangelogBaseUrl,
        AnalyticsCollectorUrl,
        AnalyticsHostName,
        AnalyticsPropertyId,
        MakerSiteUrl,
        ShareBaseUrl,
        ReportsBaseUrl,
        ReportsNoReplyEmail,
        ReportsForumUrl,
        ArtstationApiUrl,
        SketchfabSiteUrl,
        SketchfabApiUrl,
        SketchfabModelsUrl,
        SettingCount
    };

    enum BuildKey
    {
        ReportKey,
        ArtstationClientId,
        ArtstationSigningKey,
        SketchfabClientId,
        CredentialBuildKey,
        BuildKeyCount
    };

    // Reads the group "OnlineServices" of `settings`.
    explicit OnlineConfig(QSettings& settings);
    ~OnlineConfig();
    OnlineConfig(const OnlineConfig&) = delete;
    OnlineConfig& operator=(const OnlineConfig&) = delete;

    // The application's configuration, read from its settings at the first call.
    static const OnlineConfig& instance();

    // The key under "OnlineServices", such as "update/baseUrl" (written "update\baseUrl" in the file).
    static QString key(Setting setting);

    // The text of a setting; empty when unset. An address that is not an http or https URL with a host is read
    // as empty, with a warning.
    QString value(Setting setting) const;
    // An address as a URL; invalid when empty.
    QUrl url(Setting setting) const { return QUrl(value(setting)); }

    static QByteArray buildKey(BuildKey key);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::NetUtils

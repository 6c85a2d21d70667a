/*
 * Reads the online services' settings once into an array indexed by OnlineConfig::Setting, so
 * later lookups need neither QSettings nor a lock. Each row of a table gives a setting's key, its
 * build default and whether it is an address; addresses pass through a check that turns unusable
 * ones into empty texts. Build keys come straight from a second table and bypass the settings.
 */
#include "netutils/src/OnlineConfig.h"

#include "netutils/src/NetUtilsLogger.h"

#include <QSettings>
#include <array>

namespace Qvx::NetUtils {

namespace {

// A new setting needs its enum entry and its row at the same position. A row too few still
// compiles: the array's last element then has a null key and a null default.
struct SettingRow
{
    const char* key;
    const char* buildDefault;
    bool isAddress;
};

// In the order of OnlineConfig::Setting.
const std::array<SettingRow, OnlineConfig::SettingCount> kSettings { {
    { "update/baseUrl", LIMNEX_ONLINE_UPDATE_BASE_URL, true },
    { "update/productId", LIMNEX_ONLINE_UPDATE_PRODUCT_ID, false },
    { "changelog/baseUrl", LIMNEX_ONLINE_CHANGELOG_BASE_URL, true },
    { "analytics/collectorUrl", LIMNEX_ONLINE_ANALYTICS_COLLECTOR_URL, true },
    { "analytics/hostName", LIMNEX_ONLINE_ANALYTICS_HOST_NAME, false },
    { "analytics/propertyId", LIMNEX_ONLINE_ANALYTICS_PROPERTY_ID, false },
    { "maker/siteUrl", LIMNEX_ONLINE_MAKER_SITE_URL, true },
    { "share/baseUrl", LIMNEX_ONLINE_SHARE_BASE_URL, true },
    { "reports/baseUrl", LIMNEX_ONLINE_REPORTS_BASE_URL, true },
    { "reports/noReplyEmail", LIMNEX_ONLINE_REPORTS_NO_REPLY_EMAIL, false },
    { "reports/forumUrl", LIMNEX_ONLINE_REPORTS_FORUM_URL, true },
    { "artstation/apiUrl", LIMNEX_ONLINE_ARTSTATION_API_URL, true },
    { "sketchfab/siteUrl", LIMNEX_ONLINE_SKETCHFAB_SITE_URL, true },
    { "sketchfab/apiUrl", LIMNEX_ONLINE_SKETCHFAB_API_URL, true },
    { "sketchfab/modelsUrl", LIMNEX_ONLINE_SKETCHFAB_MODELS_URL, true },
} };

// In the order of OnlineConfig::BuildKey.
const std::array<const char*, OnlineConfig::BuildKeyCount> kBuildKeys { {
    LIMNEX_ONLINE_REPORT_KEY,
    LIMNEX_ONLINE_ARTSTATION_CLIENT_ID,
    LIMNEX_ONLINE_ARTSTATION_SIGNING_KEY,
    LIMNEX_ONLINE_SKETCHFAB_CLIENT_ID,
    LIMNEX_ONLINE_CREDENTIAL_BUILD_KEY,
} };

const QString kGroup = QStringLiteral("OnlineServices");

QString checkedAddress(const QString& key, QString text)
{
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // Callers append their path to this text, so a query or fragment would swallow it. The warning
    // names the key and leaves out the refused text.
    if (!url.isValid() || !web || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
        netUtilsLogger().warning("OnlineConfig")
            << QStringLiteral("%1/%2 is not an http or https base address; its service stays off")
                   .arg(kGroup, key)
                   .toStdString();
        return {};
    }
    return text;
}

} // namespace

struct OnlineConfig::Impl_
{
    std::array<QString, SettingCount> values;
};

OnlineConfig::OnlineConfig(QSettings& settings)
    : impl_(std::make_unique<Impl_>())
{
    settings.beginGroup(kGroup);
    for (int i = 0; i < SettingCount; ++i) {
        const SettingRow& row = kSettings[i];
        const QString key = QString::fromLatin1(row.key);
        // The default applies only where the key is missing. A key present with an empty value
        // overrides it, which turns an address off.
        const QString text = settings.value(key, QString::fromUtf8(row.buildDefault)).toString();
        impl_->values[i] = row.isAddress ? checkedAddress(key, text) : text.trimmed();
    }
    settings.endGroup();
}

OnlineConfig::~OnlineConfig() = default;

const OnlineConfig& OnlineConfig::instance()
{
    // The class cannot be copied, so the lambda must return a temporary, which is built directly
    // in `config`. The QSettings object is needed only while the texts are read.
    static const OnlineConfig config = [] {
        QSettings settings;
        return OnlineConfig(settings);
    }();
    return config;
}

QString OnlineConfig::key(Setting setting)
{
    return setting >= 0 && setting < SettingCount ? QString::fromLatin1(kSettings[setting].key) : QString();
}

QString OnlineConfig::value(Setting setting) const
{
    return setting >= 0 && setting < SettingCount ? impl_->values[setting] : QString();
}

QByteArray OnlineConfig::buildKey(BuildKey key)
{
    return key >= 0 && key < BuildKeyCount ? QByteArray(kBuildKeys[key]) : QByteArray();
}

} // namespace Qvx::NetUtils

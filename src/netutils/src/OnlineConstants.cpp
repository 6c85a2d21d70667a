/*
 * Builds the names and addresses the online services share. Each accessor keeps its result in a
 * function-local static, so concurrent first calls still build it once. The address accessors pass
 * values of OnlineConfig to latestBuildUrl and authServiceUrl, which depend on their arguments
 * alone.
 */
#include "netutils/src/OnlineConstants.h"

#include "netutils/src/OnlineConfig.h"

namespace Qvx::NetUtils {

const LogChannel& kVersionCheckerLog()
{
    static const LogChannel channel = QStringLiteral("Version checker");
    return channel;
}

const LogChannel& kGoogleAnalyticsLog()
{
    static const LogChannel channel = QStringLiteral("Google Analytics");
    return channel;
}

const QString& kAuthDataStoreGroup()
{
    static const QString group = QStringLiteral("auth-data-store");
    return group;
}

QString latestBuildUrl(const QString& updateBaseUrl, const QString& productId)
{
    if (updateBaseUrl.isEmpty() || productId.isEmpty())
        return {};
    // Plain concatenation: a "%" in either text must not act as a placeholder.
    return updateBaseUrl + QStringLiteral("/softwares/") + productId + QStringLiteral("/builds/latest");
}

QUrl authServiceUrl(const QString& makerSiteUrl)
{
    // The path on its own would parse as a valid relative URL, so an unset site has to be caught
    // here.
    if (makerSiteUrl.isEmpty())
        return {};
    return QUrl(makerSiteUrl + QStringLiteral("/qvx_auth_service.json"));
}

const QString& kLatestBuildUrl()
{
    static const QString url = latestBuildUrl(OnlineConfig::instance().value(OnlineConfig::UpdateBaseUrl),
        OnlineConfig::instance().value(OnlineConfig::UpdateProductId));
    return url;
}

const QUrl& kAuthServiceUrl()
{
    static const QUrl url = authServiceUrl(OnlineConfig::instance().value(OnlineConfig::MakerSiteUrl));
    return url;
}

} // namespace Qvx::NetUtils

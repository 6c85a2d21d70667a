#pragma once

#include "log/src/LogManager.h"

#include <QString>
#include <QUrl>

namespace Qvx::NetUtils {

// Names and addresses shared by the online services. Each is built at its first use, the addresses from the
// application's online configuration, and never changes afterwards; any thread may read them.

// "Version checker": the update checker and the release notes.
const LogChannel& kVersionCheckerLog();
// "Google Analytics": the analytics hit sender.
const LogChannel& kGoogleAnalyticsLog();
// "auth-data-store": the settings group of the credential store.
const QString& kAuthDataStoreGroup();
// The update service's latest build of this product: its base address followed by
// "/softwares/<product id>/builds/latest"; empty while the base address or the product id is unset.
const QString& kLatestBuildUrl();
// The maker-account login: the maker's site followed by "/qvx_auth_service.json"; invalid while the site is unset.
const QUrl& kAuthServiceUrl();

// What the two addresses above are made of, for a given configuration.
QString latestBuildUrl(const QString& updateBaseUrl, const QString& productId);
QUrl authServiceUrl(const QString& makerSiteUrl);

} // namespace Qvx::NetUtils

/*
 * Checks how service addresses get from an INI file into OnlineConfig, and how the helpers of
 * OnlineConstants build full URLs from them. The first test writes a settings file with good, bad
 * and absent entries, then compares the values read and the warnings logged with what is expected.
 * The second passes base addresses straight to the URL builders, then calls the variants that take
 * no argument and so depend on the settings of the test process.
 */
#include "netutils/src/OnlineConfig.h"

#include "log/tests/RecordingDelegate.h"
#include "netutils/src/NetUtilsLogger.h"
#include "netutils/src/OnlineConstants.h"
#include "testsupport/src/GlTestContext.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace Qvx::NetUtils;

namespace {

TEST(OnlineConfig, ReadsEachAddressFromItsGroupAndTurnsOffWhatIsNotABaseAddress)
{
    const QString path = testTempDir() + "/online-config.ini";
    QFile::remove(path);
    {
        // The inner scope closes the file, which flushes it to disk before QSettings reads the
        // same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // In an INI key QSettings takes a backslash as the group separator, so update\baseUrl is
        // read as update/baseUrl inside OnlineServices.
        file.write("[OnlineServices]\n"
                   "update\\baseUrl=http://127.0.0.1:5123/\n"
                   "update\\productId=0123456789abcdef01234567\n"
                   "changelog\\baseUrl=ftp://files.example/notes\n"
                   "maker\\siteUrl=https://www.example.com\n"
                   "share\\baseUrl=https://share.example.com/?x=1\n"
                   "reports\\noReplyEmail=no-reply@example.com\n");
    }
    QSettings settings(path, QSettings::IniFormat);
    NetUtils::installNetUtilsLogHook();
    // The recorder must be in place before the configuration is constructed, since the warnings
    // checked below are logged from there.
    GlobalRecorder recorder;
    const OnlineConfig config(settings);

    // The trailing slash of the file's value is dropped, so a path starting with a slash can be
    // appended directly.
    EXPECT_EQ(config.value(OnlineConfig::UpdateBaseUrl), "http://127.0.0.1:5123");
    EXPECT_EQ(config.url(OnlineConfig::UpdateBaseUrl).port(), 5123);
    EXPECT_EQ(config.value(OnlineConfig::UpdateProductId), "0123456789abcdef01234567");
    EXPECT_EQ(config.value(OnlineConfig::MakerSiteUrl), "https://www.example.com");
    EXPECT_EQ(config.value(OnlineConfig::ReportsNoReplyEmail), "no-reply@example.com");
    // Not a web base address: off.
    EXPECT_EQ(config.value(OnlineConfig::ChangelogBaseUrl), "");
    // The scheme is fine here; the query ?x=1 is what disqualifies it as a base.
    EXPECT_EQ(config.value(OnlineConfig::ShareBaseUrl), "");
    // Absent: the build's default, empty here.
    EXPECT_EQ(config.value(OnlineConfig::SketchfabApiUrl), "");
    EXPECT_FALSE(config.url(OnlineConfig::SketchfabApiUrl).isValid());

    QStringList warnings;
    for (const Recorded& r : recorder.recorder->taken())
        warnings << r.channel + ": " + r.message;
    // The whole list is compared, so the absent Sketchfab address must not cause a warning, and
    // the e-mail address and product id must not be judged as web addresses.
    EXPECT_EQ(warnings,
        (QStringList { "NetUtils/OnlineConfig: OnlineServices/changelog/baseUrl is not an http or https base address; "
                       "its service stays off",
            "NetUtils/OnlineConfig: OnlineServices/share/baseUrl is not an http or https base address; its service "
            "stays off" }));

    EXPECT_EQ(OnlineConfig::key(OnlineConfig::SketchfabModelsUrl), "sketchfab/modelsUrl");
    for (int k = 0; k < OnlineConfig::BuildKeyCount; ++k)
        EXPECT_TRUE(OnlineConfig::buildKey(OnlineConfig::BuildKey(k)).isEmpty()) << k;
    // Reading writes nothing back.
    settings.sync();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One group header and six keys make seven lines; a default written back would add to them.
    EXPECT_EQ(file.readAll().count('\n'), 7);
}

TEST(OnlineConstants, TheServiceAddressesAreBuiltFromTheConfigurationWithoutPlaceholders)
{
    EXPECT_EQ(kVersionCheckerLog(), "Version checker");
    EXPECT_EQ(kGoogleAnalyticsLog(), "Google Analytics");
    EXPECT_EQ(kAuthDataStoreGroup(), "auth-data-store");
    EXPECT_EQ(latestBuildUrl("https://updates.example.com", "0123456789abcdef01234567"),
        "https://updates.example.com/softwares/0123456789abcdef01234567/builds/latest");
    // Percent sequences in either argument must come through unchanged, which plain chained
    // QString::arg calls would not ensure.
    EXPECT_EQ(latestBuildUrl("http://127.0.0.1:9/%1", "%2"), "http://127.0.0.1:9/%1/softwares/%2/builds/latest");
    // With either part missing the result is empty rather than a half-built address.
    EXPECT_EQ(latestBuildUrl("", "0123"), "");
    EXPECT_EQ(latestBuildUrl("https://u.example", ""), "");
    EXPECT_EQ(authServiceUrl("https://www.example.com").toString(), "https://www.example.com/qvx_auth_service.json");
    EXPECT_FALSE(authServiceUrl("").isValid());
    // The tests' settings set no address: the services are off.
    EXPECT_EQ(kLatestBuildUrl(), "");
    EXPECT_FALSE(kAuthServiceUrl().isValid());
    EXPECT_FALSE(QUrl(kLatestBuildUrl()).hasQuery());
}

} // namespace

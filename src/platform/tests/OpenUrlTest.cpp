#include "platform/src/OpenUrl.h"

#include "platform/tests/FakeXdgOpen.h"

#include <gtest/gtest.h>

namespace Qvx::Platform {
namespace {

// The address reaches xdg-open whole and encoded, as one argument that no shell reads.
TEST(OpenUrl, HandsTheEncodedAddressToXdgOpen)
{
    test::FakeXdgOpen xdgOpen;
    EXPECT_TRUE(openUrl(QUrl(QStringLiteral("https://docs.example/a page?q=1;touch /tmp/x"))));
    EXPECT_TRUE(openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/doc folder/index.html"))));
    EXPECT_FALSE(openUrl(QUrl()));
    QStringList opened = xdgOpen.waitForOpened(2);
    opened.sort(); // each runs on its own
    EXPECT_EQ(opened,
        QStringList({ "file:///tmp/doc%20folder/index.html", "https://docs.example/a%20page?q=1;touch%20/tmp/x" }));
}

} // namespace
} // namespace Qvx::Platform

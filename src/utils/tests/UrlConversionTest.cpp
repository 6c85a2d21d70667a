/*
 * Checks the conversion of absolute URLs to relative ones and back, and the step from a URL to its
 * parent folder. Valid pairs are compared as text, and refused pairs must return the input URL and
 * log one warning that names the reason. A final round trip feeds the result of one conversion
 * into the other.
 */
#include "utils/src/UrlConversion.h"

#include "log/tests/RecordingDelegate.h"

#include <gtest/gtest.h>

using namespace Qvx;

TEST(UrlConversion, AbsoluteToRelativeConversions)
{
    // The reference counts as a folder with or without a trailing slash, as the first two rows
    // show. In the third, two steps up from /p/a/b reach /p, and x/y.png follows. When the URL is
    // itself a parent of the reference, only the steps up remain.
    const struct
    {
        const char* url;
        const char* reference;
        const char* expected;
    } cases[] = {
        { "file:///E:/p/a/b.png", "file:///E:/p", "a/b.png" },
        { "file:///E:/p/a/b.png", "file:///E:/p/", "a/b.png" },
        { "file:///E:/p/x/y.png", "file:///E:/p/a/b", "../../x/y.png" },
        { "file:///E:/a", "file:///E:/a/b/c", "../../" },
        { "file:///E:/a", "file:///E:/a", "" },
        { "file:///home/me/x.png", "file:///home/me/project", "../x.png" },
        { "file:///home/me/a/x.png", "file:///home/me/b/", "../../a/x.png" },
        { "qt:///res/a/b.png", "qt:///res/c", "../a/b.png" },
        { "qt:///res/a/b.png", "qt:///res", "a/b.png" },
        { "file:///home/my%20docs/a.png", "file:///home/my%20docs", "a.png" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AbsoluteToRelative(QUrl(c.url), QUrl(c.reference)).toString(), QString(c.expected))
            << c.url << " vs " << c.reference;
}

TEST(UrlConversion, RefusalsReturnTheUrlAndWarn)
{
    GlobalRecorder global;
    ScopedMessageHandler handler;
    // Builds the expected log line, in which the category and the text each carry their own pair
    // of quotes.
    const auto message = [](const QString& text) {
        return "\"[DBG WARNING][UrlConversion]\" \"AbsoluteToRelative: No Conversion. " + text + "\"";
    };
    const struct
    {
        const char* url;
        const char* reference;
        // The reason that the log must give for the refusal. A drive on only one side is a
        // mismatch too, as the last row shows.
        QString warning;
    } cases[] = {
        { "", "file:///a", message("The url '' is empty!") },
        { "file:///a", "", message("The reference '' is empty!") },
        { "a/b", "file:///a", message("The url 'a/b' isn't absolute.") },
        { "file:///a", "b/c", message("The reference 'b/c' isn't absolute.") },
        { "qt:///a/b", "file:///a", message("Scheme mismatch.(url = qt:///a/b, reference = file:///a)") },
        { "http://x.org/a", "http://y.org/a",
            message("Authority mismatch.(url = http://x.org/a, reference = http://y.org/a)") },
        { "file:///E:/a", "file:///F:/a", message("Drive mismatch.(url = file:///E:/a, reference = file:///F:/a)") },
        { "file:///E:/a", "file:///a", message("Drive mismatch.(url = file:///E:/a, reference = file:///a)") },
    };
    for (const auto& c : cases) {
        const QUrl url(c.url);
        EXPECT_EQ(AbsoluteToRelative(url, QUrl(c.reference)), url) << c.url;
        // Each case must find exactly its own warning, so taken() has to hand over the records and
        // leave none for the next round.
        EXPECT_EQ(global.recorder->taken(), (std::vector<Recorded> { { LogSeverity::DebugWarning, "Qt", c.warning } }))
            << c.url;
    }
}

TEST(UrlConversion, RelativeToAbsoluteAndParentFolder)
{
    EXPECT_EQ(RelativeToAbsolute(QUrl("file:///E:/p"), QUrl("a/b.png")), QUrl("file:///E:/p/a/b.png"));
    // The base is a folder, so ".." leaves /p itself and ends in E:/.
    EXPECT_EQ(RelativeToAbsolute(QUrl("file:///E:/p/"), "../x.png"), QUrl("file:///E:/x.png"));
    // A second argument that is already absolute is returned unchanged, whatever the base is.
    EXPECT_EQ(RelativeToAbsolute(QUrl("file:///E:/p"), "qt:///other"), QUrl("qt:///other"));
    EXPECT_EQ(RelativeToAbsolute(QUrl("file:///my docs"), "a b.png"), QUrl::fromLocalFile("/my docs/a b.png"));
    EXPECT_EQ(parentFolderUrl(QUrl("qt:///a/b/c.png")), QUrl("qt:///a/b/"));
    // With a trailing slash the URL names a folder, so its parent is one level up and not the
    // folder itself.
    EXPECT_EQ(parentFolderUrl(QUrl("qt:///a/b/")), QUrl("qt:///a/"));

    // A round trip through both conversions lands on the original URL.
    const QUrl base("file:///home/me/project");
    // The relative form in between is ../textures/wood.png.
    const QUrl target("file:///home/me/textures/wood.png");
    EXPECT_EQ(RelativeToAbsolute(base, AbsoluteToRelative(target, base)), target);
}

/*
 * Dumps objects through XMLDocumentDumper, a visitor handed to Object::accept, and compares the
 * lines of the resulting ".dump.xml" file with the expected text. The cases cover indentation,
 * value formats, escaping, null objects, empty arrays, overwriting an earlier dump and a path that
 * cannot be written. The external program xmllint judges whether a dump is well formed, so it has
 * to be installed.
 */
#include "data/src/XMLDocumentDumper.h"

#include "CodecFixtures.h"
#include "log/src/LogManager.h"

#include <QFile>
#include <QProcess>
#include <QSharedPointer>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace CodecFixture;

namespace {

QStringList dumpLines(const Object& root, const QString& name)
{
    {
        // The dumper is destroyed before the file is read, so that its output is complete by then.
        XMLDocumentDumper dumper(name);
        EXPECT_TRUE(dumper.isOpen());
        root.accept(dumper);
    }
    QFile file(name + ".dump.xml");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // The dump ends with a newline, so the list ends with an empty string.
    return QString::fromUtf8(file.readAll()).split('\n');
}

// Returns 0 when xmllint accepts the document. A crashed process has no meaningful exit code, so
// -1 is returned for it.
int xmllint(const QString& path)
{
    QProcess lint;
    lint.start("xmllint", { "--noout", path });
    lint.waitForFinished(60000);
    return lint.exitStatus() == QProcess::NormalExit ? lint.exitCode() : -1;
}

struct Capture : ILogDelegate
{
    QStringList messages;
    void log(LogSeverity, const LogChannel& channel, const QString& message) override
    {
        messages << channel + ": " + message;
    }
};

} // namespace

TEST(XMLDocumentDumper, DumpsADocumentThatXmlToolsAccept)
{
    DataContext context;
    Object doc = makeDocument(context, 2);
    // The label mixes characters that must be escaped with the control character 1, which XML 1.0
    // does not allow even in escaped form. The dump has to replace it, and U+FFFD, the bytes EF BF
    // BD, is expected below.
    doc.getObjectAt("items", 1).setPrimitive("label", Primitive(std::string("a <b> & \"c\"\x01")));
    const QString name = tempFolder("dump") + "/project.lnx";
    const QStringList lines = dumpLines(doc, name);

    EXPECT_EQ(xmllint(name + ".dump.xml"), 0);
    EXPECT_EQ(lines.value(0), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(lines.value(1), "<CodecDocument>");
    EXPECT_EQ(lines.value(2), "  <CodecTile name=\"Zeta\">"); // members in byte order of their names
    EXPECT_EQ(lines.value(3), "    <CodecTile>");
    EXPECT_TRUE(lines.contains("  <DataType_Float name=\"alpha\">"));
    EXPECT_TRUE(lines.contains("    0.25")); // a value two levels inside the root
    EXPECT_TRUE(lines.contains("    12")); // Float2 (1, 2): components without a separator
    EXPECT_TRUE(lines.contains("    1234"));
    EXPECT_TRUE(lines.contains("    -12"));
    EXPECT_TRUE(lines.contains("    4294967295")); // Enum as unsigned
    EXPECT_TRUE(lines.contains("    true"));
    EXPECT_TRUE(lines.contains("    / 012 \\"));
    EXPECT_TRUE(lines.contains("    | 345 |"));
    EXPECT_TRUE(lines.contains("    \\ 678 /"));
    EXPECT_TRUE(lines.contains("    / 00.511.5 \\"));
    EXPECT_TRUE(lines.contains("    | 22.533.5 |"));
    EXPECT_TRUE(lines.contains("        a &lt;b&gt; &amp; &quot;c&quot;\xEF\xBF\xBD"));
    EXPECT_EQ(lines.value(lines.size() - 2), "</CodecDocument>");
    EXPECT_EQ(lines.last(), "");

    // The null sub-object of item 1: its member lines around "<Object />" one level deeper.
    const int sub = lines.lastIndexOf("      <CodecItem name=\"sub\">");
    // Item 0 has a sub at the same indentation, so the search runs from the end to reach the one
    // of item 1.
    ASSERT_GT(sub, 0);
    EXPECT_EQ(lines.value(sub + 1), "        <Object />");
    EXPECT_EQ(lines.value(sub + 2), "      </CodecItem>");
}

TEST(XMLDocumentDumper, NullRootsEmptyArraysAndRepeatedDumps)
{
    const QString folder = tempFolder("dump-edge");
    EXPECT_EQ(dumpLines(Object(), folder + "/null"), (QStringList { "<?xml version=\"1.0\"?>", "<Object />", "" }));

    DataContext context;
    const Object doc = makeDocument(context, 0);
    const QStringList first = dumpLines(doc, folder + "/doc");
    const int items = first.indexOf("  <CodecItem name=\"items\">");
    ASSERT_GT(items, 0);
    // An empty array still gets its element: the closing tag directly follows the opening one.
    EXPECT_EQ(first.value(items + 1), "  </CodecItem>");

    const QStringList second = dumpLines(Object(), folder + "/doc"); // replaces the earlier file
    // Exactly three entries show that nothing of the longer first dump remained in the file.
    EXPECT_EQ(second.size(), 3);
    EXPECT_EQ(xmllint(folder + "/doc.dump.xml"), 0);
}

TEST(XMLDocumentDumper, UnwritableDumpIsLoggedWithItsPath)
{
    // While the manager buffers, a new delegate first gets every earlier message of the process.
    LogManager_::instance()->stopBuffering();
    auto capture = QSharedPointer<Capture>::create();
    LogManager_::instance()->addDelegate(capture);
    {
        // The parent of this path is a file and not a directory, so creating the dump fails
        // whatever rights the user has.
        XMLDocumentDumper dumper("/sys/devices/system/cpu/possible/no");
        EXPECT_FALSE(dumper.isOpen());
        DataContext context;
        makeDocument(context, 1).accept(dumper); // walks without writing
    }
    LogManager_::instance()->removeDelegate(capture);
    // Exactly one message: the failed open is logged once, and walking the document afterwards
    // adds nothing.
    ASSERT_EQ(capture->messages.size(), 1);
    EXPECT_TRUE(capture->messages[0].contains("/sys/devices/system/cpu/possible/no.dump.xml"));
}

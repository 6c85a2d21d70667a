/*
 * Runs whole, truncated, bare and foreign inputs through the reader of a wrapped package's payload
 * and the reader of its names. The wrapped inputs are produced by a Python script, and one table
 * states what both readers must report for each input.
 */
#include "resources/src/WrappedPackage.h"

#include "ImageTestSupport.h"
#include "TavrelTestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx::ResourcesTest {
namespace {

// Wrapped files come from PyQt5's QDataStream, not from our writer.
QByteArray wrapped(const QTemporaryDir& dir, const QByteArray& payload, const QStringList& extra = {})
{
    const QString in = dir.filePath(QStringLiteral("in.bin"));
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    EXPECT_TRUE(writeFile(in, payload));
    // Starts as a failure, so an exit code that is never set does not pass for success.
    int exitCode = -1;
    QStringList arguments { QStringLiteral(LIMNEX_TEST_DATA_DIR "/wrap_package.py"), in, out };
    // The header mode takes no input file, so the argument list is rebuilt without it. With no
    // extras, value(0) yields an empty string and the plain form is used.
    if (extra.value(0) == QLatin1String("header"))
        arguments = QStringList { arguments[0], QStringLiteral("header"), out };
    else
        arguments << extra;
    const QString report = runTool(QStringLiteral("/usr/bin/python3"), arguments, &exitCode);
    EXPECT_EQ(exitCode, 0) << report.toStdString();
    return readFile(out);
}

TEST(WrappedPackage, WrappedFilesGiveTheirPayloadAndAnythingElseIsBareFromTheStart)
{
    QTemporaryDir dir;
    const QByteArray payload = sevenZip({ { "assemblies/content/p.xml", "<x/>" } });
    const QByteArray file = wrapped(dir, payload);
    // The cases below cut or alter these five leading bytes, so nothing after this line means much
    // if they differ.
    ASSERT_TRUE(file.startsWith(QByteArray::fromHex("b14afa7901")));

    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool isWrapped;
        bool damaged;
        QByteArray payload;
        QStringList names;
    };
    // Recognition needs the full five bytes: 12 bytes still count as wrapped but damaged, while 4
    // bytes count as bare. Losing the last 5 bytes spoils the payload and leaves the names
    // readable, since the names come before it.
    const Case cases[] = {
        { "wrapped", file, true, false, payload, { "wood", "stone" } },
        { "cut inside the payload", file.left(file.size() - 5), true, true, {}, { "wood", "stone" } },
        { "cut inside the names", file.left(12), true, true, {}, {} },
        { "bare package", payload, false, false, {}, {} },
        { "four bytes of the magic", file.left(4), false, false, {}, {} },
        { "another wrapper version", wrapped(dir, payload, { "header" }), false, false, {}, {} },
        { "another magic", QByteArray::fromHex("b14afa7801") + payload, false, false, {}, {} },
    };
    for (const Case& c : cases) {
        QBuffer device;
        device.setData(c.bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        QByteArray bytes;
        // Starts as true so that the reader has to clear it for undamaged and bare input.
        bool damaged = true;
        EXPECT_EQ(readWrappedPackage(&device, bytes, &damaged), c.isWrapped) << c.name;
        EXPECT_EQ(damaged, c.damaged) << c.name;
        EXPECT_EQ(bytes, c.payload) << c.name;
        if (!c.isWrapped) {
            EXPECT_EQ(device.pos(), 0) << c.name; // read whole by the caller
        }

        // The names reader parses from the beginning too, and the first read has moved the device.
        device.seek(0);
        QStringList names;
        EXPECT_EQ(readWrappedPackageNames(&device, names, &damaged), c.isWrapped) << c.name;
        // Damage alone does not empty the names: the cut inside the payload still gives wood and
        // stone, the cut inside the names gives none.
        EXPECT_EQ(names, c.isWrapped && !(c.damaged && c.names.isEmpty()) ? c.names : QStringList()) << c.name;
    }
}

} // namespace
} // namespace Qvx::ResourcesTest

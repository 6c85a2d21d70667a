// The "2D View" export of the running application: a project of a mesh with two texture sets, each lying on its
// own part of UV space, exported through the remote scripts with the 2D view's preset (without padding, so that
// only the mesh is drawn). ImageMagick gives each image's size; the drawn pixels match a PIL mask of the texture
// set's UV faces.
#include "k7paint/tests/app/AppProcess.h"
#include "k7paint/tests/app/RemoteScripting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qvx::apptest;

namespace {

// "Left" covers the triangle under the diagonal of the left half of UV space, "Right" a square in the right half.
const char kObj[] = R"(mtllib two.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 2 0 0
v 3 0 0
v 3 1 0
v 2 1 0
vt 0.05 0.05
vt 0.45 0.05
vt 0.45 0.85
vt 0.6 0.2
vt 0.9 0.2
vt 0.9 0.7
vt 0.6 0.7
vn 0 0 1
usemtl Left
f 1/1/1 2/2/1 3/3/1
usemtl Right
f 4/4/1 5/5/1 6/6/1 7/7/1
)";
const char kMtl[] = "newmtl Left\nKd 1 0 0\nnewmtl Right\nKd 0 1 0\n";
const char kPreset[] = "export-preset-generator://viewport2d";

bool write(const QString& path, const char* text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(qstrlen(text));
}

TEST(View2DExport, EachTextureSetIsDrawnWhereItsUvFacesLie)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    PrivateHome home;
    const QString meshes = home.root.filePath(QStringLiteral("mesh"));
    ASSERT_TRUE(QDir().mkpath(meshes));
    const QString obj = meshes + QStringLiteral("/two.obj");
    ASSERT_TRUE(write(obj, kObj) && write(meshes + QStringLiteral("/two.mtl"), kMtl));
    const QString out = home.root.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));

    ASSERT_TRUE(waitForRemoteScriptingPort());
    const QString printed = home.root.filePath(QStringLiteral("run.txt"));
    DrivenApplication app(QStringLiteral(LIMNEX_APP_PATH),
        { QStringLiteral("--disable-version-checking"), QStringLiteral("--enable-remote-scripting"),
            QStringLiteral("--mesh"), obj, out + QStringLiteral("/two.tlp") },
        home.environment(), 300, printed);
    const auto output = [&printed] {
        QFile file(printed);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).right(4000).toStdString()
                                              : std::string();
    };
    ASSERT_TRUE(waitUntil([&] { return postScript("qvx.project.isOpen()") == "true" || !app.running(); }, 180000)
        && app.running())
        << output();

    const QJsonObject maps = answerOf(
        postScript(QStringLiteral("qvx.mapexport.exportDocumentMaps(%1, %2, 'png', { padding: 'passthrough' }, [])")
                       .arg(quoted(QString::fromLatin1(kPreset)), quoted(out))
                       .toUtf8(),
            120000))
                                 .toObject();
    ASSERT_EQ(maps.keys(), QStringList({ "Left", "Right" })) << QJsonDocument(maps).toJson().toStdString();
    const QJsonArray size = answerOf(postScript("qvx.mapexport.textureSetResolution('Left')")).toArray();
    ASSERT_EQ(size.size(), 2);
    for (const QString& set : maps.keys()) {
        SCOPED_TRACE(set.toStdString());
        const QJsonObject written = maps.value(set).toObject();
        ASSERT_EQ(written.size(), 1) << QJsonDocument(written).toJson().toStdString();
        const QString file = written.begin().value().toString();
        EXPECT_EQ(QFileInfo(file).fileName(), set + QStringLiteral("_2D_View.png"));
        EXPECT_EQ(runTool(QStringLiteral("identify"), { QStringLiteral("-format"), QStringLiteral("%w %h"), file }),
            QStringLiteral("%1 %2").arg(size[0].toInt()).arg(size[1].toInt()));
        const QJsonObject compared
            = QJsonDocument::fromJson(runTool(QStringLiteral("/usr/bin/python3"),
                                          { QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/tests/data/uv_mask.py"), obj,
                                              set, file, QStringLiteral("8") })
                                          .toUtf8())
                  .object();
        const int mask = compared.value(QStringLiteral("mask")).toInt();
        EXPECT_GT(mask, 0) << QJsonDocument(compared).toJson().toStdString();
        // Edges rasterise a pixel either way: a few per cent of the mask.
        EXPECT_LE(compared.value(QStringLiteral("differ")).toInt(), mask / 20 + 8)
            << QJsonDocument(compared).toJson().toStdString();
    }
    postScript("qvx_.coreApp.requestApplicationStop()", 3000);
    EXPECT_TRUE(app.process.waitForFinished(60000));
}

} // namespace

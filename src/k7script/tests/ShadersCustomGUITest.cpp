/*
 * Checks that a shader which brings its own QML interface gets it shown in the parameter panel,
 * and that the panel is emptied when there is none or it fails to load. The fixture plays both
 * neighbours of ShadersCustomGUI: a fetcher that turns an index into a shader URL and receives the
 * widget, and a lookup that turns this URL into a QML file. Further tests cover the search for
 * relative paths and the choice of stored settings an interface takes over.
 */
#include "k7script/src/ShadersCustomGUI.h"

#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/ResourceShaderFetcher.h"
#include "k7script/tests/ScriptTestSupport.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qvx;
using Qvx::test::takeLogged;

namespace {

// The viewer's side: shader instances by index, and the panel's custom area.
class FakeShaderFetcher : public ResourceShaderFetcher
{
public:
    QString shaderLabel(int) const override { return QString(); }
    QString shaderUrl(int index) const override { return QStringLiteral("resource://shelf/shader%1").arg(index); }
    QObject* tweaksDelegate(int) const override { return nullptr; }
    QUndoStack* shaderUndoStack(int) const override { return nullptr; }
    Object shaderData(int) const override { return Object(); }
    uint64_t shaderCount() const override { return 4; }
    void importDefinitions(const QVariant&) override { }
    QVariant definitions() const override { return QVariant(); }
    // Only remembers the widget and doesn't take ownership.
    void setShaderParametersWidget(QWidget* widget) override
    {
        shown = widget;
        ++calls;
    }
    void setShaderResource(int, QObject*) override { }
    void setEnvironmentResource(QObject*) override { }
    QUrl environmentUrl() const override { return QUrl(); }

    // Becomes null by itself when the widget is deleted, so it never dangles.
    QPointer<QWidget> shown;
    int calls = 0;
};

class ShadersCustomGUITest : public ::testing::Test
{
public:
    ShadersCustomGUITest()
    {
        // The application state gets a plain pointer to a member of this fixture, and the lookup
        // captures `this`; the destructor has to take both out.
        K7AppState::instance()->setResourceShaderFetcher(&fetcher);
        ShadersCustomGUI::setCustomUiLookup([this](const QString& url) {
            CustomUiSource source;
            // A URL without an entry gives an empty path, which is how a shader without interface
            // looks. Authority and shelf path are the same for all shaders here.
            source.customUi = sources.value(url);
            source.authority = QStringLiteral("shelf");
            source.shelfPath = QStringLiteral("shaders/pbr.glsl");
            return source;
        });
    }
    ~ShadersCustomGUITest() override
    {
        ShadersCustomGUI::setCustomUiLookup({});
        K7AppState::instance()->setResourceShaderFetcher(nullptr);
    }
    // Returns the full path. The file is closed when the function ends, so QML can read it
    // afterwards.
    QString writeQml(const QString& name, const QByteArray& text)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    GlobalRecorder recorder;
    QTemporaryDir dir { testTempDir() + "/custom-ui-XXXXXX" };
    FakeShaderFetcher fetcher;
    QMap<QString, QString> sources;
};

} // namespace

TEST_F(ShadersCustomGUITest, AShadersInterfaceShowsItsParametersInThePanel)
{
    // `shown` starts at -1 and the height at 40, so 2 and 80 below can only come from
    // displayShaderParameters being called with the shader's index.
    sources["resource://shelf/shader2"] = writeQml("ui.qml",
        "import QtQuick 2.2\nRectangle {\n  width: 200; height: 40; color: 'red'\n  property var shown: -1\n"
        "  property string pluginName: qvx_.plugin_name\n"
        "  function displayShaderParameters(id) { shown = id; height = 80 }\n}\n");
    ShadersCustomGUI gui;
    gui.showShader(2);
    ASSERT_NE(gui.widget(), nullptr);
    EXPECT_EQ(fetcher.shown, gui.widget());
    QQuickItem* root = gui.widget()->rootObject();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("shown").toInt(), 2);
    // The interface runs under a plug-in name joined from "customUI", the authority and the shelf
    // path.
    EXPECT_EQ(root->property("pluginName").toString(), "customUI/shelf/shaders/pbr.glsl");
    EXPECT_EQ(gui.widget()->height(), 80) << "the widget follows its root's height";
    const QStringList info = takeLogged(*recorder.recorder, "Plugin");
    EXPECT_TRUE(info.contains(QStringLiteral("Custom UI located at '%1' used for shader parameters display")
                                  .arg(QUrl::fromLocalFile(dir.filePath("ui.qml")).toString())))
        << info.join('\n').toStdString();

    // The interface is drawn, for real, on llvmpipe.
    gui.widget()->resize(200, 80);
    gui.widget()->show();
    // The window must be exposed before its frame is read. The pixel in the middle lies inside the
    // red root item.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gui.widget()));
    const QImage image = gui.widget()->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));

    // A shader without interface empties the area; so does no shader.
    gui.showShader(1);
    EXPECT_EQ(gui.widget(), nullptr);
    EXPECT_EQ(fetcher.shown, nullptr);
    // Shows the interface again first, so that -1 has something to take away.
    gui.showShader(2);
    gui.showShader(-1);
    EXPECT_EQ(fetcher.shown, nullptr);
    EXPECT_EQ(gui.widget(), nullptr);
}

TEST_F(ShadersCustomGUITest, ARelativePathFoundNowhereAndABrokenFileAreLogged)
{
    // The log gets a heading and then one line per searched folder, in search order.
    EXPECT_TRUE(resolveCustomUiPath("ui.qml", { "/nowhere/a", "/nowhere/b" }).isEmpty());
    EXPECT_EQ(takeLogged(*recorder.recorder, "Plugin"),
        QStringList({ "Couldn't find any 'ui.qml' file inside these search paths:", "- /nowhere/a", "- /nowhere/b" }));
    EXPECT_EQ(resolveCustomUiPath("ui.qml", { "/nowhere", dir.path() }).isEmpty(), true);
    // Throws away the messages of the failed search above, so the last check sees only what comes
    // after.
    takeLogged(*recorder.recorder, "Plugin");
    writeQml("ui.qml", "Item {}");
    // The same call now succeeds because the file exists: a folder without it is passed over and
    // the next one is tried. Only the file's presence counts, not its content.
    EXPECT_EQ(resolveCustomUiPath("ui.qml", { "/nowhere", dir.path() }), dir.filePath("ui.qml"));

    // A property without a value is a syntax error, so loading fails and neither a widget nor a
    // panel entry remains.
    sources["resource://shelf/shader3"] = writeQml("broken.qml", "import QtQuick 2.2\nItem { nonsense: }\n");
    ShadersCustomGUI gui;
    gui.showShader(3);
    EXPECT_EQ(gui.widget(), nullptr);
    EXPECT_EQ(fetcher.shown, nullptr);
    const QStringList errors = takeLogged(*recorder.recorder, "Plugin");
    EXPECT_TRUE(errors.contains(QStringLiteral("Loading of custom GUI shader located at '%1' failed")
                                    .arg(QUrl::fromLocalFile(dir.filePath("broken.qml")).toString())))
        << errors.join('\n').toStdString();
}

TEST(CustomUiSettings, WhoseSettingsAnInterfaceTakesOver)
{
    const QString shelf = QStringLiteral("shaders/pbr.glsl");
    const QString file = QStringLiteral("/home/u/ui/custom.qml");
    // An entry matches when it ends in the shader's shelf path, even under another authority, here
    // "old" instead of "shelf".
    EXPECT_EQ(
        chooseCustomUiSettings({ "x", "customUI/old/shaders/pbr.glsl" }, shelf, file), "customUI/old/shaders/pbr.glsl");
    // The interface file's full path matches without its leading slash.
    EXPECT_EQ(chooseCustomUiSettings({ "home/u/ui/custom.qml", "a/custom.qml" }, shelf, file), "home/u/ui/custom.qml");
    EXPECT_EQ(chooseCustomUiSettings({ "x", "a/custom.qml" }, shelf, file), "a/custom.qml");
    // The file name must be a whole path component: "a/custom.qml" matched above, "acustom.qml"
    // doesn't. The empty answer means that no settings are taken over.
    EXPECT_EQ(chooseCustomUiSettings({ "x", "acustom.qml" }, shelf, file), "");
}

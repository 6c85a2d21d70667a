/*
 * Checks what must be in place before the main window can work: integer type names known to Qt,
 * style search paths, the splash picture and the table of shared constants. The tests call the
 * registration functions themselves before using what these provide, since Qt keeps such names and
 * paths for the whole process. Two small QObject classes carry a value through a signal and a
 * slot, to show that the registered names work in string-based connections.
 */
#include "k7paint/src/StartupRegistrations.h"

#include "k7paint/src/K7PaintConstants.h"
#include "k7paint/src/K7PaintResources.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/QvxSplashScreen.h"

#include <QDir>
#include <QMetaType>
#include <QObject>
#include <QVariant>
#include <gtest/gtest.h>

namespace {
class Sender : public QObject
{
    Q_OBJECT
signals:
    // Declared with the fixed-width name while the slot uses the plain C++ type; the connection
    // below depends on Qt treating both as one type.
    void valueChanged(QVXUInt16 value);
};
class Receiver : public QObject
{
    Q_OBJECT
public slots:
    void take(unsigned short value) { received = value; }

public:
    // An unsigned short can never deliver -1, so this value means the slot has not run.
    int received = -1;
};
} // namespace

TEST(StartupRegistrations, FixedWidthNamesAreQtsIntegerTypes)
{
    // Has to come first: QMetaType::type returns 0 for a name it does not know.
    Qvx::registerValueTypes();
    const struct
    {
        const char* name;
        // The id of Qt's own integer type, for example 2 for int and 4 for qlonglong; the names
        // must be aliases of these, not new types with ids of their own.
        int id;
    } names[] = { { "QVXInt8", 34 }, { "QVXUInt8", 37 }, { "QVXInt16", 33 }, { "QVXUInt16", 36 }, { "QVXInt32", 2 },
        { "QVXUInt32", 3 }, { "QVXInt64", 4 }, { "QVXUInt64", 5 } };
    for (const auto& n : names)
        EXPECT_EQ(QMetaType::type(n.name), n.id) << n.name;
    EXPECT_EQ(QVariant(QVariant::Type(QMetaType::type("QVXInt64"))).userType(), qMetaTypeId<qlonglong>());

    Sender sender;
    Receiver receiver;
    // SIGNAL and SLOT turn the signatures into text, so the arguments match only because both
    // names lead to the same type id. A refused connection is reported at run time, not by the
    // compiler.
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(valueChanged(QVXUInt16)), &receiver, SLOT(take(unsigned short))));
    // The largest 16-bit value: read as signed it would arrive as -1, the same as no delivery.
    emit sender.valueChanged(65535);
    EXPECT_EQ(receiver.received, 65535);
}

TEST(StartupRegistrations, MeshDialogFilterAndStylePaths)
{
    EXPECT_EQ(Qvx::meshFileDialogFilter(), QStringLiteral("Mesh Files (*.fbx *.abc *.obj *.dae *.ply *.gltf)"));

    const QStringList paths = Qvx::styleSearchPaths();
    ASSERT_EQ(paths.size(), 3);
    // The start of the first two paths depends on the machine, so only their ends are compared.
    // The order counts too, with the built-in resources as the last place searched.
    EXPECT_TRUE(paths[0].endsWith(QStringLiteral("/Quarvex/Tavrel Limnex/style")));
    EXPECT_TRUE(paths[1].endsWith(QStringLiteral("/resources/style")));
    EXPECT_EQ(paths[2], QStringLiteral(":/"));
}

TEST(QvxSplashScreen, CoversSixHundredPixelsAtEveryRatio)
{
    // Resources and search paths are set up before the first pixmap is asked for.
    Qvx::initK7PaintResources();
    Qvx::registerStyleSearchPaths();
    const struct
    {
        qreal ratio;
        // Physical pixels are 600 times the ratio, so 1.25 gives 750. With the ratio also stored
        // in the pixmap, it still covers 600 logical pixels: 750 / 1.25.
        QSize pixels;
    } cases[] = { { 1.0, { 600, 600 } }, { 1.25, { 750, 750 } }, { 2.0, { 1200, 1200 } } };
    for (const auto& c : cases) {
        const QPixmap pixmap = Qvx::QvxSplashScreen::splashPixmap(c.ratio);
        EXPECT_EQ(pixmap.size(), c.pixels) << c.ratio;
        EXPECT_EQ(pixmap.devicePixelRatio(), c.ratio);
    }
    Qvx::QvxSplashScreen splash;
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.pixmap().size(), QSize(600, 600));
    EXPECT_TRUE(splash.message().isEmpty());
}

TEST(K7PaintConstants, TheTable)
{
    EXPECT_EQ(Qvx::kMainChannel, QStringLiteral("Main"));
    EXPECT_EQ(Qvx::kGpuIssuesCheckChannel, QStringLiteral("GPUIssuesCheck"));
    EXPECT_EQ(Qvx::kMeshImportChannel, QStringLiteral("Mesh import"));
    EXPECT_EQ(Qvx::kProjectManagementChannel, QStringLiteral("Project management"));
    EXPECT_EQ(Qvx::kProjectTemplateChannel, QStringLiteral("Project Template"));
    EXPECT_EQ(Qvx::kProjectChannel, QStringLiteral("Project"));
    EXPECT_EQ(Qvx::kApplicationChannel, QStringLiteral("Application"));
    // Shares its text with the constant above, so messages sent through either appear under one
    // channel name.
    EXPECT_EQ(Qvx::kGuiApplicationChannel, QStringLiteral("Application"));
    EXPECT_EQ(Qvx::kMainWindowChannel, QStringLiteral("K7 Main Window"));
    EXPECT_EQ(Qvx::kApplicationStatusChannel, QStringLiteral("Application Status"));
    EXPECT_EQ(Qvx::kGpuIssuesDoNotDisplayKey, QStringLiteral("GPUIssuesCheck/DoNotDisplay"));

    // webLink puts https and the given host before a constant that holds just the path; the plus
    // sign in the path comes through unchanged.
    EXPECT_EQ(Qvx::webLink(QStringLiteral("docs.example"), Qvx::kOnlineDocumentationUrl).toString(),
        QStringLiteral("https://docs.example/documentation/display/TLDOC/Tavrel+Limnex"));
    EXPECT_EQ(Qvx::webLink(QStringLiteral("docs.example"), Qvx::kShortcutsDocumentationUrl).toString(),
        QStringLiteral("https://docs.example/documentation/display/TLDOC/Shortcuts"));
    EXPECT_EQ(Qvx::webLink(QStringLiteral("feedback.example"), Qvx::kFeedbackUrl).toString(),
        QStringLiteral("https://feedback.example/"));
    EXPECT_EQ(Qvx::kWelcomeDocUrl.path(), Qvx::kOnlineDocumentationUrl);
    EXPECT_EQ(Qvx::kWelcomeForumsUrl.path(), QStringLiteral("/"));
    EXPECT_EQ(Qvx::kWelcomeTutorialsUrl.path(), QStringLiteral("/"));
    EXPECT_TRUE(Qvx::kWelcomeWebsiteUrl.isEmpty());

    ASSERT_EQ(Qvx::kDefaultUIStates.size(), 2);
    EXPECT_EQ(Qvx::kDefaultUIStates.firstKey(), Qvx::EDITION_MODE);
    EXPECT_EQ(Qvx::kDefaultUIStates.value(Qvx::EDITION_MODE),
        qMakePair(QStringLiteral("state"), QStringLiteral("defaultwindowuistate.data")));
    EXPECT_EQ(Qvx::kDefaultUIStates.value(Qvx::VISUALISATION_MODE),
        qMakePair(QStringLiteral("stateIRay"), QStringLiteral("defaultwindowuistateiray.data")));

    // A copy of the shared constant, because QRegExp keeps the captures of its last match inside
    // the object.
    QRegExp pattern = Qvx::kGradientShorthandPattern;
    EXPECT_EQ(pattern.caseSensitivity(), Qt::CaseSensitive);
    ASSERT_TRUE(pattern.exactMatch(
        QStringLiteral("\t\tbackground-color: qlineargradient(top bottom, #1a1a1a 0%, #333 100%);")));
    // exactMatch must cover the whole line, tabs and semicolon included, while the captures hold
    // only the property name and the text between the brackets.
    EXPECT_EQ(pattern.cap(1), QStringLiteral("background-color"));
    EXPECT_EQ(pattern.cap(2), QStringLiteral("top bottom, #1a1a1a 0%, #333 100%"));
    // Differs from the accepted line by its missing tabs and by a first colour without a
    // percentage.
    EXPECT_FALSE(
        pattern.exactMatch(QStringLiteral("background-color: qlineargradient(top bottom, #1a1a1a, #333 100%);")));
    EXPECT_FALSE(pattern.exactMatch(QStringLiteral("Background: qlineargradient(left right, #fff 0%);")));
}

#include "StartupRegistrationsTest.moc"

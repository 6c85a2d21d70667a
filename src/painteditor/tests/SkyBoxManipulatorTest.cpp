// The environment drag: the sky box follows the material display's settings and announces a lighting change
// only for a new rotation or image; Shift + right button in the material display starts a drag whose
// horizontal moves turn the environment (200 pixels a turn, kept in [0, 1)) in the settings; broken or gone
// settings change nothing.
#include "painteditor/src/SkyBoxManipulator.h"

#include "FakeSceneViewerSettings.h"
#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7settings/src/ShortcutSettings.h"
#include "renderer/src/SkyBox.h"
#include "renderer/src/World.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

class SettingsNotifier : public QObject
{
    Q_OBJECT

signals:
    void settingsChanged();
};

class SkyBoxManipulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = std::make_shared<test::FakeViewerSettings>(context);
        material().setPrimitive("cubemapUrl", Primitive("qt:///sky.hdr"));
        material().setPrimitive("cubemapRotation", Primitive(0.25f));
        manipulator = std::make_unique<SkyBoxManipulator>(settings, &notifier, skyBox);
        lighting = std::make_unique<QSignalSpy>(manipulator.get(), &SkyBoxManipulator::skyboxLightingDataChanged);
    }

    Object material() const { return settings->perMode[2]; }
    float rotation() const { return getFloatPrimitive(material(), "cubemapRotation"); }

    // A press at x = 100 that starts the drag, then a move to `x`, `y`.
    void drag(float from, double x, double y = 50.0)
    {
        material().setPrimitive("cubemapRotation", Primitive(from));
        const QMouseEvent press(
            QEvent::MouseButtonPress, QPointF(100, 50), Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
        ASSERT_TRUE(manipulator->onMousePress(&press, 0, 2));
        manipulator->onMouseMove(QPointF(x, y));
    }

    DataContext context;
    ecs::World world;
    SkyBox skyBox { world };
    std::shared_ptr<test::FakeViewerSettings> settings;
    SettingsNotifier notifier;
    std::unique_ptr<SkyBoxManipulator> manipulator;
    std::unique_ptr<QSignalSpy> lighting;
};

TEST_F(SkyBoxManipulatorTest, TheSkyBoxFollowsTheSettingsAndOnlyANewRotationOrImageChangesTheLighting)
{
    // Copied once at construction.
    EXPECT_EQ(skyBox.url(), QStringLiteral("qt:///sky.hdr"));
    EXPECT_FLOAT_EQ(skyBox.rotation(), 0.25f);
    EXPECT_FLOAT_EQ(skyBox.blur(), 35.f);

    struct Case
    {
        const char* member;
        Primitive value;
        int emitted;
    };
    const Case cases[] = {
        { "exposure", Primitive(2.f), 0 }, { "cubemapOpacity", Primitive(0.5f), 0 },
        { "cubemapBlur", Primitive(10.f), 0 }, { "cubemapUrl", Primitive("qt:///other.hdr"), 1 },
        { "cubemapRotation", Primitive(0.5f), 1 }, { "cubemapRotation", Primitive(0.5f), 0 }, // unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        lighting->clear();
        material().setPrimitive(c.member, c.value);
        emit notifier.settingsChanged();
        EXPECT_EQ(lighting->count(), c.emitted);
    }
    EXPECT_FLOAT_EQ(skyBox.exposure(), 2.f);
    EXPECT_FLOAT_EQ(skyBox.opacity(), 0.5f);
    EXPECT_FLOAT_EQ(skyBox.blur(), 10.f);
    EXPECT_EQ(skyBox.url(), QStringLiteral("qt:///other.hdr"));
    EXPECT_FLOAT_EQ(skyBox.rotation(), 0.5f);

    // An image URL is read up to its first zero byte.
    material().setPrimitive("cubemapUrl", Primitive(std::string("qt:///third.hdr\0junk", 20)));
    emit notifier.settingsChanged();
    EXPECT_EQ(skyBox.url(), QStringLiteral("qt:///third.hdr"));
}

TEST_F(SkyBoxManipulatorTest, AHorizontalDragTurnsTheEnvironmentInTheSettingsWithoutUndo)
{
    ShortcutSettings_ registry;
    for (const MouseShortcutDefault& entry : kMouseShortcutDefaults)
        if (QLatin1String(entry.identifier) == QLatin1String("CUBEMAP_ROTATE"))
            registry.registerMouseShortcut(
                entry.identifier, entry.label, Qt::KeyboardModifiers(entry.modifiers), entry.button, entry.key);

    struct Case
    {
        float from;
        double x;
        double y;
        float to;
    };
    // The last row's turn is so small that its fraction rounds up to 1: it is kept as 0.
    for (const Case& c : { Case { 0.8f, 200, 50, 0.3f }, Case { 0.1f, 60, 50, 0.9f }, Case { 0.4f, 100, 300, 0.4f },
             Case { 0.f, 99.999998, 50, 0.f } }) {
        SCOPED_TRACE(c.x);
        ASSERT_NO_FATAL_FAILURE(drag(c.from, c.x, c.y));
        EXPECT_NEAR(rotation(), c.to, 1e-5f);
        EXPECT_GE(rotation(), 0.f);
        EXPECT_LT(rotation(), 1.f);
    }
    // The moves add up from the last position.
    ASSERT_NO_FATAL_FAILURE(drag(0.f, 120.f));
    manipulator->onMouseMove(QPointF(140, 50));
    EXPECT_NEAR(rotation(), 0.2f, 1e-5f);
    // The sky box follows through the settings' notification.
    emit notifier.settingsChanged();
    EXPECT_NEAR(skyBox.rotation(), 0.2f, 1e-5f);

    // Only the binding in the material display starts a drag.
    const QMouseEvent binding(
        QEvent::MouseButtonPress, QPointF(10, 10), Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    const QMouseEvent plainRight(
        QEvent::MouseButtonPress, QPointF(10, 10), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_FALSE(manipulator->onMousePress(&binding, 0, 0));
    EXPECT_FALSE(manipulator->onMousePress(&binding, 0, 1));
    EXPECT_FALSE(manipulator->onMousePress(&plainRight, 0, 2));
    EXPECT_FALSE(manipulator->onMousePress(&binding, Qt::Key_S, 2));
    EXPECT_TRUE(manipulator->onMousePress(&binding, 0, 2));
}

TEST_F(SkyBoxManipulatorTest, BrokenOrDestroyedSettingsChangeNothing)
{
    // A record of another kind lacks the members: logged, the sky box as it was.
    settings->perMode[2] = settings->perMode[0];
    manipulator->onSettingsChanged();
    manipulator->onMouseMove(QPointF(500, 0));
    EXPECT_EQ(skyBox.url(), QStringLiteral("qt:///sky.hdr"));
    EXPECT_FLOAT_EQ(skyBox.rotation(), 0.25f);
    EXPECT_EQ(lighting->count(), 0);

    settings->broken = true;
    manipulator->onSettingsChanged();
    manipulator->onMouseMove(QPointF(600, 0));
    settings.reset();
    manipulator->onSettingsChanged();
    manipulator->onMouseMove(QPointF(700, 0));
    EXPECT_FLOAT_EQ(skyBox.rotation(), 0.25f);
    EXPECT_EQ(lighting->count(), 0);
}

} // namespace
} // namespace Qvx

#include "SkyBoxManipulatorTest.moc"

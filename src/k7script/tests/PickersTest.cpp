/*
 * Exercises the colour picker and the resource picker that plug-in QML uses, first as plain C++
 * objects watched by signal spies, then as types created by a script engine. The colour tests
 * either put a fake dialog behind a replaceable factory or let the real modal dialog open and
 * answer it from a timer. The resource tests request URLs under different usage filters and count
 * the selections announced. Since the factory is set outside the picker, a test that replaces it
 * must also clear it before the next one runs.
 */
#include "datautils/tests/NamedResources.h"
#include "k7script/src/ColorDialogPlugin.h"
#include "k7script/src/ResourcePickerPlugin.h"
#include "k7script/src/ScriptEngine.h"
#include "k7widgets/src/ColorDialog.h"
#include "k7widgets/src/ColorWidget.h"
#include "log/tests/RecordingDelegate.h"
#include "testsupport/src/GlTestContext.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {

// Stands for the application's colour dialog: reports the colours it is given to report, then answers.
class FakeColorDialog : public PluginColorDialog
{
public:
    // The position pointer is borrowed: the dialog writes through it during exec, and the test
    // reads the value afterwards, so the target must outlive the dialog.
    FakeColorDialog(std::vector<PaintData::Float3> colors, bool accept, QPoint* position)
        : colors_(std::move(colors))
        , accept_(accept)
        , position_(position)
    {
    }
    bool exec(const QPoint& position, const PaintData::Float3&, bool,
        const std::function<void(const PaintData::Float3&)>& onColorChanged) override
    {
        *position_ = position;
        // Colours are reported before the answer is given, so a rejected dialog has already
        // changed the picker's colour.
        for (const PaintData::Float3& color : colors_)
            onColorChanged(color);
        return accept_;
    }

private:
    std::vector<PaintData::Float3> colors_;
    bool accept_;
    QPoint* position_;
};

} // namespace

TEST(ColorDialogPlugin, FollowsTheDialogAndTellsWhetherItWasAccepted)
{
    ColorDialogPlugin picker;
    EXPECT_EQ(picker.color(), QColor(0, 0, 0, 255));
    EXPECT_TRUE(picker.linearMode());
    QSignalSpy linear(&picker, &ColorDialogPlugin::linearModeChanged);
    // True is already the value held, so only the later change to false may be announced.
    picker.setLinearMode(true);
    EXPECT_EQ(linear.count(), 0);
    picker.setLinearMode(false);
    EXPECT_EQ(linear.count(), 1);

    // The alpha of 40 differs from 255 on purpose: the check after the dialog can then tell that a
    // reported colour makes the picker opaque.
    picker.setColor(QColor(10, 20, 30, 40));
    QSignalSpy changed(&picker, &ColorDialogPlugin::colorChanged);
    QSignalSpy selected(&picker, &ColorDialogPlugin::colorSelected);
    QPoint at;
    // The dialog reports red, red and green, then cancels. From (10, 20, 30, 40) the first red is
    // a change, the second is not and green is, which gives two announcements.
    setPluginColorDialogFactory([&at] {
        return std::make_unique<FakeColorDialog>(
            std::vector<PaintData::Float3> { { 1.f, 0.f, 0.f }, { 1.f, 0.f, 0.f }, { 0.f, 1.f, 0.f } }, false, &at);
    });
    picker.show(QPoint(30, 40));
    // The factory holds a reference to the local point, so it is emptied before that point goes
    // away; the next test also counts on the default dialog.
    setPluginColorDialogFactory({});
    EXPECT_EQ(at, QPoint(30, 40));
    EXPECT_EQ(changed.count(), 2) << "an unchanged colour is not announced";
    EXPECT_EQ(picker.color(), QColor(0, 255, 0, 255)) << "opaque again; cancelling keeps the last colour";
    // The selection signal comes on cancelling too; its argument tells the two answers apart.
    ASSERT_EQ(selected.count(), 1);
    EXPECT_FALSE(selected.at(0).at(0).toBool());
}

TEST(ColorDialogPlugin, OpensTheApplicationsColourDialogByDefault)
{
    ColorDialogPlugin picker;
    picker.setColor(QColor(255, 0, 0));
    QSignalSpy selected(&picker, &ColorDialogPlugin::colorSelected);
    bool found = false;
    PaintData::Float3 shown;
    // The dialog is modal: look at it, type a red in its editor's field as the user would, and accept it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ColorDialog*>(QApplication::activeModalWidget());
        // The field is looked up by object name. If it is missing, found stays false and the
        // dialog is left open for the second timer.
        auto* red = dialog ? dialog->findChild<QDoubleSpinBox*>(QStringLiteral("spinBox4")) : nullptr;
        if (!red)
            return;
        found = true;
        shown = dialog->color();
        red->setValue(0.25);
        dialog->accept();
    });
    // Without this fallback a dialog that was not accepted would keep show from returning. The
    // lambda captures nothing because it can fire after the test's locals are gone.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    picker.setLinearMode(false);
    // The call returns only once the dialog is answered, so the values the timer wrote through its
    // references are ready for the checks below.
    picker.show(QPoint(20, 20));
    ASSERT_TRUE(found) << "the application's colour dialog opens";
    EXPECT_NEAR(shown.x(), 1.f, 1e-6f) << "it starts from the picker's colour";
    EXPECT_EQ(picker.color(), QColor::fromRgbF(0.25, 0.0, 0.0));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_TRUE(selected.at(0).at(0).toBool());
}

TEST(ResourcePickerPlugin, FindsNothingUntilResourcesCanBeLookedUp)
{
    ResourcePickerPlugin picker;
    EXPECT_EQ(picker.filters(), 1);
    QSignalSpy filters(&picker, &ResourcePickerPlugin::filtersChanged);
    QSignalSpy query(&picker, &ResourcePickerPlugin::refineQueryChanged);
    QSignalSpy selected(&picker, &ResourcePickerPlugin::resourceSelected);
    // A new picker already has the filter 1, so of these two calls only the one with 17 is
    // announced. Likewise, only the second query below counts.
    picker.setFilters(1);
    picker.setFilters(17);
    picker.setRefineQuery(QString());
    picker.setRefineQuery("metal");
    EXPECT_EQ(filters.count(), 1);
    EXPECT_EQ(query.count(), 1);
    EXPECT_FALSE(picker.requestResourceFromUrl(QUrl("resource://ctx/texture")));
    EXPECT_EQ(selected.count(), 0);
}

// A script names a resource by URL: only one of the picker's usages is announced, with its label and absolute URL.
TEST(ResourcePickerPlugin, SelectsARegisteredResourceOfItsUsagesByUrl)
{
    DataUtilsTest::NamedResources resources;
    Qvx::AbstractResource* rust = resources.add(QStringLiteral("metals/rust"), QStringLiteral("Rust"));
    // This usage is matched by the picker's default filter of 1 and not by 16, which the refusal
    // further down relies on.
    rust->setUsage(Qvx::AbstractResource::MATERIAL);
    const QUrl url = rust->resourceUrl().absolute();
    ResourcePickerPlugin picker;
    QSignalSpy selected(&picker, &ResourcePickerPlugin::resourceSelected);
    EXPECT_TRUE(picker.requestResourceFromUrl(url));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), QStringLiteral("Rust"));
    EXPECT_EQ(selected.at(0).at(1).toString(), url.toString());
    picker.setFilters(16);
    EXPECT_FALSE(picker.requestResourceFromUrl(url)) << "another usage";
    // With the matching filter back in place, the next refusal can only come from the URL.
    picker.setFilters(1);
    EXPECT_FALSE(picker.requestResourceFromUrl(QUrl(QStringLiteral("resource://shelf/none"))));
    EXPECT_FALSE(picker.requestResourceFromUrl(QStringLiteral("not a url")));
    EXPECT_EQ(selected.count(), 1);
}

// Plug-in QML reaches the pickers under both versions of "QvxWidgets", and a preview image finishes at once.
TEST(PluginQmlTypes, BothWidgetVersionsAndThePreviewProvider)
{
    GlobalRecorder recorder;
    // The folder only lends the components a base URL; main.qml is never written, since the QML
    // text is set from memory.
    QTemporaryDir dir(testTempDir() + "/types-XXXXXX");
    ScriptEngine engine;
    engine.setupModules(QUrl::fromLocalFile(dir.filePath("main.qml")), "types");
    for (const char* version : { "1.0", "2.0" }) {
        QQmlComponent component(engine.qmlEngine());
        component.setData(
            QStringLiteral("import QtQuick 2.2\nimport QvxWidgets %1\nimport Limnex 1.0\n"
                           "Item { property var a: QvxColorPicker {} property var b: QvxResourcePicker {}\n"
                           "  property int ok: Export.Status_Ok\n"
                           "  Image { objectName: 'preview'; source: 'image://resources/some/thing' } }")
                .arg(QLatin1String(version))
                .toUtf8(),
            QUrl::fromLocalFile(dir.filePath("main.qml")));
        // The caller owns the created object. Being declared after the component, it is destroyed
        // first in each round.
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        EXPECT_NE(qvariant_cast<QObject*>(root->property("a")), nullptr);
        EXPECT_NE(qvariant_cast<QObject*>(root->property("b")), nullptr);
        EXPECT_EQ(root->property("ok").toInt(), 1);
        QObject* image = root->findChild<QObject*>("preview");
        ASSERT_NE(image, nullptr);
        // Loading (2) gives way to a finished state, never waits.
        for (int i = 0; i < 100 && image->property("status").toInt() == 2; ++i)
            QTest::qWait(50);
        // The loop above waits at most 100 times 50 ms, so five seconds. Both a loaded and a
        // failed image pass; only one still loading does not.
        EXPECT_NE(image->property("status").toInt(), 2);
    }
}

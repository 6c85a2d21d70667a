/*
 * Checks the variant property manager first on its own, through values, ranges and signal counts,
 * and then behind a tree browser with an editor factory. The size tests share BrowserFixture,
 * which shows one size property in a browser, and read the editor's lists to see what reached it.
 * Traffic is tested both ways: a change in the manager must appear in the editor, and a user's
 * pick or a spin box value must arrive in the manager.
 */
#include "engines/propertybrowser/src/QtEditorFactory.h"
#include "engines/propertybrowser/src/QtTreePropertyBrowser.h"
#include "k7widgets/tests/WidgetTestWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

TEST(PropertyManagers, ClampIntoTheirRangesAndKeepSizeComponentsInStep)
{
    QtVariantPropertyManager manager;
    EXPECT_EQ(manager.addProperty(QVariant::Color, QStringLiteral("Name")), nullptr);
    QtVariantProperty* samples = manager.addProperty(QVariant::Int, QStringLiteral("Samples"));
    QtVariantProperty* size = manager.addProperty(QVariant::Size, QStringLiteral("Resolution"));
    ASSERT_TRUE(samples && size);
    // The spies start after the properties exist, so signals from creating them are not recorded.
    QSignalSpy values(&manager, &QtVariantPropertyManager::valueChanged);
    QSignalSpy attributes(&manager, &QtVariantPropertyManager::attributeChanged);

    samples->setAttribute(QStringLiteral("minimum"), 1);
    samples->setAttribute(QStringLiteral("maximum"), 64);
    EXPECT_EQ(samples->value().toInt(), 1) << "0 is below the new minimum";
    samples->setValue(100);
    EXPECT_EQ(samples->value().toInt(), 64);
    EXPECT_EQ(samples->valueText(), QStringLiteral("64"));

    ASSERT_EQ(size->subProperties().size(), 2);
    // Sub-property 0 is the width and 1 the height. The cast holds because the manager wraps both
    // components in a QtVariantProperty.
    auto* height = static_cast<QtVariantProperty*>(size->subProperties().at(1));
    EXPECT_EQ(height->propertyName(), QStringLiteral("Height"));
    size->setAttribute(QStringLiteral("minimum"), QSize(5, 5));
    size->setAttribute(QStringLiteral("maximum"), QSize(12, 12));
    EXPECT_EQ(size->attributeValue(QStringLiteral("maximum")).toSize(), QSize(12, 12));
    // Drops the signals from setting up the ranges, so that the count below covers just the two
    // changes that follow.
    values.clear();
    // Each component is clamped by itself: 14 falls to 12 and 3 rises to 5.
    size->setValue(QSize(14, 3));
    EXPECT_EQ(size->value().toSize(), QSize(12, 5));
    EXPECT_EQ(height->value().toInt(), 5);
    // Goes the other way: a change made on the component must show up in the size, with the width
    // left at 12.
    height->setValue(9);
    EXPECT_EQ(size->value().toSize(), QSize(12, 9));
    EXPECT_EQ(size->valueText(), QStringLiteral("12 x 9"));
    int sizeChanges = 0;
    // The spy also records the wrappers of width and height, so only signals whose first argument
    // is the size are counted. One comes from setting the size and one from setting the height.
    for (const QList<QVariant>& args : values)
        sizeChanges += args.at(0).value<QtProperty*>() == size;
    EXPECT_EQ(sizeChanges, 2);
    EXPECT_FALSE(attributes.isEmpty());

    // Four properties stand before this: samples, the size and its two component wrappers.
    delete size;
    EXPECT_EQ(manager.properties().size(), 1) << "the size and its two components are gone";
}

TEST(PropertyManagers, KeepBoolDoubleStringEnumAndGroupValues)
{
    QtVariantPropertyManager manager;
    QtVariantProperty* flag = manager.addProperty(QVariant::Bool, QStringLiteral("Flag"));
    QtVariantProperty* distance = manager.addProperty(QVariant::Double, QStringLiteral("Distance"));
    QtVariantProperty* text = manager.addProperty(QVariant::String, QStringLiteral("Text"));
    QtVariantProperty* choice = manager.addProperty(QtVariantPropertyManager::enumTypeId(), QStringLiteral("Choice"));
    QtVariantProperty* group = manager.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("Group"));
    QtVariantProperty* size = manager.addProperty(QVariant::Size, QStringLiteral("Size"));
    ASSERT_TRUE(flag && distance && text && choice && group && size);
    EXPECT_EQ(choice->valueType(), int(QVariant::Int));
    EXPECT_EQ(group->valueType(), int(QVariant::Invalid));
    EXPECT_EQ(manager.attributeType(QVariant::Double, QStringLiteral("decimals")), int(QVariant::Int));
    EXPECT_EQ(manager.attributeType(QVariant::Bool, QStringLiteral("minimum")), int(QVariant::Invalid));
    QSignalSpy values(&manager, &QtVariantPropertyManager::valueChanged);
    QSignalSpy shown(&manager, &QtAbstractPropertyManager::propertyChanged);

    EXPECT_EQ(choice->value().toInt(), -1) << "no names yet";
    choice->setAttribute(QStringLiteral("enumNames"), QStringList { "A", "B", "C" });
    EXPECT_EQ(choice->value().toInt(), 0);
    choice->setValue(2);
    EXPECT_EQ(choice->valueText(), QStringLiteral("C"));
    choice->setValue(3);
    EXPECT_EQ(choice->value().toInt(), 2) << "an index past the names is refused";
    choice->setAttribute(QStringLiteral("enumNames"), QStringList { "X" });
    EXPECT_EQ(choice->value().toInt(), 0) << "new names start at the first";
    choice->setAttribute(QStringLiteral("enumNames"), QStringList());
    EXPECT_EQ(choice->value().toInt(), -1);

    // The value is set first so that the new maximum has something to clamp.
    distance->setValue(0.5);
    distance->setAttribute(QStringLiteral("maximum"), 0.25);
    EXPECT_DOUBLE_EQ(distance->value().toDouble(), 0.25) << "clamped into the shrunk range";
    // Changes only the text, so it adds nothing to the count of value changes below.
    distance->setAttribute(QStringLiteral("decimals"), 4);
    EXPECT_EQ(distance->valueText(), QStringLiteral("0.2500"));
    flag->setValue(true);
    text->setValue(QStringLiteral("1001"));
    EXPECT_EQ(text->value().toString(), QStringLiteral("1001"));
    // A group takes no value, so this is ignored without a signal.
    group->setValue(5);
    EXPECT_FALSE(group->value().isValid());
    // The size's value already lies within the new maximum, so it adds no value change to the
    // count below.
    size->setAttribute(QStringLiteral("maximum"), 13);
    EXPECT_EQ(size->attributeValue(QStringLiteral("maximum")).toSize(), QSize(13, 13)) << "an int n is n x n";

    // choice: 0, 2, 0, -1; distance: 0.5, 0.25; flag; text.
    EXPECT_EQ(values.count(), 8);
    const int before = values.count();
    flag->setValue(true);
    distance->setValue(0.25);
    text->setValue(QStringLiteral("1001"));
    // With no names left, -1 is turned away by the index check before any comparison with the held
    // -1.
    choice->setValue(-1);
    EXPECT_EQ(values.count(), before) << "equal values signal nothing";
    // At least as many, not equally many: each value change here comes with a propertyChanged, but
    // attribute changes emit that signal too.
    EXPECT_GE(shown.count(), values.count());
    delete choice;
    EXPECT_EQ(manager.properties().size(), 7) << "five plain ones and the size with its two components";
}

// Members are initialized in declaration order, so window has to precede browser, and manager has
// to precede size. The browser is a child of window, which is destroyed last, so it outlives both
// the factory and the manager.
struct BrowserFixture
{
    TestWindow window;
    QtVariantPropertyManager manager;
    QtVariantEditorFactory factory;
    QtTreePropertyBrowser* browser = new QtTreePropertyBrowser(&window);
    QtVariantProperty* size = manager.addProperty(QVariant::Size, QStringLiteral("Resolution"));

    BrowserFixture()
    {
        (new QVBoxLayout(&window))->addWidget(browser);
        // Range and value are set before the browser gets the property, so the tests also see
        // whether a new editor takes over the state it finds.
        size->setAttribute(QStringLiteral("minimum"), QSize(5, 5));
        size->setAttribute(QStringLiteral("maximum"), QSize(12, 12));
        size->setValue(QSize(10, 9));
        browser->setFactoryForManager(&manager, &factory);
        browser->addProperty(size);
    }
    // Null when there is no editor or it is not a QFrame. list() and lock() dereference the
    // result, so a test asserts editor() before using them.
    QFrame* editor() const { return qobject_cast<QFrame*>(browser->editorOf(size)); }
    QComboBox* list(int i) const { return editor()->findChildren<QComboBox*>().at(i); }
    QToolButton* lock() const { return editor()->findChild<QToolButton*>(); }
    // Opens the list's popup, walks to the entry with the arrow keys and takes it with Return, as the user can.
    void pick(QComboBox* combo, const QString& text)
    {
        // A failed ASSERT in this helper leaves only pick(), not the calling test, which runs on
        // with the failure recorded.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const int target = combo->findText(text);
        ASSERT_GE(target, 0);
        // The walk starts at the row the popup has selected, so the target can lie on either side;
        // one key press moves one row.
        while (view->currentIndex().row() < target)
            QTest::keyClick(view, Qt::Key_Down);
        while (view->currentIndex().row() > target)
            QTest::keyClick(view, Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
    }
};

TEST(SizeEditFactory, ASizePropertyGetsTheSizeEditorAndItsComponentsNone)
{
    BrowserFixture f;
    ASSERT_TRUE(f.editor());
    // Checked by name through the meta object, as the fixture only has a QFrame pointer.
    EXPECT_STREQ(f.editor()->metaObject()->className(), "QSizeEdit");
    // The lists show powers of two while the property holds the exponents. The range 5 to 12 gives
    // 8 entries from 32 to 4096, and the value 10 x 9 shows as 1024 and 512.
    EXPECT_EQ(f.list(0)->count(), 8);
    EXPECT_EQ(f.list(0)->itemText(0), QStringLiteral("32"));
    EXPECT_EQ(f.list(0)->currentText(), QStringLiteral("1024"));
    EXPECT_EQ(f.list(1)->currentText(), QStringLiteral("512"));
    // The component rows show the plain exponents, 10 and 9, as text.
    for (QtProperty* sub : f.size->subProperties()) {
        EXPECT_EQ(f.browser->editorOf(sub), nullptr);
        EXPECT_EQ(f.browser->itemOf(sub)->text(1), sub == f.size->subProperties().front() ? "10" : "9");
    }
    EXPECT_FALSE(f.lock()->isChecked());
    EXPECT_FALSE(f.lock()->icon().pixmap(16, 16, QIcon::Normal, QIcon::Off).isNull());

    // The manager's value and range reach the editor; a value outside the range shows clamped.
    f.size->setAttribute(QStringLiteral("minimum"), QSize(7, 7));
    // The first entry follows the minimum: 7 stands for 128.
    EXPECT_EQ(f.list(0)->itemText(0), QStringLiteral("128"));
    // Clamped to 12 x 7, hence 4096 and 128.
    f.size->setValue(QSize(14, 3));
    EXPECT_EQ(f.list(0)->currentText(), QStringLiteral("4096"));
    EXPECT_EQ(f.list(1)->currentText(), QStringLiteral("128"));
    // With the minimum back at 5, the same request is clamped to 12 x 5, and the height shows 32.
    f.size->setAttribute(QStringLiteral("minimum"), QSize(5, 5));
    f.size->setValue(QSize(14, 3));
    EXPECT_EQ(f.list(0)->currentText(), QStringLiteral("4096"));
    EXPECT_EQ(f.list(1)->currentText(), QStringLiteral("32"));
}

// The user's pick reaches the manager once; its echo finds the editor already showing the value.
TEST(SizeEditFactory, APickInTheEditorChangesTheManagerOnce)
{
    BrowserFixture f;
    // The picks and the click below are sent as key and mouse events, so the window is shown
    // first.
    ASSERT_TRUE(f.window.showActive(QRect(100, 100, 500, 300)));
    QSignalSpy managerSpy(&f.manager, &QtVariantPropertyManager::valueChanged);
    // The signal is named as text because editor() returns a QFrame, which does not declare it.
    QSignalSpy editorSpy(f.editor(), SIGNAL(valueChanged(QSize)));
    // 2048 is 2 to the power of 11, so the width goes from 10 to 11 and the height stays at 9.
    f.pick(f.list(0), QStringLiteral("2048"));
    int sizeChanges = 0;
    for (const QList<QVariant>& args : managerSpy)
        sizeChanges += args.at(0).value<QtProperty*>() == f.size;
    EXPECT_EQ(sizeChanges, 1);
    EXPECT_EQ(editorSpy.size(), 1);
    EXPECT_EQ(f.size->value().toSize(), QSize(11, 9));
    EXPECT_EQ(f.browser->itemOf(f.size->subProperties().front())->text(1), QStringLiteral("11"));

    // Locked, the height moves with the width by the same number of steps, clamped into the range.
    QTest::mouseClick(f.lock(), Qt::LeftButton);
    ASSERT_TRUE(f.lock()->isChecked());
    // One step down for the width, 11 to 10, takes the height from 9 to 8, shown as 256.
    f.pick(f.list(0), QStringLiteral("1024"));
    EXPECT_EQ(f.size->value().toSize(), QSize(10, 8));
    EXPECT_EQ(f.list(1)->currentText(), QStringLiteral("256"));
    // Puts the height at its upper bound. The width then rises two steps to 12, and the height,
    // which would reach 14, stays at 12.
    f.size->setValue(QSize(10, 12));
    f.pick(f.list(0), QStringLiteral("4096"));
    EXPECT_EQ(f.size->value().toSize(), QSize(12, 12));
    EXPECT_EQ(f.list(1)->currentText(), QStringLiteral("4096"));
}

TEST(SpinBoxFactory, AnIntPropertyIsEditedInASpinBox)
{
    TestWindow window;
    QtVariantPropertyManager manager;
    QtVariantEditorFactory factory;
    auto* browser = new QtTreePropertyBrowser(&window);
    QtVariantProperty* samples = manager.addProperty(QVariant::Int, QStringLiteral("Samples"));
    // Set before the editor exists, so the spin box has to take the maximum from the property.
    samples->setAttribute(QStringLiteral("maximum"), 8);
    browser->setFactoryForManager(&manager, &factory);
    browser->addProperty(samples);
    auto* spin = qobject_cast<QSpinBox*>(browser->editorOf(samples));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->maximum(), 8);
    // Editor to manager first, then manager to editor; both values lie below the maximum of 8, so
    // no clamping interferes.
    spin->setValue(5);
    EXPECT_EQ(samples->value().toInt(), 5);
    samples->setValue(3);
    EXPECT_EQ(spin->value(), 3);
    EXPECT_EQ(browser->itemOf(samples)->text(0), QStringLiteral("Samples"));
}

} // namespace
} // namespace Qvx::test

// One editor bound to one Enum member through the standard binding: what a refresh writes, what a user change
// requests, the errors logged, and the string converters.

#include "dataviews/src/WidgetCoordinator.h"

#include "PlainView.h"
#include "ViewFixture.h"
#include "data/src/DataValueMetaTypes.h"
#include "dataviews/src/DataViewsMetaTypes.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace DataViewsTest;

namespace {

// An editor that counts the writes of its value.
class CountingEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(uint value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    uint value() const { return value_; }
    void setValue(uint value)
    {
        // Counted before the comparison, so a redundant write shows in writes even though it emits
        // nothing.
        ++writes;
        if (value_ != value) {
            value_ = value;
            emit valueChanged(value);
        }
    }
    int writes = 0;

signals:
    void valueChanged(uint value);

private:
    uint value_ = 0;
};

// Binds the member "mode" to an editor. The toData converter is given to the write side alone; the
// read side gets an empty one. The caller passes the result to addListener() so that the view's
// refreshes reach it.
WidgetCoordinator* bindMode(AbstractDataView* view, QWidget* editor, WidgetCoordinator::Converter toData = {},
    const QVariantMap& properties = {})
{
    using namespace boost::placeholders;
    return new WidgetCoordinator(view, boost::bind(&readEnumMember, "mode", _1, WidgetCoordinator::Converter()),
        boost::bind(&writeEnumMember, "mode", _1, _2, _3, toData), editor, properties);
}

class Coordinators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerDataViewsMetaTypes();
        // The mode is 7 while a new editor holds 0, so the first refresh has a difference to
        // write.
        doc.root.setPrimitive("mode", Primitive(EnumBase(int32_t(DvMode_Auto))));
    }
    ViewDocument doc;
    PlainView view;
    CountingEditor editor;
    // The spies are declared after the view and the editor because they connect to them on
    // construction, and members are built in declaration order.
    QSignalSpy requests { &view, &AbstractDataView::set_object_primitive_requested };
    QSignalSpy editorChanges { &editor, &CountingEditor::valueChanged };
};

} // namespace

TEST_F(Coordinators, ARefreshWritesOnlyADifferingValueAndRequestsNothing)
{
    view.addListener(bindMode(&view, &editor));
    EXPECT_EQ(editor.writes, 0); // no valid Object yet

    view.setData(doc.root);
    EXPECT_EQ(editor.value(), uint(DvMode_Auto));
    EXPECT_EQ(editor.writes, 1);
    // The editor already shows 7, so the coordinator compares and skips the write; writes stays at
    // 1.
    view.reloadData();
    EXPECT_EQ(editor.writes, 1);
    // The refresh changed the value from 0 to 7, which would normally emit valueChanged. The spy
    // saw nothing because signals are blocked during the write, and this is what keeps a refresh
    // from turning into a request.
    EXPECT_EQ(editorChanges.count(), 0);
    EXPECT_EQ(requests.count(), 0);
    EXPECT_FALSE(editor.signalsBlocked());
}

TEST_F(Coordinators, AUserChangeIsExactlyOneEnumRequestOnceTheViewHadData)
{
    view.addListener(bindMode(&view, &editor));
    editor.setValue(1);
    EXPECT_EQ(requests.count(), 0); // never refreshed: no Object to write to

    view.setData(doc.root);
    // The refresh has put 7 in the editor, so writing 1 is a real change and emits once. Had the
    // value been equal, setValue would have emitted nothing.
    editor.setValue(uint(DvMode_On));
    ASSERT_EQ(requests.count(), 1);
    const QList<QVariant> request = requests.takeFirst();
    EXPECT_EQ(request[0].value<Object>(), doc.root);
    EXPECT_EQ(request[1].toString(), "mode");
    const Primitive value = request[2].value<Primitive>();
    // The editor's property is a uint, yet the request must carry an Enum primitive to match the
    // member's type.
    ASSERT_EQ(value.type(), DataType_Enum);
    EXPECT_EQ(value.enumValue().value, DvMode_On);
}

TEST_F(Coordinators, AValueNoNumberGivesEnumZero)
{
    view.setData(doc.root);
    // The converter replaces whatever the editor holds with text that can't be parsed, so the 3
    // set below ends up as enum value 0. 3 differs from both the editor's initial 0 and the
    // document's 7, so the signal is sure to fire.
    view.addListener(bindMode(&view, &editor, [](QVariant) { return QVariant(QStringLiteral("not a number")); }));
    editor.setValue(3);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][2].value<Primitive>().enumValue().value, 0);
}

TEST_F(Coordinators, ASpinBoxIsBoundByItsUserPropertyWithItsPropertiesInKeyOrder)
{
    QSpinBox spin;
    // "maximum" comes first: then the minimum raises the maximum to 20; the other order would give 10.
    view.addListener(bindMode(&view, &spin, {}, { { "minimum", 20 }, { "maximum", 10 } }));
    EXPECT_EQ(spin.minimum(), 20);
    EXPECT_EQ(spin.maximum(), 20);

    // The range must contain 7, or the spin box would clamp the refreshed value. Narrowing it also
    // moves the value from 20 to 10, but the view has no Object yet, so this causes no request.
    spin.setRange(0, 10);
    view.setData(doc.root);
    EXPECT_EQ(spin.value(), int(DvMode_Auto));
    EXPECT_EQ(requests.count(), 0);
    spin.setValue(2);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][2].value<Primitive>().enumValue().value, 2);
}

TEST_F(Coordinators, AFailedReadIsLoggedAndTheEditorKeepsItsValue)
{
    using namespace boost::placeholders;
    // Set before the binding exists, so it is no user change. The counter is then reset to count
    // just the writes of the refresh.
    editor.setValue(5);
    editor.writes = 0;
    // Starts before the binding and the refresh, so the error logged by either is captured.
    CapturedLog log;
    // The member b is an int32, so reading it as an Enum fails with a type mismatch.
    view.addListener(new WidgetCoordinator(&view, boost::bind(&readEnumMember, "b", _1, WidgetCoordinator::Converter()),
        boost::bind(&writeEnumMember, "b", _1, _2, _3, WidgetCoordinator::Converter()), &editor));
    view.setData(doc.root);
    EXPECT_EQ(editor.value(), 5u);
    EXPECT_EQ(editor.writes, 0);
    // A failed read must leave the editor's signals unblocked, or later user changes would be
    // lost.
    EXPECT_FALSE(editor.signalsBlocked());
    const QStringList lines = log.linesWith("[Widget Coordinator]");
    ASSERT_EQ(lines.size(), 1) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(lines[0].contains("DataPrimitive: type mismatch"));
    EXPECT_TRUE(lines[0].contains("WidgetCoordinator.cpp:"));
}

TEST(CoordinatorConverters, StringsRoundTripThroughTheDataModelsType)
{
    registerDataViewsMetaTypes();
    // The text mixes characters of one, two and three UTF-8 bytes, so a conversion through Latin-1
    // or the local encoding would not survive the comparison.
    const QString text = QString::fromUtf8("Ébauche ✓ 漢字 — naïve");
    const QVariant stored = qStringToByteArray(text);
    ASSERT_EQ(stored.userType(), qMetaTypeId<PaintData::ByteArray>());
    EXPECT_EQ(stored.value<PaintData::ByteArray>(), text.toStdString());
    const QVariant shown = byteArrayToQString(stored);
    EXPECT_EQ(shown.userType(), int(QMetaType::QString));
    EXPECT_EQ(shown.toString(), text);
    // Anything else goes through the string type, or gives an empty text.
    EXPECT_EQ(byteArrayToQString(QVariant(42)).toString(), QString());
    // The two directions differ for a number: 42 becomes the text "42" here, while
    // byteArrayToQString above gives an empty text.
    EXPECT_EQ(qStringToByteArray(QVariant(42)).value<PaintData::ByteArray>(), "42");
}

#include "WidgetCoordinatorTest.moc"

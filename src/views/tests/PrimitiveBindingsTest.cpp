// Value bindings of one editor property to one primitive member, on tweak objects of every value type: what the
// editor shows, what an editor value becomes (converted, 0 or false, or no request), a kind mismatch, the
// transforms, no request without an Object; and the conversion table of the vector and string meta-types.

#include "views/src/PrimitiveBindings.h"

#include "FakePanels.h"
#include "data/src/DataContext.h"
#include "data/src/DataValueMetaTypes.h"
#include "dataviews/src/DataViewsMetaTypes.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSize>

namespace ViewsTest {
namespace {

using Qvx::BoundValue;
using Qvx::Object;
using Qvx::Primitive;
namespace PD = Qvx::PaintData;

// Checks the path between an editor's property and a primitive member in three parts: the
// conversion of a single editor value, a complete binding between a fake view and line edits, and
// the meta-type converters that vector and string values go through. In a binding, data set on the
// view appears in the editor, and an edit leaves the view as a request signal. The tests read the
// arguments of that signal instead of the member. Converters have to be registered before a list
// or string is turned into one of the data types.
class PrimitiveBindings : public ::testing::Test
{
protected:
    // Runs before each test and after the context is constructed, so the classes are known by the
    // time createObject asks for them by name.
    void SetUp() override { PD::registerPaintDataClasses(); }

    Qvx::DataContext context;
};

TEST_F(PrimitiveBindings, EditorValuesBecomeRequestsOfTheValueType)
{
    // The rows that turn a QVariantList into a vector depend on these converters.
    Qvx::registerBoundValueConverters();
    struct Case
    {
        // Used in failure messages only; no object of the class is created here.
        const char* className;
        BoundValue type;
        QVariant editor;
        Primitive expected; // Void: no request
    };
    // Text that is no number still gives an Int request, with 0, and empty text gives false. A
    // vector type is stricter: a string or a QSize can't become one, so the result is Void.
    const Case cases[] = {
        { "DataTweakInt", BoundValue::Int, QStringLiteral("42"), Primitive(int32_t(42)) },
        { "DataTweakInt", BoundValue::Int, QStringLiteral("many"), Primitive(int32_t(0)) },
        { "DataTweakBool", BoundValue::Bool, QStringLiteral("true"), Primitive(true) },
        { "DataTweakBool", BoundValue::Bool, QStringLiteral(""), Primitive(false) },
        { "DataTweakFloat", BoundValue::Float, QStringLiteral("0.25"), Primitive(0.25f) },
        { "DataTweakByteArray", BoundValue::ByteArray, QStringLiteral("name"), Primitive(std::string("name")) },
        { "DataTweakFloat2", BoundValue::Float2, QVariant::fromValue(PD::Float2(1.f, 2.f)),
            Primitive(PD::Float2(1.f, 2.f)) },
        { "DataTweakFloat3", BoundValue::Float3, QVariant(QVariantList { 1, 2.5, 3 }),
            Primitive(PD::Float3(1.f, 2.5f, 3.f)) },
        { "DataTweakInt4", BoundValue::Int4, QVariant(QVariantList { 1, 2, 3, 4 }), Primitive(PD::Int4(1, 2, 3, 4)) },
        { "DataTweakInt2", BoundValue::Int2, QVariant(QStringLiteral("not a vector")), Primitive() },
        { "DataTweakFloat4", BoundValue::Float4, QVariant(QSize(1, 2)), Primitive() },
    };
    for (const Case& c : cases) {
        const Primitive got = Qvx::boundPrimitive(c.type, c.editor);
        EXPECT_EQ(got.type(), c.expected.type()) << c.className << " " << c.editor.toString().toStdString();
        // A Void primitive holds no value to compare; the type check above is enough for it.
        if (c.expected.type() != PD::DataType_Void) {
            EXPECT_TRUE(got == c.expected) << c.className << " " << c.editor.toString().toStdString();
        }
    }
}

TEST_F(PrimitiveBindings, TheBindingShowsWritesAndChecksTheKind)
{
    Qvx::ScopedMessageHandler handler;
    // In place before the bindings are made, as the mismatch is logged while binding.
    Qvx::GlobalRecorder recorder;
    Object count = context.createObject("DataTweakInt");
    count.setPrimitive("value", Primitive(int32_t(21)));
    FakeDataView view;
    view.setData(count);
    QLineEdit text;
    const auto twice = [](QVariant v) { return QVariant(v.toInt() * 2); };
    // Goes through a string because the line edit hands over its text, not a number.
    const auto half = [](QVariant v) { return QVariant(v.toString().toInt() / 2); };
    // The view already has its data, so binding fills the editor at once: 21 goes through twice
    // and shows as 42.
    Qvx::bindPrimitive(BoundValue::Int, &view, "value", &text, {}, nullptr, twice, half);
    EXPECT_EQ(text.text(), QStringLiteral("42")) << "through the read transform";

    // Starts after the first display, so it counts only what the edit below causes.
    QSignalSpy requests(&view, &Qvx::AbstractDataView::set_object_primitive_requested);
    text.setText(QStringLiteral("100"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][1].toString(), QStringLiteral("value"));
    // "100" is halved to 50 first and only then made an Int primitive.
    EXPECT_EQ(requests[0][2].value<Primitive>().intValue(), 50) << "the write transform comes before the conversion";

    QLineEdit flag;
    // A text of its own shows whether the refused binding touched the editor.
    flag.setText(QStringLiteral("unchanged"));
    Qvx::bindPrimitive(BoundValue::Bool, &view, "value", &flag);
    EXPECT_EQ(flag.text(), QStringLiteral("unchanged")) << "a Bool binding on an Int member";
    const std::vector<Qvx::Recorded> logged = recorder.recorder->taken();
    // Must stop the test on an empty log, since back() needs an element.
    ASSERT_FALSE(logged.empty());
    EXPECT_TRUE(logged.back().message.endsWith(QStringLiteral("DataPrimitive: type mismatch")))
        << logged.back().message.toStdString();

    view.setData(Object());
    // Cleared after the Object is taken away, so only the next edit can fill it.
    requests.clear();
    // A line edit signals only when its text changes, so this has to differ from the "100" set
    // before.
    text.setText(QStringLiteral("8"));
    EXPECT_TRUE(requests.isEmpty()) << "no Object, no request";
}

TEST_F(PrimitiveBindings, TheVectorAndStringTypesConvertBothWays)
{
    Qvx::registerBoundValueConverters();
    Qvx::registerBoundValueConverters(); // once, whatever the calls
    const QVariant vector = QVariant::fromValue(PD::Int3(1, 2, 3));
    EXPECT_EQ(vector.value<QVariantList>(), (QVariantList { 1, 2, 3 }));
    QVariant list(QVariantList { 0.5, 1.5 });
    // convert() changes the variant in place and returns false on failure, so the value is read
    // only after the assertion.
    ASSERT_TRUE(list.convert(qMetaTypeId<PD::Float2>()));
    EXPECT_EQ(list.value<PD::Float2>(), PD::Float2(0.5f, 1.5f));
    QVariant text(QStringLiteral("é"));
    ASSERT_TRUE(text.convert(qMetaTypeId<PD::ByteArray>()));
    // The letter is one UTF-16 unit but two bytes in UTF-8, C3 A9; a Latin-1 conversion would give
    // the single byte E9.
    EXPECT_EQ(text.value<PD::ByteArray>(), std::string("\xc3\xa9"));
    EXPECT_EQ(QVariant::fromValue(PD::ByteArray("abc")).toString(), QStringLiteral("abc"));
}

} // namespace
} // namespace ViewsTest

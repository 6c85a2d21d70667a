// The editor descriptions built from annotations, and the delegate that hands them out.
#include "shadertweaks/src/ShaderTweaksDelegate.h"

#include "ShaderTweaksFixture.h"
#include "data/src/DataException.h"
#include "data/src/DataValueMetaTypes.h"
#include "data/src/Primitive.h"
#include "datautils/src/EnumValues.h"
#include "shadertweaks/src/ShaderTweaksConstants.h"
#include "shadertweaks/src/TweaksCreation.h"

namespace Qvx::ShaderTweaksTest {
namespace {

using namespace PaintData;

// Annotations go in as JSON, and the editor description that comes out is compared with the
// expected widget and properties. The describe helper builds a delegate for a single declaration
// named "p", looks the description up through a probe tweak and collects what was logged. The
// table test and the combobox test go through this helper, while the lookup test builds its own
// delegate to try unknown, null and wrongly typed objects.
class ShaderTweaksDelegateTest : public ShaderTweaksFixture
{
protected:
    // The description of one declaration, and the line logged for it ("" for none).
    std::pair<TweakDescPtr, QString> describe(DataType type, const char* annotations)
    {
        // Building the delegate already walks the declaration, so its errors are in the log before
        // any lookup takes place.
        const std::unique_ptr<ITweaksDelegate> delegate
            = createTweaksDelegate(QList<ParameterDesc> { { QStringLiteral("p"), type, json(annotations) } });
        // The probe is a float tweak whatever type was declared. Rows of other types still find
        // their description, because the identifier decides the match.
        Object probe = context->createObject("DataTweakFloat");
        probe.setPrimitive("identifier", Primitive(std::string("p")));
        const QStringList logged = lines(kParametersParserLog);
        // Several lines are joined with '|', so an unexpected second message makes the comparison
        // fail instead of being overlooked.
        return { delegate->findTweakValue(probe), logged.isEmpty() ? QString() : logged.join('|') };
    }
};

TEST_F(ShaderTweaksDelegateTest, AnnotationsChooseTheEditor)
{
    struct Row
    {
        const char* name;
        DataType type;
        const char* annotations;
        bool described;
        TweakDesc::Widget widget;
        QVariantMap expected; // widget properties that must hold these values
        QStringList absent; // widget properties that must not exist
        const char* message; // after "2 @uniform 'p' : "
    };
    // A complete range makes a slider, even where a float names "combobox" as its widget; with a
    // missing or unreadable bound the description remains, but without a widget. A bad step costs
    // only the step. The scalar min 0 spreads to (0, 0) for a vec2, while its step stays the
    // scalar 0.5. Widget names ignore case, hence 'knob' in the message. A usage is trimmed and
    // upper-cased, so "  lut " gives LUT, and the unlisted "skin" falls back to TEXTURE without a
    // message.
    const Row rows[] = {
        { "float slider", DataType_Float, R"({"min": 0, "max": 1, "step": 0.1, "widget": "combobox"})", true,
            TweakDesc::Slider, { { "min", 0.f }, { "max", 1.f }, { "step", 0.1f } }, {}, "" },
        { "float with min alone", DataType_Float, R"({"min": 0})", true, TweakDesc::NoWidget, {}, { "min", "max" },
            "'min' and 'max' are required" },
        { "vec2 range and scalar step", DataType_Float2, R"({"min": 0, "max": [1, 2], "step": 0.5})", true,
            TweakDesc::Slider,
            { { "min", QVariant::fromValue(Float2(0, 0)) }, { "max", QVariant::fromValue(Float2(1, 2)) },
                { "step", 0.5f } },
            {}, "" },
        { "int min a word", DataType_Int, R"({"min": "low", "max": 3})", true, TweakDesc::NoWidget, {}, { "min" },
            "'min' value has an invalid type" },
        { "int step a list", DataType_Int, R"({"min": 0, "max": 3, "step": [1]})", true, TweakDesc::Slider,
            { { "min", 0 }, { "max", 3 } }, { "step" }, "'step' value has an invalid type" },
        { "vec4 colour", DataType_Float4, R"({"widget": "Color", "min": 0, "max": 1})", true, TweakDesc::Color,
            { { "linearMode", true } }, { "min", "max" }, "" },
        { "vec3 unknown widget", DataType_Float3, R"({"widget": "Knob"})", false, TweakDesc::NoWidget, {}, {},
            "Unknown widget 'knob'" },
        { "combobox without values", DataType_Int, R"({"widget": "combobox"})", false, TweakDesc::NoWidget, {}, {},
            "'values' are required for 'combobox' widget" },
        { "combobox with empty values", DataType_Int, R"({"widget": "combobox", "values": {}})", false,
            TweakDesc::NoWidget, {}, {}, "'values' are required for 'combobox' widget" },
        { "sampler usage", DataType_ByteArray, R"({"usage": "  lut "})", true, TweakDesc::Resource,
            { { "resourcesFilterName", "LUT" } }, {}, "" },
        { "sampler unknown usage", DataType_ByteArray, R"({"usage": "skin"})", true, TweakDesc::Resource,
            { { "resourcesFilterName", "TEXTURE" } }, {}, "" },
        { "bool and the common keys", DataType_Bool, R"({"label": "On", "group": "G/H", "visible": false})", true,
            TweakDesc::NoWidget,
            { { "label", "On" }, { "visible", false }, { "description", "" }, { "statustip", "" } }, {}, "" },
        { "defaults of the common keys", DataType_Int4, R"({})", true, TweakDesc::NoWidget,
            { { "label", "" }, { "visible", true } }, {}, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [desc, message] = describe(row.type, row.annotations);
        EXPECT_EQ(message,
            *row.message ? QStringLiteral("2 @uniform 'p' : %1").arg(QString::fromUtf8(row.message)) : QString());
        // Has to stop the test on a mismatch, as the checks below dereference desc. An unknown
        // widget or a combobox without values yields no description at all.
        ASSERT_EQ(desc != nullptr, row.described);
        if (!desc)
            continue;
        EXPECT_EQ(desc->widget, row.widget);
        // The annotations are kept unchanged in properties, including those that were rejected for
        // the widget, such as the min "low".
        EXPECT_EQ(desc->properties, json(row.annotations));
        for (auto it = row.expected.constBegin(); it != row.expected.constEnd(); ++it)
            EXPECT_EQ(desc->widgetProperties.value(it.key()), it.value()) << it.key().toStdString();
        for (const QString& key : row.absent)
            EXPECT_FALSE(desc->widgetProperties.contains(key)) << key.toStdString();
    }
    // The group is a member of the description itself, so the widgetProperties loop above cannot
    // check it.
    const auto [grouped, unused] = describe(DataType_Bool, R"({"group": "G/H"})");
    EXPECT_EQ(grouped->group, "G/H");
}

TEST_F(ShaderTweaksDelegateTest, ComboboxValuesAreSortedByValue)
{
    // The map iterates by key as Bad, High, Low, Mid, which would give the values 0, 1, 0, 1; the
    // expected order 0, 0, 1, 1 therefore shows a sort by value.
    const auto [desc, message] = describe(DataType_Int, R"({"widget": "COMBOBOX", "values": {"High": 1, "Low": 0,
        "Mid": 1, "Bad": "x"}})");
    ASSERT_TRUE(desc);
    EXPECT_EQ(message, QString());
    EXPECT_EQ(desc->widget, TweakDesc::Combobox);
    const EnumValues values = desc->widgetProperties.value("enumValues").value<EnumValues>();
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0].value, 0); // "Bad" does not convert: 0
    EXPECT_EQ(values[2].value, 1);
    EXPECT_EQ(values[3].value, 1);
    // Two labels share the value 0, and their relative order is left open by sorting the labels
    // before comparing.
    QStringList zero { values[0].label, values[1].label };
    zero.sort();
    EXPECT_EQ(zero, (QStringList { "Bad", "Low" }));
}

TEST_F(ShaderTweaksDelegateTest, LookupNeedsATweakAndAnswersNullForUnknownIdentifiers)
{
    const std::unique_ptr<ITweaksDelegate> delegate
        = createTweaksDelegate(QList<ParameterDesc> { { QStringLiteral("a"), DataType_Float, {} } });
    // Without a QObject parent the unique_ptr is the sole owner, so the delegate is not deleted
    // twice.
    EXPECT_EQ(delegate->parent(), nullptr);
    // The tweaks belong to newly made shader data that the delegate was never given; the shared
    // identifier "a" is enough to find the description.
    const Object known = addTweak(shaderData(), "DataTweakFloat", "a", Primitive());
    const Object unknown = addTweak(shaderData(), "DataTweakFloat", "never", Primitive());
    const TweakDescPtr desc = delegate->findTweakValue(known);
    ASSERT_TRUE(desc);
    EXPECT_EQ(delegate->findTweakValue(unknown), nullptr);
    // An unknown identifier is answered with null, but a null object or one that is not a tweak
    // raises a DataException. The two messages differ, which shows which of the checks rejected
    // the argument.
    try {
        delegate->findTweakValue(Object());
        ADD_FAILURE() << "null accepted";
    } catch (const DataException& e) {
        EXPECT_STREQ(e.what(), "Null object access is invalid.");
    }
    try {
        delegate->findTweakValue(shaderData());
        ADD_FAILURE() << "shader data accepted";
    } catch (const DataException& e) {
        EXPECT_STREQ(e.what(), "Bad typed access : invalid type");
    }
}

} // namespace
} // namespace Qvx::ShaderTweaksTest

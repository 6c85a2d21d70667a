// Identifier-keyed maps of object arrays and enumeration labels, both ways, on the tweaks of a procedural.

#include "datautils/src/IdentifierKeyedArrays.h"

#include "DocumentFixture.h"
#include "datautils/src/DataUtilsConstants.h"
#include "datautils/src/TweakDesc.h"
#include "datautils/src/VariantErrorReporter.h"

#include <QVariantMap>

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// The procedural has two float tweaks, and the conversions look at these objects as well as at the
// variant they are given.
class IdentifierMaps : public ::testing::Test
{
protected:
    IdentifierMaps()
    {
        procedural = doc.context.createObject("DataProcedural");
        // The order matters: scale comes before angle, while a QVariantMap sorts its keys and puts
        // angle first. A way back that followed the map would swap the two.
        for (const auto& [identifier, value] : { std::pair<const char*, float>("scale", 2.f), { "angle", 0.5f } }) {
            Object tweak = doc.append(procedural, "tweaks", "DataTweakFloat");
            tweak.setPrimitive("identifier", Primitive(std::string(identifier)));
            tweak.setPrimitive("value", Primitive(value));
        }
    }
    // Names an array by its owner and member, so the converters can read the live elements.
    ObjectSlot tweaks() const { return ObjectSlot(procedural, "tweaks"); }
    // The list form the data-to-variant walk gives for the tweaks.
    static QVariantList listForm()
    {
        return { QVariantMap { { "identifier", "scale" }, { "value", 2.f } },
            QVariantMap { { "identifier", "angle" }, { "value", 0.5f } } };
    }

    PaintDocument doc;
    Object procedural;
};

} // namespace

TEST_F(IdentifierMaps, RoundTripWithAndWithoutValueMember)
{
    // An empty value member keeps each element as a map; a named one replaces that map with the
    // single value.
    for (const QString& valueMember : { QString(), QString("value") }) {
        SCOPED_TRACE(valueMember.toStdString());
        QVariant value = listForm();
        // The variant is converted in place and the return value is the error text, empty on
        // success.
        EXPECT_EQ(identifierMapFromArray(value, "identifier", tweaks(), {}, valueMember), QString());
        // In both forms the identifier leaves the element, since it has become the key.
        const QVariantMap expectedMap = valueMember.isEmpty()
            ? QVariantMap { { "scale", QVariantMap { { "value", 2.f } } },
                  { "angle", QVariantMap { { "value", 0.5f } } } }
            : QVariantMap { { "scale", 2.f }, { "angle", 0.5f } };
        EXPECT_EQ(value.toMap(), expectedMap);
        EXPECT_EQ(identifierMapToArray(value, "identifier", tweaks(), {}, valueMember), QString());
        // Comparing the whole list shows that the order was taken from the tweaks and the
        // identifiers were put back.
        EXPECT_EQ(value.toList(), listForm());
    }

    // A key function derives the key from the element.
    const IdentifierKeyFunction upper = [](const QString& identifier, const Object& element) {
        // A real element has a uid other than 0, so the comparison adds a 1: scale becomes SCALE1.
        // A null element would give SCALE0.
        return identifier.toUpper() + QString::number(element.uid() != 0);
    };
    QVariant value = listForm();
    identifierMapFromArray(value, "identifier", tweaks(), upper, "value");
    // The keys are listed in the map's sorted order, not in that of the tweaks.
    EXPECT_EQ(value.toMap().keys(), (QStringList { "ANGLE1", "SCALE1" }));
    // The way back needs the same key function, which is run over the elements to find the entry
    // belonging to each.
    EXPECT_EQ(identifierMapToArray(value, "identifier", tweaks(), upper, "value"), QString());
    EXPECT_EQ(value.toList().at(1).toMap().value("identifier"), "angle"); // the element's own identifier
}

TEST_F(IdentifierMaps, ErrorsAndPartialMaps)
{
    // toArray picks the direction. On an error the variant ends up invalid, so callers cannot go
    // on with a half-converted value; an invalid input is passed through without an error.
    const struct
    {
        const char* name;
        QVariant input;
        bool toArray;
        QString error;
        QVariant result;
    } cases[] = {
        { "invalid stays", QVariant(), false, QString(), QVariant() },
        { "not a list", QVariant(3.5), false, "Input should be an array", QVariant() },
        { "item not a map", QVariantList { 1, 2 }, false, "Array elements should be objects", QVariant() },
        { "item without identifier", QVariantList { QVariantMap { { "value", 1 } }, listForm().at(1) }, false,
            QString(), QVariantMap { { "angle", QVariantMap { { "value", 0.5f } } } } },
        { "not a map", QVariantList {}, true, "Input should be a map", QVariant() },
        { "only some named", QVariantMap { { "angle", QVariantMap { { "value", 1.f } } } }, true, QString(),
            QVariantList { QVariant(), QVariantMap { { "identifier", "angle" }, { "value", 1.f } } } },
        { "element value not a map", QVariantMap { { "angle", 1.f } }, true, "Elements should be objects", QVariant() },
        { "unknown keys sorted",
            QVariantMap { { "zeta", QVariantMap() }, { "angle", QVariantMap() }, { "beta", QVariantMap() } }, true,
            "Unknown identifiers: beta, zeta", QVariant() },
    };
    // In the row with only angle named, scale still gets an invalid item, so that positions in the
    // list keep matching the tweaks. An item without identifier is simply dropped on the way to a
    // map.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied because the conversion overwrites its argument.
        QVariant value = c.input;
        const QString error = c.toArray ? identifierMapToArray(value, "identifier", tweaks())
                                        : identifierMapFromArray(value, "identifier", tweaks());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(value, c.result);
    }

    // Two elements with one identifier: the first takes the entry, the second keeps an invalid item.
    Object twin = doc.append(procedural, "tweaks", "DataTweakFloat");
    twin.setPrimitive("identifier", Primitive(std::string("scale")));
    QVariant value = QVariantMap { { "scale", 3.f } };
    EXPECT_EQ(identifierMapToArray(value, "identifier", tweaks(), {}, "value"), QString());
    // One item for each of the three tweaks. The entry for scale is used up by index 0, which
    // leaves nothing for the twin at index 2.
    EXPECT_EQ(value.toList().size(), 3);
    EXPECT_TRUE(value.toList().at(0).isValid());
    EXPECT_FALSE(value.toList().at(2).isValid());
    // An identifier member of another kind is the framework's failure.
    QVariant wrong = QVariantMap();
    // Here the float member "value" is named as the identifier. The input is a valid, empty map,
    // so it passes the map check and the reading of the elements throws instead of returning an
    // error text.
    EXPECT_THROW(identifierMapToArray(wrong, "value", tweaks()), DataException);
}

TEST_F(IdentifierMaps, ItemsPairWithNonNullElementsAndNeverPastTheList)
{
    // A list shorter than the array (elements that gave no value upstream): nothing is read past its end.
    QVariant value = QVariantList { listForm().at(0) };
    // Two tweaks but one item: the pairing stops with the list, and angle is absent from the
    // result without an error.
    EXPECT_EQ(identifierMapFromArray(value, "identifier", tweaks(), {}, "value"), QString());
    EXPECT_EQ(value.toMap(), (QVariantMap { { "scale", 2.f } }));
}

TEST(EnumLabels, BothWays)
{
    // Two labels share the value 2, so turning 2 into a label has to choose, and the first in
    // table order wins.
    const EnumLabelTable table { { "Low", 0 }, { "High", 2 }, { "Also high", 2 } };
    const struct
    {
        QVariant input;
        bool toLabel;
        bool ok;
        QVariant result;
    } cases[] = {
        { 2, true, true, QString("High") },
        { QString("0"), true, true, QString("Low") },
        { 5, true, false, 5 },
        { QString("x"), true, false, QString("x") },
        { QString("High"), false, true, 2 },
        { QString("high"), false, false, QString("high") },
        { QVariant(), false, false, QVariant() },
    };
    // A value may arrive as text: "0" is converted to a number and found, "x" is not a number, and
    // 5 is one without a label. Labels match by exact case, so "high" is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toString().toStdString());
        QVariant value = c.input;
        EXPECT_EQ(c.toLabel ? enumValueToLabel(value, table) : enumLabelToValue(value, table), c.ok);
        // After a failure only the return value is compared.
        if (c.ok) {
            EXPECT_EQ(value, c.result);
        }
    }
}

TEST(EnumValues, VariantFormAndMetaType)
{
    registerEnumValuesMetaType();
    // Looking the type up by name works only after the registration above; the same id from both
    // calls shows that the name leads to this very type.
    EXPECT_EQ(QMetaType::type("Qvx::EnumValues"), qMetaTypeId<EnumValues>());
    const EnumValues values { { "Low", 0 }, { "High", 2 } };
    const QVariant variant = enumValuesToVariant(values);
    EXPECT_EQ(variant.toList(),
        (QVariantList {
            QVariantMap { { "label", "Low" }, { "value", 0 } }, QVariantMap { { "label", "High" }, { "value", 2 } } }));
    // Starts with an entry of its own, so an append in place of a replacement would show.
    EnumValues back { { "stale", 9 } };
    EXPECT_TRUE(enumValuesFromVariant(variant, back));
    EXPECT_EQ(back, values);
    EXPECT_EQ(QVariant::fromValue(values).value<EnumValues>(), values);

    EnumValues untouched { { "kept", 1 } };
    // A value that is not a list is refused before the output is touched.
    EXPECT_FALSE(enumValuesFromVariant(QVariant(3), untouched));
    EXPECT_EQ(untouched, (EnumValues { { "kept", 1 } }));
    EnumValues partial;
    // The second item has a value that is not a number. The conversion stops there, so the first
    // item stays, its "1" turned into 1, and the third is never added.
    const QVariantList broken { QVariantMap { { "label", "A" }, { "value", "1" } },
        QVariantMap { { "label", "B" }, { "value", "x" } }, QVariantMap { { "label", "C" }, { "value", 3 } } };
    EXPECT_FALSE(enumValuesFromVariant(broken, partial));
    EXPECT_EQ(partial, (EnumValues { { "A", 1 } }));
}

TEST(EnumValues, WidgetKindNamesAndTheSelectedKey)
{
    // The position in this array is the numeric kind, so the loop below fails if two kinds are
    // swapped or one is inserted in the middle.
    const char* names[] = { "NoWidget", "Slider", "Angle", "Color", "Togglebutton", "Combobox", "RandomSeed", "File",
        "FileList", "LineEdit", "Resource", "TextEdit" };
    for (unsigned kind = 0; kind < 12; ++kind)
        EXPECT_EQ(widgetKindName(kind), names[kind]);
    // 12 is the first number past the table and gives a null string, not a read beyond the end.
    EXPECT_TRUE(widgetKindName(12).isNull());
    // Ties the enumerator to the table: the loop has shown that this name belongs to kind 10.
    EXPECT_EQ(widgetKindName(TweakDesc::Resource), "Resource");
    EXPECT_EQ(kSelectedKey, "selected");
}

TEST(VariantErrorReporter, ReportText)
{
    VariantErrorReporter reporter;
    EXPECT_FALSE(reporter.hasReports());
    // Null and not merely empty, so a caller can tell that nothing was reported from the string
    // alone.
    EXPECT_TRUE(reporter.toString().isNull());
    reporter.error("a");
    reporter.report("b", 2);
    // The %1 must come out as written. Chained QString::arg calls would take it for a placeholder
    // and put a later text in its place.
    reporter.report("c %1", 0);
    EXPECT_TRUE(reporter.hasReports());
    // Reports keep the order they came in, joined by a full stop and a space with none at the end.
    // Both numbers passed to report give WARN, and neither appears in the text.
    EXPECT_EQ(reporter.toString(), "[ERROR] a. [WARN] b. [WARN] c %1");
}

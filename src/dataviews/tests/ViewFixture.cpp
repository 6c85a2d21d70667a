/*
 * Builds the small document the view tests work on and turns recorded log entries into text.
 * Constructing a ViewDocument registers the classes, creates the root in the document's own
 * context and fills it through the reflected setters, by member name. The descriptors list the
 * names those setters use, so a renamed member must change in both places.
 */
#include "ViewFixture.h"

#include "data/src/DataTypeRegistry.h"

namespace DataViewsTest {

// The fields are listed in a chosen order, and DvRoot has b before a, so a test can tell
// declaration order from alphabetical order.
QVX_DATA_DESCRIPTOR(DvItem, DataContentBase, QVX_DATA_FIELD(weight) QVX_DATA_FIELD(label))
QVX_DATA_DESCRIPTOR(DvChild, DataObjectBase, QVX_DATA_FIELD(count) QVX_DATA_FIELD(name))
QVX_DATA_DESCRIPTOR(DvRoot, DataObjectBase,
    QVX_DATA_FIELD(b) QVX_DATA_FIELD(a) QVX_DATA_FIELD(mode) QVX_DATA_FIELD(children) QVX_DATA_FIELD(items)
        QVX_DATA_FIELD(single) QVX_DATA_FIELD(nothing))

void registerViewFixtureClasses()
{
    using Qvx::DataTypeRegistry;
    DataTypeRegistry::registerClass<DataObjectBase>();
    DataTypeRegistry::registerClass<DvItem>();
    DataTypeRegistry::registerClass<DvChild>();
    DataTypeRegistry::registerClass<DvRoot>();
}

ViewDocument::ViewDocument()
{
    // Has to come first, because createObject below finds DvRoot by its name.
    registerViewFixtureClasses();
    root = context.createObject("DvRoot");
    context.setRoot(root);
    root.setPrimitive("a", Qvx::Primitive("first"));
    root.setPrimitive("b", Qvx::Primitive(int32_t(2)));
    for (int i = 0; i < 3; ++i)
        root.appendObject("children", makeChild(i, "child " + std::to_string(i)));
    // The weights are 0.5 and 1.5; label is not set here.
    for (int i = 0; i < 2; ++i) {
        Qvx::Struct item = context.createStruct("DvItem");
        item.setPrimitive("weight", Qvx::Primitive(float(i) + 0.5f));
        root.appendStruct("items", item);
    }
}

Qvx::Object ViewDocument::makeChild(int count, const std::string& name)
{
    Qvx::Object made = context.createObject("DvChild");
    made.setPrimitive("count", Qvx::Primitive(int32_t(count)));
    made.setPrimitive("name", Qvx::Primitive(name));
    return made;
}

QStringList CapturedLog::lines()
{
    QStringList out;
    for (const Qvx::Recorded& entry : recorder_.recorder->taken())
        out << entry.channel + QLatin1Char(' ') + entry.message;
    return out;
}

QStringList CapturedLog::linesWith(const QString& text)
{
    // The match is a case-sensitive substring search over the joined "channel message" text, so it
    // can hit the channel as well.
    return lines().filter(text);
}

} // namespace DataViewsTest

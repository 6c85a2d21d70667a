/*
 * Builds the data that the codec tests encode. The descriptors list the fields of the reflected
 * classes, registerClasses enters those classes in the type registry, and makeDocument fills a
 * document with fixed values, writing plain members through a typed pointer and building nested
 * objects and structs by class and field name. encode turns an object into a byte string, and
 * tempFolder gives a test its own directory on disk.
 */
#include "CodecFixtures.h"

#include "data/src/DataTypeRegistry.h"
#include "data/src/IDataSerializer.h"
#include "data/src/TranslatedValue.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QUuid>
#include <sstream>

namespace CodecFixture {

QVX_DATA_DESCRIPTOR(DataTweakBase, DataObjectBase, QVX_DATA_FIELD(identifier))
QVX_DATA_DESCRIPTOR(DataTweakBool, DataTweakBase, QVX_DATA_FIELD(value))
QVX_DATA_DESCRIPTOR(CodecTile, DataContentBase, QVX_DATA_FIELD(cell) QVX_DATA_FIELD(weight))
QVX_DATA_DESCRIPTOR(CodecOtherTile, DataContentBase, QVX_DATA_FIELD(cell) QVX_DATA_FIELD(weight))
QVX_DATA_DESCRIPTOR(CodecItem, DataObjectBase, QVX_DATA_FIELD(label) QVX_DATA_FIELD(index) QVX_DATA_FIELD(sub))
QVX_DATA_DESCRIPTOR(CodecSpecialItem, CodecItem, QVX_DATA_FIELD(extra))
QVX_DATA_DESCRIPTOR(CodecDocument, DataObjectBase,
    QVX_DATA_FIELD(alpha) QVX_DATA_FIELD(f2) QVX_DATA_FIELD(f3) QVX_DATA_FIELD(f4) QVX_DATA_FIELD(i1) QVX_DATA_FIELD(i2)
        QVX_DATA_FIELD(i3) QVX_DATA_FIELD(i4) QVX_DATA_FIELD(mode) QVX_DATA_FIELD(flag) QVX_DATA_FIELD(u32)
            QVX_DATA_FIELD(u64) QVX_DATA_FIELD(m3) QVX_DATA_FIELD(m4) QVX_DATA_FIELD(link) QVX_DATA_FIELD(name)
                QVX_DATA_FIELD(child) QVX_DATA_FIELD(items) QVX_DATA_FIELD(tiles) QVX_DATA_FIELD(Zeta))

void registerClasses()
{
    using Qvx::DataTypeRegistry;
    // Base classes are entered ahead of the classes derived from them: DataTweakBase before
    // DataTweakBool, CodecItem before CodecSpecialItem.
    DataTypeRegistry::registerClass<DataTweakBase>();
    DataTypeRegistry::registerClass<DataTweakBool>();
    DataTypeRegistry::registerClass<CodecTile>();
    DataTypeRegistry::registerClass<CodecOtherTile>();
    DataTypeRegistry::registerClass<CodecItem>();
    DataTypeRegistry::registerClass<CodecSpecialItem>();
    DataTypeRegistry::registerClass<CodecDocument>();
}

Qvx::Object makeDocument(Qvx::DataContext& context, int itemCount)
{
    // Comes before the first createObject, since objects are asked for by class name and the name
    // has to be known by then.
    registerClasses();
    Qvx::Object doc = context.createObject("CodecDocument");
    auto* d = doc.as<CodecDocument>();
    d->alpha = 0.25f;
    d->f2 = Float2(1, 2);
    d->f3 = Float3(1, 2, 3);
    d->f4 = Float4(1, 2, 3, 4);
    d->i1 = -7;
    d->i2 = Int2(-1, 2);
    d->i3 = Int3(1, -2, 3);
    d->i4 = Int4(1, 2, -3, 4);
    d->mode = CodecMode_Max;
    d->flag = true;
    // The top bit is set, so a value read back as signed would come out negative.
    d->u32 = 0xDEADBEEF;
    // All eight bytes differ, so a swapped or dropped byte changes the value.
    d->u64 = 0x0123456789ABCDEFull;
    for (int i = 0; i < 9; ++i)
        d->m3.data()[i] = static_cast<float>(i);
    for (int i = 0; i < 16; ++i)
        d->m4.data()[i] = static_cast<float>(i) * 0.5f;
    d->name = "document";
    d->Zeta.cell = Int2(9, 8);
    d->Zeta.weight = 0.5f;

    // The field is declared as a pointer to CodecItem but holds the derived class, so the actual
    // class and its extra field have to survive encoding.
    Qvx::Object child = context.createObject("CodecSpecialItem");
    child.setPrimitive("label", Qvx::Primitive(std::string("child")));
    child.setPrimitive("extra", Qvx::Primitive(2.5f));
    doc.setObject("child", child);
    for (int i = 0; i < itemCount; ++i) {
        Qvx::Object item = context.createObject("CodecItem");
        item.setPrimitive("label", Qvx::Primitive("item " + std::to_string(i)));
        item.setPrimitive("index", Qvx::Primitive(int32_t(i)));
        // Only the first item gets a nested object; the others leave sub unset, so both states
        // occur in one array.
        if (i == 0) {
            Qvx::Object sub = context.createObject("CodecItem");
            sub.setPrimitive("label", Qvx::Primitive(std::string("sub")));
            item.setObject("sub", sub);
        }
        doc.appendObject("items", item);
    }
    // Gives the tiles (0, 1) with weight 0 and (1, 2) with weight 0.25.
    for (int i = 0; i < 2; ++i) {
        Qvx::Struct tile = context.createStruct("CodecTile");
        tile.setPrimitive("cell", Qvx::Primitive(Int2(i, i + 1)));
        tile.setPrimitive("weight", Qvx::Primitive(float(i) / 4));
        doc.appendStruct("tiles", tile);
    }
    // The link needs items[1] to exist, so with an itemCount of 0 or 1 it stays unset.
    if (itemCount > 1)
        d->link = DataWeakRef<CodecItem>(doc.getObjectAt("items", 1).uid());
    return doc;
}

std::string encode(const Qvx::Object& object, uint32_t dataVersion)
{
    std::ostringstream out;
    Qvx::IDataSerializer::binaryEncode(out, Qvx::TranslatedValue(object), dataVersion);
    return out.str();
}

QString tempFolder(const char* name)
{
    // The Id128 form is 32 hex digits without braces or dashes, so two calls with the same name
    // get different folders.
    const QString path = Qvx::testTempDir() + "/" + name + "-" + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(path);
    return path;
}

} // namespace CodecFixture

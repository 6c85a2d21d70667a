// Random tool preset trees, filled through the reflection tables and exported as JSON, digested by a Python
// oracle written from the field tables and the mixing rules: both digests agree.

#include "data/src/DataTypeRegistry.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataToolPreset.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/StructuralHash.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace Qvx::PaintData {
namespace {

// The classes the preset roots reach; a pointer member gets one of those derived from its declared class.
const char* const kClasses[] = { "DataActionBrushBase", "DataActionClone", "DataActionEraser", "DataActionPaintBase",
    "DataActionPaint", "DataActionPaintProj", "DataActionSmudge", "DataActionDecal", "DataActionSeparator",
    "DataActionAnchor", "DataActionFill", "DataActionFilterBase", "DataActionFilterColorSelection",
    "DataActionFilterCompareOp", "DataActionFilterLevels", "DataActionFilterProcedural", "DataActionGroup",
    "DataActionBase", "DataSourceBase", "DataSourceBitmap", "DataSourceProcedural", "DataSourceReference",
    "DataSourceUniform", "DataSourceUniformJitter", "DataTweakBase", "DataTweakBool", "DataTweakByteArray",
    "DataTweakFloat", "DataTweakFloat2", "DataTweakFloat3", "DataTweakFloat4", "DataTweakInt", "DataTweakInt2",
    "DataTweakInt3", "DataTweakInt4", "DataTweakResourceUrl", "DataDecalHitBase", "DataDecalHitPunctual",
    "DataDecalHitRect", "DataEmitterBase", "DataEmitterPhysics", "DataEmitterStroke", "DataBrush", "DataStroke",
    "DataStackActions", "DataBitmap", "DataLevels", "DataProcedural", "DataProceduralInputsSource", "DataReference",
    "DataStackLayers", "DataLayerBase", "DataLayerPaintBase", "DataLayerColor", "DataLayerGroup", "DataLayerInstance" };

// Compares descriptor addresses while walking up the base links, so a class counts as derived from
// itself and a null descriptor gives false.
bool derivesFrom(const ClassDescriptor* d, const ClassDescriptor* base)
{
    for (; d; d = d->base) {
        if (d == base)
            return true;
    }
    return false;
}

// Lists a class's fields with those of its root base first and its own last. For C derived from B
// derived from A, inserting at the front turns the walk C, B, A into the chain A, B, C. Filling
// and exporting both go through this list, so they visit the same members.
std::vector<const FieldDescriptor*> fieldsOf(const ClassDescriptor* d)
{
    std::vector<const ClassDescriptor*> chain;
    for (; d; d = d->base)
        chain.insert(chain.begin(), d);
    std::vector<const FieldDescriptor*> fields;
    for (const ClassDescriptor* c : chain) {
        for (auto [f, end] = c->ownFields(); f != end; ++f)
            fields.push_back(f);
    }
    return fields;
}

class RandomTree
{
public:
    explicit RandomTree(uint32_t seed)
        : rng_(seed)
    {
    }

    // Writes random values straight into the memory of an object, whose layout must be the one
    // that the descriptor describes. Offsets of inherited fields count from the start of the whole
    // object too. The order of the fields is the order of the random draws, so reordering members
    // changes the tree that a seed gives.
    void fill(void* object, const ClassDescriptor* d, int depth)
    {
        for (const FieldDescriptor* f : fieldsOf(d))
            fillField(static_cast<char*>(object) + f->offset, *f, depth);
    }

private:
    uint32_t word() { return uint32_t(rng_()); }
    // Draws raw bits instead of a float value. About a third of the draws pick a special pattern:
    // plus and minus zero, two NaNs that differ only in their payload, or 1.0. A digest that
    // compared or normalised floats would disagree with the oracle on these.
    uint32_t floatBits()
    {
        const uint32_t special[] = { 0u, 0x80000000u, 0x7FC00001u, 0x7FC00002u, 0x3F800000u };
        return rng_() % 3 == 0 ? special[rng_() % 5] : word();
    }
    // Copies as many bytes as T has, so callers must pass exactly the member's type: a bool passed
    // as an int would overwrite the members after it.
    template <typename T> void put(char* at, T value) { std::memcpy(at, &value, sizeof value); }
    void floats(char* at, int n)
    {
        for (int i = 0; i < n; ++i)
            put(at + 4 * i, floatBits());
    }
    void ints(char* at, int n)
    {
        // Odd draws give small values from -999 to 0, even ones an arbitrary 32-bit pattern read
        // as signed.
        for (int i = 0; i < n; ++i)
            put(at + 4 * i, int32_t(rng_() % 2 ? -int32_t(word() % 1000) : int32_t(word())));
    }
    // Makes a random object that a pointer to the declared class may hold, and fills it one level
    // deeper. At least one name in kClasses must derive from the declared class, or the modulo
    // below divides by zero; a new pointer member of another class family therefore needs its
    // classes added there.
    std::unique_ptr<DataContentBase> object(const ClassDescriptor* declared, int depth)
    {
        std::vector<const char*> candidates;
        for (const char* name : kClasses) {
            // The instance is made just to read its descriptor and dies at the end of this
            // condition. Creation by name needs the classes registered beforehand.
            if (derivesFrom(DataTypeRegistry::instance().createInstance(name)->descriptor(), declared))
                candidates.push_back(name);
        }
        std::unique_ptr<DataContentBase> made
            = DataTypeRegistry::instance().createInstance(candidates[rng_() % candidates.size()]);
        // Passes the address of the DataContentBase part, so the field offsets fit only while that
        // base sits at the very start of each object.
        fill(made.get(), made->descriptor(), depth + 1);
        return made;
    }

    // Chooses the random content by the reflected kind of the member. It has to return void,
    // because FAIL in the default case returns from the function.
    void fillField(char* at, const FieldDescriptor& f, int depth)
    {
        switch (f.type) {
        case DataType_Float:
            return floats(at, 1);
        case DataType_Float2:
            return floats(at, 2);
        case DataType_Float3:
            return floats(at, 3);
        case DataType_Float4:
            return floats(at, 4);
        case DataType_Matrix3:
            return floats(at, 9);
        case DataType_Matrix4:
            return floats(at, 16);
        case DataType_Int:
        case DataType_Enum:
            return ints(at, 1);
        case DataType_Int2:
            return ints(at, 2);
        case DataType_Int3:
            return ints(at, 3);
        case DataType_Int4:
            return ints(at, 4);
        case DataType_Bool:
            return put(at, bool(rng_() % 2));
        case DataType_UInt:
            return put(at, word());
        case DataType_UInt64:
        case DataType_WeakRef:
            // A weak reference is filled as a plain 64-bit uid, without a node of that uid having
            // to exist.
            return put(at, uint64_t(rng_()) << 32 | word());
        case DataType_ByteArray: {
            // Holds bytes above 127, which are negative where char is signed, and a zero byte,
            // which ends the string for the digest although the stored text goes on.
            const char bytes[] = { 'a', 'Z', '\x80', '\xE9', '\0', '7' };
            auto& text = *reinterpret_cast<ByteArray*>(at);
            text.clear();
            for (uint32_t i = 0, n = word() % 5; i < n; ++i)
                text.push_back(bytes[rng_() % 6]);
            return;
        }
        case DataType_Pointer:
            // Stops the recursion: the root is filled at depth 0, so an object at depth 4 gets no
            // children. Otherwise half of the pointers stay as the constructor left them. The
            // released object then belongs to the member.
            if (depth < 4 && rng_() % 2)
                reinterpret_cast<DataPointerBase*>(at)->reset(object(f.nested, depth).release());
            return;
        case DataType_PointerArray:
            for (uint32_t i = 0, n = depth < 4 ? word() % 3 : 0; i < n; ++i)
                reinterpret_cast<DataPointerArrayBase*>(at)->pushBack(object(f.nested, depth));
            return;
        case DataType_Array: {
            auto* array = reinterpret_cast<DataArrayBase*>(at);
            array->resize(word() % 3);
            // Elements held by value are filled in place. They raise the depth as well, so
            // pointers inside them count towards the same limit.
            for (std::size_t i = 0; i < array->size(); ++i)
                fill(array->at(i), f.nested, depth + 1);
            return;
        }
        case DataType_Struct:
            return fill(at, f.nested, depth + 1);
        default:
            FAIL() << "kind " << f.type << " of " << f.name;
        }
    }

    std::mt19937_64 rng_;
};

// Declared ahead because exportValue and exportObject call each other for nested data.
QJsonValue exportValue(const char* at, const FieldDescriptor& f);

// Writes the class name beside the fields, so the oracle knows which class a pointer really holds.
// QJsonObject sorts its keys, so the member order is lost here and the oracle has to bring its
// own.
QJsonObject exportObject(const void* object, const ClassDescriptor* d)
{
    QJsonObject fields;
    for (const FieldDescriptor* f : fieldsOf(d))
        fields.insert(QString::fromLatin1(f->name), exportValue(static_cast<const char*>(object) + f->offset, *f));
    return QJsonObject { { "class", QString::fromLatin1(d->name) }, { "fields", fields } };
}

// Exports 32-bit words as numbers, floats by their bit pattern: 1.0f becomes 1065353216. This
// keeps NaN payloads and the sign of zero, which JSON numbers could not carry, and a double holds
// every 32-bit integer exactly.
QJsonValue exportWords(const char* at, int n, bool isSigned)
{
    QJsonArray words;
    for (int i = 0; i < n; ++i) {
        uint32_t w = 0;
        std::memcpy(&w, at + 4 * i, 4);
        words.append(isSigned ? double(int32_t(w)) : double(w));
    }
    return words;
}

QJsonValue exportValue(const char* at, const FieldDescriptor& f)
{
    switch (f.type) {
    case DataType_Float:
    case DataType_UInt:
        return exportWords(at, 1, false).toArray()[0];
    case DataType_Int:
    case DataType_Enum:
        return exportWords(at, 1, true).toArray()[0];
    case DataType_Bool:
        return *reinterpret_cast<const bool*>(at) ? 1 : 0;
    case DataType_Float2:
    case DataType_Float3:
    case DataType_Float4:
        // The word count comes from the distance between enumerators, so Float to Float4 must stay
        // consecutive: Float3 lies two after Float and gives 3.
        return exportWords(at, f.type - DataType_Float + 1, false);
    case DataType_Int2:
    case DataType_Int3:
    case DataType_Int4:
        // Int to Int4 must be consecutive for the same reason.
        return exportWords(at, f.type - DataType_Int + 1, true);
    case DataType_Matrix3:
        return exportWords(at, 9, false);
    case DataType_Matrix4:
        return exportWords(at, 16, false);
    case DataType_UInt64:
    case DataType_WeakRef:
        // Goes out as decimal text, since a JSON number read as a double loses bits above 2 to the
        // 53rd.
        return QString::number(*reinterpret_cast<const uint64_t*>(at));
    case DataType_ByteArray: {
        QJsonArray bytes;
        // The cast keeps byte 0x80 at 128 where a signed char would give -128. Zero bytes are
        // exported too, so ending the string there is left to the oracle.
        for (const char c : *reinterpret_cast<const ByteArray*>(at))
            bytes.append(int(static_cast<unsigned char>(c)));
        return bytes;
    }
    case DataType_Pointer: {
        const DataContentBase* child = reinterpret_cast<const DataPointerBase*>(at)->getBase();
        // A child is exported by its own descriptor, not by the declared class of the member; a
        // null pointer becomes JSON null.
        return child ? QJsonValue(exportObject(child, child->descriptor())) : QJsonValue(QJsonValue::Null);
    }
    case DataType_PointerArray: {
        QJsonArray elements;
        const auto* array = reinterpret_cast<const DataPointerArrayBase*>(at);
        for (std::size_t i = 0; i < array->size(); ++i)
            elements.append(exportObject(array->at(i), array->at(i)->descriptor()));
        return elements;
    }
    case DataType_Array: {
        QJsonArray elements;
        const auto* array = reinterpret_cast<const DataArrayBase*>(at);
        // Elements held by value are exactly of the nested class, so that descriptor is used for
        // each.
        for (std::size_t i = 0; i < array->size(); ++i)
            elements.append(exportObject(array->constAt(i), f.nested));
        return elements;
    }
    case DataType_Struct:
        return exportObject(at, f.nested);
    default:
        // Kinds that reach this point have already failed the test in fillField, which handles the
        // same set.
        return QJsonValue();
    }
}

// Forty random trees of each preset root, filled and exported through the reflection tables.
TEST(StructuralHashOracle, RandomTreesAgreeWithTheOracle)
{
    // Both registrations must come before the first fill, which creates objects by class name.
    registerPaintDataClasses();
    registerToolPresetClasses();
    QJsonArray trees;
    std::vector<uint64_t> digests;
    // Fills, exports and digests one root. The tree and its digest are appended together, because
    // they are later matched by position alone.
    const auto add = [&trees, &digests](auto& root, uint32_t seed) {
        using Root = std::remove_reference_t<decltype(root)>;
        RandomTree random(seed);
        random.fill(&root, Root::staticDescriptor(), 0);
        trees.append(exportObject(&root, Root::staticDescriptor()));
        digests.push_back(structuralHash(root));
    };
    // Gives 120 trees in the order tool, layers, mask for each seed. The offsets 1000 and 2000
    // keep the seeds of the three roots apart. A failure at tree 5 is thus the layers preset of
    // seed 2.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        DataToolPreset tool;
        RandomTree random(seed);
        random.fill(&tool, DataToolPreset::staticDescriptor(), 0);
        // About half of the seeds leave the action pointer unset; those get a default paint
        // action, so each tool tree has an action to walk.
        if (!tool.preset)
            tool.preset.reset(std::make_unique<DataActionPaint>());
        trees.append(exportObject(&tool, DataToolPreset::staticDescriptor()));
        digests.push_back(structuralHash(tool));
        DataLayersPreset layers;
        add(layers, seed + 1000);
        DataSmartMask mask;
        add(mask, seed + 2000);
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("trees.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(trees).toJson(QJsonDocument::Compact));
    file.close();
    QProcess oracle;
    oracle.start("python3", { LIMNEX_SOURCE_DIR "/src/paintdata/tests/digest/data/digest_oracle.py", file.fileName() });
    // Also false when python3 cannot be started, not just after sixty seconds.
    ASSERT_TRUE(oracle.waitForFinished(60000));
    ASSERT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
    const QStringList lines = QString::fromLatin1(oracle.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Must be fatal, since the loop below indexes the lines by digest number.
    ASSERT_EQ(lines.size(), int(digests.size()));
    for (std::size_t i = 0; i < digests.size(); ++i)
        EXPECT_EQ(lines[int(i)].toULongLong(nullptr, 16), digests[i]) << "tree " << i + 1;
}

} // namespace
} // namespace Qvx::PaintData

// Reading and writing after the class registry was torn down and filled again in the same process: nothing
// learnt about the classes of an earlier registry may be applied to the classes of a later one, even when a new
// class's records land where a destroyed class's records were.

#include "CodecFixtures.h"
#include "data/src/BinaryCodec.h"
#include "data/src/DataTypeRegistry.h"
#include "data/src/DynamicValue.h"
#include "data/src/Translation.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Qvx;
using namespace CodecFixture;

namespace LifetimeFixture {

using namespace Qvx::PaintData;

class LifetimeWide : public DataObjectBase
{
public:
    QVX_DATA_CLASS(LifetimeWide)
    float alpha;
    float beta;
    float gamma;
};

class LifetimeNarrow : public DataObjectBase
{
public:
    QVX_DATA_CLASS(LifetimeNarrow)
    float alpha;
};

QVX_DATA_DESCRIPTOR(LifetimeWide, DataObjectBase, QVX_DATA_FIELD(alpha) QVX_DATA_FIELD(beta) QVX_DATA_FIELD(gamma))
QVX_DATA_DESCRIPTOR(LifetimeNarrow, DataObjectBase, QVX_DATA_FIELD(alpha))

} // namespace LifetimeFixture

namespace {

using Registrar = void (*)();

// Each test leaves a registry holding the codec fixtures, as the other tests of this program expect.
class RegistryLifetime : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DataTypeRegistry::destroyInstance();
        registerClasses();
    }
};

// A fresh registry holding exactly `classes`, registered in the given order.
void recreateRegistry(const std::vector<Registrar>& classes)
{
    DataTypeRegistry::destroyInstance();
    for (Registrar add : classes)
        add();
}

DynamicValue storedObject(const char* className, uint64_t uid, const std::map<std::string, float>& members)
{
    DynamicValue value;
    value.setTypeName(className);
    value.member("uid") = DynamicValue::fromUInt64(uid);
    for (const auto& [name, v] : members)
        value.member(name) = DynamicValue::fromFloat(v);
    return value;
}

} // namespace

TEST_F(RegistryLifetime, FixturesRegisteredAgainReadAndWriteAsBefore)
{
    registerClasses();
    std::string original;
    {
        DataContext context;
        original = encode(makeDocument(context), 0);
    }
    std::istringstream firstRead(original);
    const DynamicValue tree = binaryDecodeValue(firstRead, 0);
    ASSERT_NE(translateToData(tree).first.object(), nullptr); // the classes of this registry are now known

    // Each new registry enters the same classes in another order, so that their records change places.
    const std::vector<std::vector<Registrar>> orders = {
        { &DataTypeRegistry::registerClass<CodecDocument>, &DataTypeRegistry::registerClass<CodecSpecialItem>,
            &DataTypeRegistry::registerClass<CodecItem>, &DataTypeRegistry::registerClass<CodecOtherTile>,
            &DataTypeRegistry::registerClass<CodecTile>, &DataTypeRegistry::registerClass<DataTweakBool>,
            &DataTypeRegistry::registerClass<DataTweakBase> },
        { &DataTypeRegistry::registerClass<CodecTile>, &DataTypeRegistry::registerClass<CodecItem>,
            &DataTypeRegistry::registerClass<DataTweakBool>, &DataTypeRegistry::registerClass<CodecDocument>,
            &DataTypeRegistry::registerClass<CodecOtherTile>, &DataTypeRegistry::registerClass<DataTweakBase>,
            &DataTypeRegistry::registerClass<CodecSpecialItem> },
    };
    for (const auto& order : orders) {
        recreateRegistry(order);
        std::istringstream in(original);
        auto read = binaryDecodeStream(in, 0, [](DynamicValue&, uint64_t) { return false; });
        ASSERT_TRUE(read.has_value());
        const Object root = read->context->root();
        EXPECT_EQ(root.getObjectAt("items", 0).getObject("sub").getByteArray("label"), "sub");
        EXPECT_EQ(root.getObject("child").getPrimitive("extra").floatValue(), 2.5f);
        EXPECT_EQ(encode(root, 0), original); // every member bound where it was written from

        auto [again, context] = translateToData(tree);
        ASSERT_NE(again.object(), nullptr);
        EXPECT_EQ(encode(*again.object(), 0), original);
    }
}

TEST_F(RegistryLifetime, ClassesOfADestroyedRegistryNeverBindMembersOfItsSuccessor)
{
    using namespace LifetimeFixture;
    const Registrar wide = &DataTypeRegistry::registerClass<LifetimeWide>;
    const Registrar narrow = &DataTypeRegistry::registerClass<LifetimeNarrow>;
    const struct
    {
        Registrar before;
        DynamicValue readBefore;
        Registrar after;
        DynamicValue readAfter;
    } cases[] = {
        // The destroyed class declared more members than its successor: the stored uid must still bind.
        { wide, storedObject("LifetimeWide", 7, { { "alpha", 1 }, { "beta", 2 }, { "gamma", 3 } }), narrow,
            storedObject("LifetimeNarrow", 42, { { "alpha", 0.5f } }) },
        // It declared fewer: the successor's own members are all accepted and bound.
        { narrow, storedObject("LifetimeNarrow", 7, { { "alpha", 1 } }), wide,
            storedObject("LifetimeWide", 42, { { "alpha", 0.5f }, { "beta", 0.25f }, { "gamma", 0.125f } }) },
    };
    for (const auto& c : cases) {
        // Several rounds on the same thread: each destroyed class leaves its records free for the next one.
        for (int round = 0; round < 3; ++round) {
            recreateRegistry({ c.before });
            ASSERT_NE(translateToData(c.readBefore).first.object(), nullptr);
            recreateRegistry({ c.after });
            const std::string className = DynamicValueNames::nameOf(c.readAfter.typeNameId());
            SCOPED_TRACE(className + " round " + std::to_string(round));
            auto [value, context] = translateToData(c.readAfter);
            ASSERT_NE(value.object(), nullptr);
            const Object& object = *value.object();
            EXPECT_EQ(object.typeName(), className);
            EXPECT_EQ(object.uid(), 42u);
            for (const auto& [id, stored] : c.readAfter.dictionary().members) {
                const std::string& name = DynamicValueNames::nameOf(id);
                if (name != "uid") {
                    EXPECT_EQ(object.getPrimitive(name).floatValue(), stored.primitive()->floatValue()) << name;
                }
            }
        }
    }
}

TEST_F(RegistryLifetime, AnEncoderKeptAcrossANewRegistryWritesTheNewClasses)
{
    using namespace LifetimeFixture;
    const auto fill = [](DataContext& context, float first) {
        Object wide = context.createObject("LifetimeWide");
        wide.setPrimitive("alpha", Primitive(first));
        wide.setPrimitive("beta", Primitive(first + 1));
        wide.setPrimitive("gamma", Primitive(first + 2));
        return wide;
    };
    std::ostringstream out;
    recreateRegistry({ &DataTypeRegistry::registerClass<LifetimeWide> });
    BinaryEncoder encoder(out);
    {
        DataContext context;
        encoder.writeObject(fill(context, 1));
    }
    // Another class is built first this time and may take the place of the destroyed one.
    recreateRegistry(
        { &DataTypeRegistry::registerClass<LifetimeNarrow>, &DataTypeRegistry::registerClass<LifetimeWide> });
    {
        DataContext context;
        encoder.writeObject(fill(context, 10));
    }
    encoder.finish();

    std::istringstream in(out.str());
    BinaryDecoder decoder(in);
    for (const float first : { 1.f, 10.f }) {
        DynamicValue stored;
        decoder.readValue(stored);
        SCOPED_TRACE(first);
        auto [value, context] = translateToData(stored); // every member of the class, and no other, was written
        ASSERT_NE(value.object(), nullptr);
        EXPECT_EQ(value.object()->typeName(), "LifetimeWide");
        EXPECT_EQ(value.object()->getPrimitive("alpha").floatValue(), first);
        EXPECT_EQ(value.object()->getPrimitive("gamma").floatValue(), first + 2);
    }
}

/*
 * Checks how a DynamicValue tree becomes typed values and objects. Most tests take the tree
 * decoded from an encoded fixture document, alter or strip some members, and hand it to
 * translateToData, which returns the value together with the DataContext made for it. The tests
 * pin down the result for each kind of top-level value, handle lifetime, exact error texts,
 * tolerated input, uid numbering and where objects are placed in memory. Each test calls
 * registerClasses first, because the type names in a tree are looked up among the registered
 * classes.
 */
#include "data/src/Translation.h"

#include "CodecFixtures.h"
#include "data/src/BinaryCodec.h"
#include "data/src/DataException.h"
#include "data/src/DataObjectArena.h"
#include "data/src/DynamicValue.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace Qvx;
using namespace CodecFixture;

namespace {

// The decoded tree of a fixture document: items 0..2 (item 0 holds a sub-item), a child, two tiles.
DynamicValue documentTree()
{
    // The tree is rebuilt from encoded bytes, so it does not depend on this context, which ends
    // with the function.
    DataContext context;
    std::istringstream in(encode(makeDocument(context), 0));
    return binaryDecodeValue(in, 0);
}

// Makes a dictionary that has a type but no members yet. The caller must add the declared members,
// as translation rejects a missing one; only a missing uid is tolerated and numbered later.
DynamicValue dict(const char* typeName)
{
    DynamicValue v;
    v.setTypeName(typeName);
    return v;
}

// Strips the uid at every depth, through dictionaries and arrays alike. It also visits struct
// dictionaries and primitives, where there is nothing to remove.
void removeUids(DynamicValue& value)
{
    if (value.isDictionary()) {
        // Removed before the loop starts, so the member container does not change while it is
        // being iterated.
        value.removeMember("uid");
        for (auto& entry : value.dictionary().members)
            removeUids(entry.second);
    } else if (value.isArray()) {
        for (DynamicValue& element : *value.array())
            removeUids(element);
    }
}

// Applies `damage` to a tree of its own, so one case cannot influence the next, and returns the
// text of the exception.
std::string translationError(const std::function<void(DynamicValue&)>& damage)
{
    DynamicValue tree = documentTree();
    damage(tree);
    try {
        translateToData(tree);
    } catch (const DataException& e) {
        return e.what();
    }
    // A translation that wrongly succeeds then shows up as a readable mismatch with the expected
    // message.
    return "no error";
}

} // namespace

TEST(Translation, TopLevelValues)
{
    registerClasses();
    // Empty values and primitives need no objects, so no context is returned with them.
    auto [empty, noContext] = translateToData(DynamicValue());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(noContext, nullptr);

    auto [primitive, none] = translateToData(DynamicValue::fromInt(4));
    ASSERT_NE(primitive.primitive(), nullptr);
    EXPECT_EQ(primitive.primitive()->intValue(), 4);
    EXPECT_EQ(none, nullptr);

    DynamicValue tile = dict("CodecTile");
    tile.member("cell") = DynamicValue::fromInt2(1, 2);
    tile.member("weight") = DynamicValue::fromFloat(0.5f);
    auto [structValue, owner] = translateToData(tile);
    ASSERT_NE(structValue.structValue(), nullptr);
    // A struct does get a context, but only an object can become its root, so the root stays
    // invalid.
    EXPECT_NE(owner, nullptr);
    EXPECT_FALSE(owner->root().isValid());
    EXPECT_EQ(structValue.structValue()->getPrimitive("weight").floatValue(), 0.5f);

    auto [object, context] = translateToData(documentTree());
    ASSERT_NE(object.object(), nullptr);
    EXPECT_EQ(context->root(), *object.object());
}

TEST(Translation, TranslatedValuesShareHandlesAndReleaseThem)
{
    registerClasses();
    DataContext context;
    uint64_t uid = 0;
    {
        TranslatedValue held(context.createObject("CodecItem"));
        // Kept as a plain number, because the object has to be looked up after every handle to it
        // is gone.
        uid = held.object()->uid();
        TranslatedValue copy = held; // shares the handle
        EXPECT_EQ(*copy.object(), *held.object());
        TranslatedValue array(TranslatedValue::Array { held, TranslatedValue(Primitive(1.f)) });
        TranslatedValue arrayCopy = array; // deep copy of the array, shared handles inside
        ASSERT_EQ(arrayCopy.array()->size(), 2u);
        EXPECT_NE(arrayCopy.array(), array.array());
        EXPECT_EQ(*arrayCopy.array()->at(0).object(), *held.object());
        EXPECT_TRUE(context.findObject(uid).isValid());
    }
    // The last handle went with the values: the parentless object is gone.
    EXPECT_FALSE(context.findObject(uid).isValid());
}

TEST(Translation, StrictChecksReportTheirMessages)
{
    registerClasses();
    // Returns a reference into the tree, so assigning to items(t)[1] replaces the element in
    // place.
    auto items = [](DynamicValue& t) -> DynamicValue::Array& { return *t.member("items").array(); };
    const struct
    {
        // The whole text of the exception is compared. On both sides of "-->" the messages give
        // what the tree holds, then what the member declares: an int stored in `extra` gives "5
        // --> 1", while an array stored in the int member `i1` gives "non-primitive --> 5".
        const char* message;
        std::function<void(DynamicValue&)> damage;
    } cases[] = {
        { "[TRANSLATION] Cannot translate arrays", [](DynamicValue& t) { t = DynamicValue::emptyArray(); } },
        { "[TRANSLATION] Invalid dict : no DynamicValue type", [](DynamicValue& t) { t.setTypeNameId(0); } },
        { "[TRANSLATION] Invalid dict type : not available in this schema",
            [](DynamicValue& t) { t.setTypeName("UnknownClass"); } },
        // The unknown member is reported although a declared one is missing too: that check runs first.
        { "[TRANSLATION] A value has been defined for a NON-EXISTING member 'CodecDocument.bogus'",
            [](DynamicValue& t) {
                t.member("bogus") = DynamicValue::fromInt(1);
                t.removeMember("name");
            } },
        { "[TRANSLATION] No value defined for 'CodecDocument.name' member",
            [](DynamicValue& t) { t.removeMember("name"); } },
        { "[TRANSLATION] Bad primitive affectation in 'CodecSpecialItem.extra' : 5 --> 1",
            [](DynamicValue& t) { t.member("child").member("extra") = DynamicValue::fromInt(2); } },
        { "[TRANSLATION] Bad primitive affectation in 'CodecDocument.i1' : non-primitive --> 5",
            [](DynamicValue& t) { t.member("i1") = DynamicValue::emptyArray(); } },
        { "[TRANSLATION] Not a dict", [](DynamicValue& t) { t.member("child") = DynamicValue::fromInt(1); } },
        { "[TRANSLATION] Bad object affectation in 'CodecDocument.child' : DataTweakBool does not inherit from "
          "CodecItem",
            [](DynamicValue& t) {
                // The tweak gets its own members, so that its class is what is reported and not a
                // missing value.
                DynamicValue tweak = dict("DataTweakBool");
                tweak.member("identifier") = DynamicValue::fromByteArray("x");
                tweak.member("value") = DynamicValue::fromBool(false);
                t.member("child") = tweak;
            } },
        { "[TRANSLATION] Bad struct affectation in 'CodecDocument.Zeta'",
            [](DynamicValue& t) { t.member("Zeta") = DynamicValue(); } },
        { "[TRANSLATION] Bad struct affectation in 'CodecDocument.Zeta' : CodecOtherTile --> CodecTile",
            [](DynamicValue& t) { t.member("Zeta").setTypeName("CodecOtherTile"); } },
        { "[TRANSLATION] Bad array affectation in 'CodecDocument.items' : not an array",
            [](DynamicValue& t) { t.member("items") = DynamicValue::fromInt(3); } },
        { "[TRANSLATION] Bad array affectation in 'CodecDocument.tiles' : not an array",
            [](DynamicValue& t) { t.member("tiles") = DynamicValue(); } },
        { "[TRANSLATION] Bad array of object affectation in 'CodecDocument.items' : DataTweakBool does not inherit "
          "from CodecItem",
            [&](DynamicValue& t) {
                // The wrong element sits behind a valid one, so elements after the first are
                // checked too. The message names the member but not the index.
                DynamicValue tweak = dict("DataTweakBool");
                tweak.member("identifier") = DynamicValue::fromByteArray("x");
                tweak.member("value") = DynamicValue::fromBool(false);
                items(t)[1] = tweak;
            } },
        { "[TRANSLATION] Bad array of struct affectation in 'CodecDocument.tiles'",
            [](DynamicValue& t) { t.member("tiles").elementAt(0) = DynamicValue(); } },
        { "[TRANSLATION] Bad array of struct affectation in 'CodecDocument.tiles' : CodecOtherTile --> CodecTile",
            [](DynamicValue& t) { t.member("tiles").elementAt(1).setTypeName("CodecOtherTile"); } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(translationError(c.damage), c.message);
}

TEST(Translation, LenientCasesThatTranslate)
{
    registerClasses();
    DynamicValue tree = documentTree();
    // Only emptiness is tolerated here: an int in the same place is rejected as "Not a dict", and
    // an empty value for a struct member such as `Zeta` is an error as well.
    tree.member("child") = DynamicValue(); // an empty object member stays null
    tree.member("items").elementAt(1) = DynamicValue(); // an empty element is dropped
    DynamicValue structForObject = dict("CodecTile");
    structForObject.member("cell") = DynamicValue::fromInt2(0, 0);
    structForObject.member("weight") = DynamicValue::fromFloat(0);
    // This differs from a dictionary of an unrelated object class, which makes the translation
    // throw.
    tree.member("items").elementAt(0).member("sub") = structForObject; // a struct for an object member: unset
    auto [value, context] = translateToData(tree);
    const Object root = *value.object();
    EXPECT_TRUE(root.getObject("child").isNull());
    // Of the three stored items the middle one was dropped, so "item 2" moves up to index 1 and no
    // null is left in the list.
    ASSERT_EQ(root.arraySize("items"), 2u);
    EXPECT_EQ(root.getObjectAt("items", 0).getByteArray("label"), "item 0");
    EXPECT_EQ(root.getObjectAt("items", 1).getByteArray("label"), "item 2");
    EXPECT_TRUE(root.getObjectAt("items", 0).getObject("sub").isNull());
}

TEST(Translation, MissingUidsAreNumberedInReflectedPreOrder)
{
    registerClasses();
    // Field order of the document: uid, ..., child, items (item 0, its sub, item 1, item 2).
    DynamicValue bare = documentTree();
    removeUids(bare);
    auto [value, context] = translateToData(bare);
    const Object root = *value.object();
    // With no uid stored anywhere, numbering starts at 1. Each object is numbered before its
    // members, so the sub of item 0 takes 4 before item 1 takes 5.
    EXPECT_EQ(root.uid(), 1u);
    EXPECT_EQ(root.getObject("child").uid(), 2u);
    EXPECT_EQ(root.getObjectAt("items", 0).uid(), 3u);
    EXPECT_EQ(root.getObjectAt("items", 0).getObject("sub").uid(), 4u);
    EXPECT_EQ(root.getObjectAt("items", 1).uid(), 5u);
    EXPECT_EQ(root.getObjectAt("items", 2).uid(), 6u);
    // The context must find objects by the uids assigned afterwards, not only by those that were
    // stored.
    EXPECT_EQ(context->findObject(4), root.getObjectAt("items", 0).getObject("sub"));

    // With one stored uid the others are numbered above it.
    DynamicValue mixed = bare;
    mixed.member("items").elementAt(1).member("uid") = DynamicValue::fromUInt64(10);
    auto [value2, context2] = translateToData(mixed);
    const Object root2 = *value2.object();
    // The highest stored uid is 10, so the walk gives root 11, child 12, item 0 13 and its sub 14.
    // Item 1 keeps its 10 and uses up no number, which leaves 15 for item 2.
    EXPECT_EQ(root2.getObjectAt("items", 1).uid(), 10u);
    EXPECT_EQ(root2.uid(), 11u);
    EXPECT_EQ(root2.getObject("child").uid(), 12u);
    EXPECT_EQ(root2.getObjectAt("items", 2).uid(), 15u);
}

TEST(Translation, ADocumentsObjectsAreMadeInOneArenaInTheOrderTheyAreMet)
{
    registerClasses();
    auto [value, context] = translateToData(documentTree());
    const Object root = *value.object();
    // Listed in the order in which translation meets them, the same pre-order as the uid
    // numbering, because the loop below compares each address with the one before it.
    const std::vector<Object> objects { root, root.getObject("child"), root.getObjectAt("items", 0),
        root.getObjectAt("items", 0).getObject("sub"), root.getObjectAt("items", 1), root.getObjectAt("items", 2) };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ASSERT_TRUE(PaintData::DataObjectArena::holds(objects[i].instance())) << i;
        if (i > 0) {
            EXPECT_GT(objects[i].instance(), objects[i - 1].instance()) << i;
        }
    }
    // A list's room is taken once, for its stored count, before its elements are made (grown element by
    // element it would hold 4): its buffer is not left behind its elements.
    EXPECT_EQ(root.as<CodecDocument>()->items.capacity(), 3u);
    // Objects made afterwards, outside the translation, come from the heap.
    EXPECT_FALSE(PaintData::DataObjectArena::holds(context->createObject("CodecItem").instance()));
}

TEST(Translation, ObjectAssignMissingUidsNumbersLikeTheFreeFunction)
{
    registerClasses();
    DynamicValue bare = documentTree();
    removeUids(bare);
    bare.member("items").elementAt(1).member("uid") = DynamicValue::fromUInt64(10);
    // Translates the same tree into a new context on each call, so both ways of assigning start
    // from objects that have no uids yet.
    auto uidsAfter = [&bare](const std::function<void(const Object&)>& assign) {
        DataContext context;
        // Copying the Object keeps a handle to the root; the TranslatedValue is a temporary that
        // ends with this statement.
        const Object root = *translateValue(bare, context).object();
        EXPECT_EQ(root.uid(), 0u); // translation alone leaves the missing uids at 0
        assign(root);
        std::vector<uint64_t> uids = { root.uid(), root.getObject("child").uid() };
        for (int i = 0; i < 3; ++i)
            uids.push_back(root.getObjectAt("items", i).uid());
        // The sub is appended last although it is numbered before item 1 is reached, so the
        // expected list ends with 15, 14.
        uids.push_back(root.getObjectAt("items", 0).getObject("sub").uid());
        // uids.back() is the uid of the sub, which the context must find under its new number.
        EXPECT_EQ(context.findObject(uids.back()), root.getObjectAt("items", 0).getObject("sub"));
        return uids;
    };
    // The free function's result is first pinned to fixed numbers, then serves as the expectation
    // for the member function.
    const std::vector<uint64_t> expected = uidsAfter([](const Object& root) { assignMissingUids(root); });
    EXPECT_EQ(expected, (std::vector<uint64_t> { 11, 12, 13, 10, 15, 14 }));
    EXPECT_EQ(uidsAfter([](const Object& root) { root.assignMissingUids(); }), expected);
}

// Construction, copy, clone and assign of the paint classes, walked generically through their reflection
// tables so that every member of every class is covered, then the behaviours particular to some classes.

#include "PaintClasses.h"
#include "data/src/Primitive.h"

#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>

using namespace PaintClassesTest;
using Qvx::Primitive;

namespace {

// Follows the base pointers up from d. A class counts as deriving from itself, and descriptors are
// compared by address, which relies on one descriptor per class.
bool derivesFrom(const ClassDescriptor* d, const ClassDescriptor* base)
{
    for (; d; d = d->base) {
        if (d == base) {
            return true;
        }
    }
    return false;
}

// Creates a default object of one of the paint classes deriving from `base`; the seed picks which, so that
// owned lists get children of different kinds.
DataContentBase* createDerived(const ClassDescriptor* base, int seed)
{
    std::vector<const ClassInfo*> candidates;
    for (const ClassInfo& info : paintClasses()) {
        if (derivesFrom(info.descriptor, base)) {
            candidates.push_back(&info);
        }
    }
    // The seed wraps around the candidates: with twelve of them, as for DataTweakBase, seed 14
    // picks index 2. The base needs at least one candidate, as a remainder by zero is undefined.
    // The caller owns the object returned.
    return candidates.at(static_cast<std::size_t>(seed) % candidates.size())->create();
}

// Gives every member of the object a non-zero value: primitives from the seed, owned pointers a child, owned
// lists two children, arrays two elements; children are filled the same way down to a few levels.
void fill(void* object, const ClassDescriptor* d, int& seed, int depth = 0)
{
    for (const FieldDescriptor* f : allFields(d)) {
        // The seed is shared by reference and moves on at each member, also inside children, so
        // neighbouring members get different values: a DataColor filled from seed 1 uses 2 and
        // gets Float3(2.5, 3.5, 4.5).
        ++seed;
        switch (f->type) {
        case DataType_Pointer:
            // Bounds the recursion. DataSelectionNode lists children of its own class and would
            // otherwise go on without end; objects at depth 0 to 2 get children, those at depth 3
            // keep null pointers and empty lists.
            if (depth < 3) {
                DataContentBase* child = createDerived(f->nested, seed);
                pointerAt(object, f).reset(child);
                // Filled through the child's own descriptor and not f->nested, since the child may
                // be of a derived class with further members.
                fill(child, child->descriptor(), seed, depth + 1);
            }
            break;
        case DataType_PointerArray:
            if (depth < 3) {
                for (int i = 0; i < 2; ++i) {
                    // Filling the first child has moved the seed on before the second is picked.
                    // From seed 5 the first pick uses 5; if its fill leaves the seed at 9, the
                    // second uses 10.
                    DataContentBase* child = createDerived(f->nested, seed + i);
                    listAt(object, f).pushBackOwned(child);
                    fill(child, child->descriptor(), seed, depth + 1);
                }
            }
            break;
        case DataType_Array: {
            DataArrayBase& array = arrayAt(object, f);
            // No depth check is needed: the element classes named in the member tables have
            // neither pointers nor arrays, so the recursion ends after one step.
            array.resize(2);
            for (std::size_t i = 0; i < array.size(); ++i) {
                fill(array.at(i), array.elementDescriptor(), seed, depth + 1);
            }
            break;
        }
        case DataType_Struct:
            fill(at(object, f), f->nested, seed, depth + 1);
            break;
        default:
            sample(f->type, seed).writeTo(at(object, f));
            break;
        }
    }
}

// The same class and seed give the same tree, as both the picks and the values come from the seed.
// The parameter is a copy that fill advances, so callers can pass a literal.
std::unique_ptr<DataContentBase> filledObject(const ClassInfo& info, int seed)
{
    std::unique_ptr<DataContentBase> object(info.create());
    fill(object.get(), info.descriptor, seed);
    return object;
}

} // namespace

TEST(ObjectModel, DefaultObjectsAreZeroEmptyAndNull)
{
    for (const ClassInfo& info : paintClasses()) {
        std::unique_ptr<DataContentBase> object(info.create());
        for (const FieldDescriptor* f : allFields(info.descriptor)) {
            SCOPED_TRACE(std::string(info.descriptor->name) + "." + f->name);
            switch (f->type) {
            case DataType_Pointer:
                EXPECT_EQ(pointerAt(object.get(), f).getBase(), nullptr);
                break;
            case DataType_PointerArray:
                EXPECT_TRUE(listAt(object.get(), f).empty());
                break;
            case DataType_Array:
                EXPECT_TRUE(arrayAt(object.get(), f).empty());
                break;
            default: {
                // The one default that is not zero: a new preset records the paint-data version it is written with.
                const bool version = std::string(f->name) == "preset_dataversion";
                // The version is recognised by its member name, which covers DataLayersPreset and
                // DataSmartMask alike.
                EXPECT_EQ(Primitive::fromMemory(f->type, at(object.get(), f)),
                    version ? Primitive(std::uint32_t(51)) : Primitive(f->type));
                break;
            }
            }
        }
    }
}

// Nothing writes to the elements between resize and the checks, so the zeros have to come from how
// the array constructs them; numbers left uninitialised, such as time, could show up here.
TEST(ObjectModel, StructsValueInitialisedInArraysAreZero)
{
    DataArray<DataProceduralInput> inputs;
    DataArray<DataStrokeKey> keys;
    inputs.resize(3);
    keys.resize(3);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(inputs[i].identifier.empty() && inputs[i].identifierAlpha.empty());
        EXPECT_EQ(inputs[i].colorSpace, DataColorSpace_Auto);
        EXPECT_EQ(inputs[i].channelType, 0);
        EXPECT_EQ(keys[i].type, DataKeyType_Vertex);
        EXPECT_EQ(keys[i].position, Float2(0, 0));
        EXPECT_EQ(keys[i].time, 0.0f);
    }
}

// The uid is filled with a non-zero value like the other members, so a clone that issued new uids
// or left them at zero would fail the comparison.
TEST(ObjectModel, CloneCopiesEveryMemberDeeplyAndKeepsUids)
{
    for (const ClassInfo& info : paintClasses()) {
        SCOPED_TRACE(info.descriptor->name);
        const std::unique_ptr<DataContentBase> source = filledObject(info, 1);
        const std::unique_ptr<DataContentBase> copy(source->clone());
        // Fatal, since the comparison reads both objects through info.descriptor; a copy of
        // another class would be read at offsets that do not fit it.
        ASSERT_EQ(copy->descriptor(), info.descriptor);
        expectDeepCopy(source.get(), copy.get(), info.descriptor);
    }
}

TEST(ObjectModel, AssignReplacesEveryMemberOfAFilledOrEmptyTarget)
{
    for (const ClassInfo& info : paintClasses()) {
        SCOPED_TRACE(info.descriptor->name);
        const std::unique_ptr<DataContentBase> source = filledObject(info, 1);

        // The other seed gives the target different numbers and strings and can give it children
        // of other classes, so old content that assign left behind shows up. Bools are true in
        // both and are told apart by the empty object below.
        const std::unique_ptr<DataContentBase> filledTarget = filledObject(info, 500);
        filledTarget->assign(*source);
        expectDeepCopy(source.get(), filledTarget.get(), info.descriptor);

        // Assigning an empty object empties the target: children go, arrays and lists are cleared.
        const std::unique_ptr<DataContentBase> empty(info.create());
        filledTarget->assign(*empty);
        // With null pointers and zero sizes on the source side, the comparison needs the same in
        // the target; a preset goes back to version 51, not to zero.
        expectDeepCopy(empty.get(), filledTarget.get(), info.descriptor);
    }
}

// Assigning an object to itself must not destroy what it is about to copy. Values are compared
// with a clone taken beforehand, and addresses tell replaced storage from kept storage.
TEST(ObjectModel, SelfAssignKeepsValuesArraysAndGivesOwnedChildrenFreshClones)
{
    for (const ClassInfo& info : paintClasses()) {
        SCOPED_TRACE(info.descriptor->name);
        const std::unique_ptr<DataContentBase> object = filledObject(info, 1);
        const std::unique_ptr<DataContentBase> before(object->clone());

        std::vector<const void*> childrenBefore, arraysBefore;
        for (const FieldDescriptor* f : allFields(info.descriptor)) {
            if (f->type == DataType_Pointer) {
                childrenBefore.push_back(pointerAt(object.get(), f).getBase());
            } else if (f->type == DataType_Array) {
                // Element 0 exists because the fill gave the arrays two elements.
                arraysBefore.push_back(arrayAt(object.get(), f).elementAddress(0));
            }
        }

        object->assign(*object);
        expectDeepCopy(before.get(), object.get(), info.descriptor);

        // The counters follow the member order of the loop that recorded the addresses, so both
        // loops must select the same kinds.
        std::size_t child = 0, array = 0;
        for (const FieldDescriptor* f : allFields(info.descriptor)) {
            if (f->type == DataType_Pointer) {
                // The old address is compared, not read. It is sure to differ if the new clone is
                // made before the old child is released; in the other order the allocator could
                // hand out the same address again.
                EXPECT_NE(pointerAt(object.get(), f).getBase(), childrenBefore[child++]) << f->name;
            } else if (f->type == DataType_Array) {
                EXPECT_EQ(arrayAt(object.get(), f).elementAddress(0), arraysBefore[array++]) << f->name;
            }
        }
    }
}

// The argument's own class decides, not the type it is passed as: a derived object is accepted,
// while a base or an unrelated one raises std::bad_cast, the error of a failed reference cast.
TEST(ObjectModel, AssignTakesTheClassOrADerivedOneOnly)
{
    DataSourceUniformJitter jitter;
    jitter.uid = 7;
    jitter.opacity = 0.25f;
    jitter.color = Float3(0.1f, 0.2f, 0.3f);
    jitter.randomSeed = 9;

    // A jittered source is a uniform source: assigning it copies what a uniform source has.
    DataSourceUniform uniform;
    uniform.assign(jitter);
    EXPECT_EQ(uniform.uid, 7u);
    EXPECT_EQ(uniform.opacity, 0.25f);
    EXPECT_EQ(uniform.color, jitter.color);

    DataSourceBase base;
    EXPECT_THROW(uniform.assign(base), std::bad_cast);
    DataStroke stroke;
    DataBrush brush;
    EXPECT_THROW(brush.assign(stroke), std::bad_cast);
}

TEST(Tweaks, ValueTypeNamesTheKindOfTheValue)
{
    struct Case
    {
        std::unique_ptr<DataTweakBase> tweak;
        DataType type;
    };
    // The rows are built in place, as a unique_ptr cannot be copied. The last two share ByteArray:
    // what marks a value as a resource URL is the field's flag, not its type.
    Case cases[] = {
        { std::make_unique<DataTweakBase>(), DataType_Void },
        { std::make_unique<DataTweakFloat>(), DataType_Float },
        { std::make_unique<DataTweakFloat2>(), DataType_Float2 },
        { std::make_unique<DataTweakFloat3>(), DataType_Float3 },
        { std::make_unique<DataTweakFloat4>(), DataType_Float4 },
        { std::make_unique<DataTweakInt>(), DataType_Int },
        { std::make_unique<DataTweakInt2>(), DataType_Int2 },
        { std::make_unique<DataTweakInt3>(), DataType_Int3 },
        { std::make_unique<DataTweakInt4>(), DataType_Int4 },
        { std::make_unique<DataTweakBool>(), DataType_Bool },
        { std::make_unique<DataTweakByteArray>(), DataType_ByteArray },
        { std::make_unique<DataTweakResourceUrl>(), DataType_ByteArray },
    };
    for (const Case& c : cases) {
        const ClassDescriptor* d = c.tweak->descriptor();
        SCOPED_TRACE(d->name);
        EXPECT_EQ(c.tweak->valueType(), c.type);
        // The value's reflection entry agrees; a bare tweak has none.
        if (c.type == DataType_Void) {
            // That one own member is the identifier. For the derived tweaks it belongs to the
            // base's entries, so their count of one is the value.
            EXPECT_EQ(d->fieldCount, 1u);
        } else {
            ASSERT_EQ(d->fieldCount, 1u);
            EXPECT_STREQ(d->fields[0].name, "value");
            EXPECT_EQ(d->fields[0].type, c.type);
        }
    }
}

TEST(Brushes, TheEmitterIsOwnedAndMayBeAbsent)
{
    DataBrush brush;
    EXPECT_FALSE(brush.stampsEmitter);
    const std::unique_ptr<DataContentBase> copy(brush.clone());
    EXPECT_FALSE(static_cast<DataBrush&>(*copy).stampsEmitter);

    auto emitter = std::make_unique<DataEmitterStroke>();
    emitter->spacing = 0.2f;
    brush.stampsEmitter.reset(std::move(emitter));
    DataBrush withEmitter;
    withEmitter.assign(brush);
    ASSERT_TRUE(withEmitter.stampsEmitter);
    EXPECT_NE(withEmitter.stampsEmitter.get(), brush.stampsEmitter.get());
    // The member is declared for DataEmitterBase, so this shows that the copy was made as the
    // emitter's own class and not cut down to the base; the cast below depends on it.
    EXPECT_EQ(withEmitter.stampsEmitter->descriptor(), DataEmitterStroke::staticDescriptor());
    EXPECT_EQ(static_cast<DataEmitterStroke*>(withEmitter.stampsEmitter.get())->spacing, 0.2f);

    // Assigning a brush without emitter drops the one held.
    withEmitter.assign(DataBrush());
    EXPECT_FALSE(withEmitter.stampsEmitter);
}

TEST(Sources, ACloneOfAReferenceNamesTheSameObject)
{
    DataSourceReference source;
    source.reference.reset(std::make_unique<DataReference>());
    // No object with uid 42 is created in this test: the weak reference is a number to carry over,
    // and the clone must not need to find its target.
    source.reference->source = DataWeakRef<DataObjectBase>(42);
    source.reference->sourceLabel = "Anchor 1";
    source.levels.reset(std::make_unique<DataLevels>());

    const std::unique_ptr<DataContentBase> clone(source.clone());
    const auto& copy = static_cast<const DataSourceReference&>(*clone);
    ASSERT_TRUE(copy.reference && copy.levels);
    EXPECT_NE(copy.reference.get(), source.reference.get());
    EXPECT_EQ(copy.reference->source.uid, 42u);
    EXPECT_EQ(copy.reference->sourceLabel, "Anchor 1");
}

TEST(Sources, ACloneOfAProceduralSourceKeepsTheKindsAndOrderOfItsTweaks)
{
    DataSourceProcedural source;
    source.procedural.reset(std::make_unique<DataProcedural>());
    DataProcedural& procedural = *source.procedural;
    auto time = std::make_unique<DataTweakFloat>();
    time->identifier = "$time";
    time->value = 1.5f;
    auto size = std::make_unique<DataTweakInt2>();
    size->identifier = "$outputsize";
    size->value = Int2(10, 10);
    auto url = std::make_unique<DataTweakResourceUrl>();
    url->identifier = "pattern";
    url->value = "resource://project/pattern.png";
    procedural.tweaks.pushBack(std::move(time));
    procedural.tweaks.pushBack(std::move(size));
    procedural.tweaks.pushBack(std::move(url));
    auto inputs = std::make_unique<DataProceduralInputsSource>();
    inputs->source.reset(std::make_unique<DataSourceUniform>());
    procedural.sourcesInputs.pushBack(std::move(inputs));

    const std::unique_ptr<DataContentBase> clone(source.clone());
    // Refers into the object that clone owns, so clone has to stay in scope as long as copy is
    // used.
    const DataProcedural& copy = *static_cast<const DataSourceProcedural&>(*clone).procedural;
    ASSERT_NE(&copy, &procedural);
    ASSERT_EQ(copy.tweaks.size(), 3u);
    // In the order of the pushes; index 1 must be the Int2 tweak for the cast further down to
    // hold.
    const char* kinds[] = { "DataTweakFloat", "DataTweakInt2", "DataTweakResourceUrl" };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(copy.tweaks[i], procedural.tweaks[i]);
        EXPECT_STREQ(copy.tweaks[i]->descriptor()->name, kinds[i]);
        EXPECT_EQ(copy.tweaks[i]->identifier, procedural.tweaks[i]->identifier);
    }
    EXPECT_EQ(static_cast<const DataTweakInt2*>(copy.tweaks[1])->value, Int2(10, 10));
    ASSERT_EQ(copy.sourcesInputs.size(), 1u);
    EXPECT_NE(copy.sourcesInputs[0], procedural.sourcesInputs[0]);
    EXPECT_NE(copy.sourcesInputs[0]->source.get(), procedural.sourcesInputs[0]->source.get());
    EXPECT_EQ(copy.sourcesInputs[0]->source->descriptor(), DataSourceUniform::staticDescriptor());
}

TEST(Sources, MovingAProceduralInputTakesItsStrings)
{
    DataProceduralInput input;
    input.identifier = "input identifier longer than a short string";
    input.identifierAlpha = "alpha identifier longer than a short string";
    input.colorSpace = DataColorSpace_sRGB;
    input.channelType = DataChannelType_Normal;

    DataProceduralInput moved(std::move(input));
    EXPECT_EQ(moved.identifier, "input identifier longer than a short string");
    EXPECT_EQ(moved.channelType, DataChannelType_Normal);
    EXPECT_TRUE(input.identifier.empty()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_TRUE(input.identifierAlpha.empty());
    // The move empties the strings but leaves the enums as they were, so a moved-from input still
    // has its color space and channel type.
    EXPECT_EQ(input.colorSpace, DataColorSpace_sRGB);
    EXPECT_EQ(input.channelType, DataChannelType_Normal);
}

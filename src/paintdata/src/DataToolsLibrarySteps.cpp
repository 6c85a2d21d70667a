// The tools-library chain: tool-preset documents of stored versions 0 to 21 lifted to version 22. Most versions
// changed only the embedded action, which the paint-data chain lifts afterwards.

#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"
#include "paintdata/src/DataToolsLibrarySerializer.h"
#include "paintdata/src/PaintDataMigrationEdits.h"

namespace Qvx {

// Step N takes a document from version N to N + 1, so steps 0 to 21 end at version 22. A further
// version needs three things here: a class, a registration and an update body.
QVX_TOOLS_LIBRARY_STEP_CLASS(0)
QVX_TOOLS_LIBRARY_STEP_CLASS(1)
QVX_TOOLS_LIBRARY_STEP_CLASS(2)
QVX_TOOLS_LIBRARY_STEP_CLASS(3)
QVX_TOOLS_LIBRARY_STEP_CLASS(4)
QVX_TOOLS_LIBRARY_STEP_CLASS(5)
QVX_TOOLS_LIBRARY_STEP_CLASS(6)
QVX_TOOLS_LIBRARY_STEP_CLASS(7)
QVX_TOOLS_LIBRARY_STEP_CLASS(8)
QVX_TOOLS_LIBRARY_STEP_CLASS(9)
QVX_TOOLS_LIBRARY_STEP_CLASS(10)
QVX_TOOLS_LIBRARY_STEP_CLASS(11)
QVX_TOOLS_LIBRARY_STEP_CLASS(12)
QVX_TOOLS_LIBRARY_STEP_CLASS(13)
QVX_TOOLS_LIBRARY_STEP_CLASS(14)
QVX_TOOLS_LIBRARY_STEP_CLASS(15)
QVX_TOOLS_LIBRARY_STEP_CLASS(16)
QVX_TOOLS_LIBRARY_STEP_CLASS(17)
QVX_TOOLS_LIBRARY_STEP_CLASS(18)
QVX_TOOLS_LIBRARY_STEP_CLASS(19)
QVX_TOOLS_LIBRARY_STEP_CLASS(20)
QVX_TOOLS_LIBRARY_STEP_CLASS(21)

namespace PaintData {
// The serializer's constructor reads this variable, which ties its unit to this one. The constant
// initializer sets the value before any dynamic initialization, so the read is valid even when
// another unit creates the serializer first.
int toolsLibraryStepsLink = 1;
} // namespace PaintData

namespace {

// Each registration object hands its step to the serializer during static initialization. Going
// through instance() creates the serializer on demand, so the order in which units are initialized
// does not matter.
#define QVX_REGISTER_TOOLS_LIBRARY_STEP_(N)                                                                            \
    const DataUpdaterRegistration<_DataToolsLibrarySerializer_##N> toolsLibraryStepRegistration##N(                    \
        DataToolsLibrarySerializer::instance());

QVX_REGISTER_TOOLS_LIBRARY_STEP_(0)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(1)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(2)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(3)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(4)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(5)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(6)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(7)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(8)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(9)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(10)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(11)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(12)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(13)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(14)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(15)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(16)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(17)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(18)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(19)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(20)
QVX_REGISTER_TOOLS_LIBRARY_STEP_(21)

// The member set of version 1, for the calling thread (dictionary names are numbered per thread).
const DynamicValue& versionOneSchema()
{
    // The lambda runs on a thread's first call, and the result lives until that thread ends, so
    // the pointer that step 0 passes on stays valid for the whole visit.
    thread_local const DynamicValue schema = [] {
        // These members are those of version 1 and must not follow later changes of
        // DataToolPreset: "name" and "preview" are present because steps 2 and 3 remove them, and
        // "uuid" is absent because step 1 adds it.
        DynamicValue preset = DynamicValue::emptyDictionary();
        preset.member("name") = DynamicValue::fromByteArray("");
        preset.member("preset") = DynamicValue();
        // A preset that reaches updateEmbeddedPreset with 0 here is under all four of its version
        // limits (22, 25, 26 and 40) and gets every correction.
        preset.member("preset_dataversion") = DynamicValue::fromUInt(0);
        preset.member("preview") = DynamicValue::fromByteArray("");
        preset.member("type") = DynamicValue::fromUInt(0);
        preset.member("uid") = DynamicValue::fromUInt64(0);
        DynamicValue library = DynamicValue::emptyDictionary();
        library.member("presets") = DynamicValue::emptyArray();
        library.member("uid") = DynamicValue::fromUInt64(0);
        // Keyed by class name, so one schema covers both a single preset and a library with its
        // "presets" array.
        DynamicValue classes = DynamicValue::emptyDictionary();
        classes.member("DataToolPreset") = preset;
        classes.member("DataToolsLibrary") = library;
        return classes;
    }();
    return schema;
}

} // namespace

using namespace PaintDataMigration;

void _DataToolsLibrarySerializer_0::update(DynamicValue& root, DataSerializerUserData*)
{
    DynamicValueVisitor visitor;
    // The rule limits the action to dictionaries, a test that steps 1 to 3 make on the root by
    // hand.
    visitor.addRule(ruleIsDictionary, ActionConformToSchema(&versionOneSchema()));
    visitor.visit(root);
}

// Steps 1 to 3 edit the preset document itself; a stored null document is left for the binding to refuse.
void _DataToolsLibrarySerializer_1::update(DynamicValue& root, DataSerializerUserData*)
{
    if (root.isDictionary())
        setMember(root, "uuid", DynamicValue::fromByteArray(""));
}

void _DataToolsLibrarySerializer_2::update(DynamicValue& root, DataSerializerUserData*)
{
    // Has to come after step 0, whose schema still lists this member.
    if (root.isDictionary())
        root.removeMember("name");
}

void _DataToolsLibrarySerializer_3::update(DynamicValue& root, DataSerializerUserData*)
{
    if (root.isDictionary())
        root.removeMember("preview");
}

// Versions 5 to 8 and 10 to 22 changed only the embedded action.
void _DataToolsLibrarySerializer_4::update(DynamicValue&, DataSerializerUserData*) { }
// The empty steps must stay registered: version() counts steps, so dropping one would make it
// return 21 instead of 22.
void _DataToolsLibrarySerializer_5::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_6::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_7::update(DynamicValue&, DataSerializerUserData*) { }

void _DataToolsLibrarySerializer_8::update(DynamicValue& root, DataSerializerUserData*)
{
    // The sources are found by class name inside the preset's action. This runs before the hook,
    // so the action still has the form of its recorded paint-data version. The value is written as
    // an enum because `mode` is a DataSourceMode field in both classes.
    visitTypes(root, { "DataSourceReference", "DataSourceProcedural" },
        [](DynamicValue& source) { setMember(source, "mode", DynamicValue::fromEnum(0)); });
}

// From here on the chain only counts up: a document stored at version 12 passes through the ten
// steps 12 to 21 unchanged, and its action is then lifted by the hook.
void _DataToolsLibrarySerializer_9::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_10::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_11::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_12::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_13::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_14::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_15::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_16::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_17::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_18::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_19::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_20::update(DynamicValue&, DataSerializerUserData*) { }
void _DataToolsLibrarySerializer_21::update(DynamicValue&, DataSerializerUserData*) { }

} // namespace Qvx

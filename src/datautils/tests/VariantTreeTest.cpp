// Document objects to variant trees and back: the form of every value kind, what is left out, the modifiers
// and their dispatch, and the merge that writes only what changed.

#include "DocumentFixture.h"
#include "VariantTreeFixture.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DataToVariantVisitor.h"
#include "datautils/src/DataVariantException.h"
#include "datautils/src/MergeVariantInDataVisitor.h"
#include "datautils/src/SimpleVariantModifier.h"
#include "datautils/src/VariantErrorReporter.h"
#include "datautils/src/VariantHelpers.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cmath>
#include <limits>

using namespace Qvx;
using namespace VariantTreeTest;
using DataUtilsTest::NotificationLog;

namespace {

// Runs one complete walk with a visitor of its own. The patterns name paths to leave out; syntax 1
// reads them as wildcards and 0 as regular expressions. An invalid result means that nothing was
// left to build a tree from.
QVariant toVariant(const Object& object, const QStringList& patterns = {}, int syntax = 1,
    const VariantModifierFunction& modifier = {})
{
    DataToVariantVisitor visitor(patterns, syntax);
    visitor.setModifier(modifier);
    object.accept(visitor);
    return visitor.result();
}

// Every map key at any depth.
void collectKeys(const QVariant& value, QStringList& keys)
{
    // Only maps and lists are entered. Any other value ends the recursion, so a text that looks
    // like a key is not collected.
    if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            keys << it.key();
            collectKeys(it.value(), keys);
        }
    } else if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList())
            collectKeys(item, keys);
    }
}

// Each item is a float variant and not a double, the type the tree gives its float items.
QVariantList floats(std::initializer_list<float> values)
{
    QVariantList list;
    for (float v : values)
        list << QVariant(v);
    return list;
}

// Fills every primitive of the root with a value that differs from the default.
void fillAll(const Object& o)
{
    // A second handle to the same object, needed because the setters are not const. What is
    // written here is seen through the caller's handle.
    Object root(o);
    root.setPrimitive("b", Primitive(true));
    // Five bytes but four characters, which lets a test tell text decoded as UTF-8 from bytes
    // taken one by one.
    root.setPrimitive("bytes", Primitive(std::string("caf\xC3\xA9")));
    root.setPrimitive("e", Primitive(PaintData::EnumBase(3)));
    root.setPrimitive("f", Primitive(0.5f));
    root.setPrimitive("f2", Primitive(PaintData::Float2(1.f, 2.f)));
    root.setPrimitive("f3", Primitive(PaintData::Float3(1.f, 2.f, 3.f)));
    root.setPrimitive("f4", Primitive(PaintData::Float4(1.f, 2.f, 3.f, 4.f)));
    root.setPrimitive("i", Primitive(int32_t(-7)));
    root.setPrimitive("i2", Primitive(PaintData::Int2(1, -2)));
    root.setPrimitive("i3", Primitive(PaintData::Int3(1, -2, 3)));
    root.setPrimitive("i4", Primitive(PaintData::Int4(1, -2, 3, -4)));
    PaintData::Matrix3 m3;
    for (int k = 0; k < 9; ++k)
        m3.data()[k] = float(k); // storage order: column after column
    root.setPrimitive("m3", Primitive(m3));
    PaintData::Matrix4 m4;
    for (int k = 0; k < 16; ++k)
        m4.data()[k] = float(k);
    root.setPrimitive("m4", Primitive(m4));
    // Points at a real child, so its absence from the tree is due to the kind of the member and
    // not to an empty reference.
    root.setPrimitive("ref", Primitive(PaintData::DataWeakRefBase(root.getObject("child").uid())));
    // Too large for a signed 32-bit integer, whose limit is 2147483647, so a signed conversion on
    // the way would show. The next value needs more than 32 bits for the same reason.
    root.setPrimitive("u", Primitive(uint32_t(4000000000u)));
    root.setPrimitive("u64", Primitive(uint64_t(1) << 40));
}

// One document, an undo stack and a modifier that pushes its edits there, so tests can count
// commands. The modifier and the notification log point into members declared before them; keep
// that order, as members are built in it and destroyed in reverse.
class Merge : public ::testing::Test
{
protected:
    Merge()
        : modifier(&undo)
        , notifications(&doc.context)
    {
    }
    // Merges and answers the report text (empty when none).
    std::string merge(const QVariant& input, const Object& target = Object(), const QStringList& patterns = {})
    {
        // Uses the visitor directly instead of mergeVariantInData, which would turn reports into
        // an exception. An invalid target, the default, stands for the document's root.
        MergeVariantInDataVisitor visitor(input, &modifier, patterns, 1);
        (target.isValid() ? target : doc.root).accept(visitor);
        return visitor.errorReporter().toString().toStdString();
    }
    Primitive get(const std::string& member) const { return doc.root.getPrimitive(member); }

    VariantDocument doc;
    QUndoStack undo;
    DataModifier modifier;
    NotificationLog notifications;
};

} // namespace

TEST(DataToVariant, EveryValueKindHasItsVariantForm)
{
    VariantDocument doc;
    fillAll(doc.root);
    const QVariantMap map = toVariant(doc.root).toMap();

    const struct
    {
        const char* key;
        // Checked apart from the value, because QVariant compares numbers across types: an int 3
        // equals a float 3, so equality alone would let a wrong type through.
        int type;
        QVariant expected;
    } rows[] = {
        { "b", QMetaType::Bool, true },
        { "bytes", QMetaType::QString, QString::fromUtf8("caf\xC3\xA9") },
        { "e", QMetaType::Int, 3 },
        { "f", QMetaType::Float, QVariant(0.5f) },
        { "f2", QMetaType::QVariantList, floats({ 1, 2 }) },
        { "f3", QMetaType::QVariantList, floats({ 1, 2, 3 }) },
        { "f4", QMetaType::QVariantList, floats({ 1, 2, 3, 4 }) },
        { "i", QMetaType::Int, -7 },
        { "i2", QMetaType::QVariantList, QVariantList { 1, -2 } },
        { "i3", QMetaType::QVariantList, QVariantList { 1, -2, 3 } },
        { "i4", QMetaType::QVariantList, QVariantList { 1, -2, 3, -4 } },
        // Row after row: the transpose of the column-major storage 0..8.
        { "m3", QMetaType::QVariantList, floats({ 0, 3, 6, 1, 4, 7, 2, 5, 8 }) },
        { "m4", QMetaType::QVariantList, floats({ 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15 }) },
        { "u", QMetaType::UInt, QVariant(4000000000u) },
        { "u64", QMetaType::ULongLong, QVariant(qulonglong(1) << 40) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // Tells a missing key from a wrong value; value() would return an invalid variant for both
        // the check of type and the comparison.
        ASSERT_TRUE(map.contains(row.key));
        EXPECT_EQ(map.value(row.key).userType(), row.type);
        EXPECT_EQ(map.value(row.key), row.expected);
    }
    EXPECT_EQ(map.value("bytes").toString().size(), 4); // the two UTF-8 bytes are one character
    // Checks the item types one by one, for the same reason as the type column: comparing whole
    // lists would accept doubles.
    for (const QVariant& item : map.value("f3").toList())
        EXPECT_EQ(item.userType(), int(QMetaType::Float));
    EXPECT_EQ(map.value("m3").toList().at(1).userType(), int(QMetaType::Float));
    // The reference is never part of the tree; the uid is the class's own member.
    EXPECT_FALSE(map.contains("ref"));
    EXPECT_EQ(map.value("uid").userType(), int(QMetaType::ULongLong));
    EXPECT_EQ(map.value("child").toMap().value("count"), 1);
}

TEST(DataToVariant, WhatIsLeftOut)
{
    VariantDocument doc;
    // Wildcard "*/uid": no uid at any depth.
    doc.appendChild(5, "five");
    doc.appendItem(1.5f);
    QStringList keys;
    // The leading star also matches nothing and whole chains of path elements, so the root's own
    // "/uid" goes as well as those of array elements.
    collectKeys(toVariant(doc.root, { "*/uid" }), keys);
    EXPECT_FALSE(keys.contains("uid"));
    // Guards the check above, which an empty tree would pass too.
    EXPECT_TRUE(keys.contains("count"));

    VariantDocument bare;
    // The constructor sets a child, so it has to be taken away before a null object member can be
    // tested.
    bare.root.setObject("child", Object());
    const QVariantMap map = toVariant(bare.root).toMap();
    EXPECT_FALSE(map.contains("children")); // no elements
    EXPECT_FALSE(map.contains("items"));
    EXPECT_FALSE(map.contains("child")); // a null object's map stays empty
    EXPECT_TRUE(map.contains("embedded"));
    // A struct all of whose members are excluded.
    EXPECT_FALSE(toVariant(bare.root, { "/embedded/*" }).toMap().contains("embedded"));
    // The pattern reached only the struct's members, so the rest of the root is still there.
    EXPECT_TRUE(toVariant(bare.root, { "/embedded/*" }).toMap().contains("f"));

    // A null root, a root without any value, and no walk at all.
    EXPECT_FALSE(toVariant(Object()).isValid());
    // With every path excluded the result is an invalid variant, not an empty map.
    EXPECT_FALSE(toVariant(bare.root, { "*" }).isValid());
    DataToVariantVisitor unused({}, 1);
    EXPECT_FALSE(unused.result().isValid());

    // Regular expression syntax keeps only chosen paths.
    const QVariantMap only = toVariant(doc.root, { "^(?!/children)" }, 0).toMap();
    EXPECT_EQ(only.keys(), QStringList { "children" });
    EXPECT_EQ(only.value("children").toList().size(), 1);
}

TEST(DataToVariant, ResultIsBuiltOnceAndStable)
{
    VariantDocument doc;
    fillAll(doc.root);
    DataToVariantVisitor visitor({ "*/uid" }, 1);
    doc.root.accept(visitor);
    // The first call finishes the tree. The second, two lines on, must return an equal one and not
    // add to it or come back empty.
    const QVariant first = visitor.result();
    EXPECT_TRUE(first.isValid());
    EXPECT_EQ(visitor.result(), first);
    EXPECT_FALSE(visitor.errorReporter().hasReports());
}

namespace {

// Records each hook call as "hook:name" and can rewrite chosen values.
class RecordingModifier : public SimpleVariantModifier
{
public:
    // Shared, so that a copy of the modifier kept in a std::function writes into the same list
    // that the test reads.
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    // Silences the member, array and struct records only. The rewriting of "f" and "i" goes on,
    // and object calls are still recorded.
    bool objectsOnly = false;

protected:
    void modifyArrayMember(QVariant&, const std::string& name, const Object& owner) override
    {
        if (!objectsOnly)
            *calls
                << QString("array:%1:%2").arg(QString::fromStdString(name), QString::fromStdString(owner.typeName()));
    }
    void modifyObjectMember(QVariant& value, const std::string& name, const Object&) override
    {
        // The value passed in is the one that ends up in the tree, so assigning to it changes the
        // result, and an invalid variant removes the member.
        if (name == "f")
            value = value.toFloat() * 2; // seen doubled by the root's map below
        if (name == "i")
            value = QVariant(); // leaves the tree
        if (!objectsOnly)
            *calls << QString("member:%1").arg(QString::fromStdString(name));
    }
    void modifyStructMember(QVariant&, const std::string& name, const Struct& owner) override
    {
        if (!objectsOnly)
            *calls << QString("struct member:%1:%2")
                          .arg(QString::fromStdString(name), QString::fromStdString(owner.typeName()));
    }
    void modifyObject(QVariant& value, const Object& object) override
    {
        *calls << QString("object:%1:f=%2")
                      .arg(QString::fromStdString(object.typeName()), value.toMap().value("f").toString());
        // The reporter is set only while a call is running, and is null before and after it. Level
        // 2 comes out as a warning in the report text.
        if (reporter() && object.typeName() == "VtChild")
            reporter()->report("child seen", 2);
    }
    void modifyStruct(QVariant&, const Struct& value) override
    {
        if (!objectsOnly)
            *calls << QString("struct:%1").arg(QString::fromStdString(value.typeName()));
    }
};

} // namespace

TEST(VariantModifiers, DispatchBottomUpByWhatTheWalkStandsOn)
{
    VariantDocument doc;
    doc.root.setPrimitive("f", Primitive(0.25f));
    doc.appendItem(1.f);
    RecordingModifier modifier;
    // Has to be set before setModifier: unlike the list of calls, this flag is a plain member that
    // a copy takes with it.
    modifier.objectsOnly = true;
    EXPECT_EQ(modifier.reporter(), nullptr);

    DataToVariantVisitor visitor({ "*/uid" }, 1);
    visitor.setModifier(modifier);
    doc.root.accept(visitor);
    // VtChild has no "f", so its record ends with an empty value. The root's shows 0.25 doubled to
    // 0.5, which proves that its members were modified before it.
    const QVariantMap map = visitor.result().toMap();
    // Objects only, the root last and after its children: it sees the doubled float and no "i".
    EXPECT_EQ(modifier.calls->join(" | ").toStdString(), "object:VtChild:f= | object:VtAll:f=0.5");
    EXPECT_EQ(map.value("f"), 0.5);
    EXPECT_FALSE(map.contains("i"));
    // What the hook reported through reporter() arrives in the reporter of the visitor that made
    // the call.
    EXPECT_EQ(visitor.errorReporter().toString(), "[WARN] child seen");
    EXPECT_EQ(modifier.reporter(), nullptr);

    RecordingModifier all;
    // Thins out the root so that the expected list stays short. "/i?" matches i2 to i4 but not
    // "items", and "/e" does not match "embedded". What remains is child, children, embedded and
    // items, visited in that order.
    DataToVariantVisitor again({ "*/uid", "/f*", "/i", "/i?", "/m*", "/u*", "/b*", "/e" }, 1);
    again.setModifier(all);
    doc.root.accept(again);
    // The empty array still reaches its hook, with no value.
    EXPECT_EQ(all.calls->join(" | ").toStdString(),
        QStringList({ "member:count", "member:identifier", "member:name", "object:VtChild:f=", "array:children:VtAll",
                        "struct member:cell:VtStruct", "struct member:label:VtStruct", "struct member:value:VtStruct",
                        "struct:VtStruct", "struct member:cell:VtStruct", "struct member:label:VtStruct",
                        "struct member:value:VtStruct", "struct:VtStruct", "array:items:VtAll", "object:VtAll:f=" })
            .join(" | ")
            .toStdString());
}

namespace {

// Names the hook each call reaches and reports it as an error, as the script objects' modifiers do.
class HookNames : public SimpleVariantModifier
{
public:
    // Shared for the same reason as in RecordingModifier.
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();

protected:
    void modifyArrayMember(QVariant&, const std::string& name, const Object&) override
    {
        hook("onArrayMember:" + name);
    }
    void modifyObjectMember(QVariant&, const std::string& name, const Object&) override
    {
        hook("onObjectPrimitive:" + name);
    }
    void modifyStructMember(QVariant&, const std::string& name, const Struct&) override
    {
        hook("onStructPrimitive:" + name);
    }
    void modifyObject(QVariant&, const Object&) override { hook("onObject"); }
    void modifyStruct(QVariant&, const Struct&) override { hook("onStruct"); }

private:
    // Records the name and reports it too, so each row can check both that the hook was reached
    // and that a reporter was there during the call.
    void hook(const std::string& name)
    {
        *calls << QString::fromStdString(name);
        reportVariantError(reporter(), QString::fromStdString(name));
    }
};

// Sets just the name and the kind, which is enough for the dispatch: no member of a real class is
// needed.
DataMemberType memberOfKind(const char* name, MemberKind kind)
{
    DataMemberType member;
    member.name = name;
    member.kind = kind;
    return member;
}

} // namespace

TEST(VariantModifiers, DispatchTableOfTheInnermostPathElements)
{
    VariantDocument doc;
    const Struct item = doc.appendItem(1.f);
    const DataMemberType primitive = memberOfKind("p", MemberKind_Primitive);
    const DataMemberType objectArray = memberOfKind("oa", MemberKind_ObjectArray);
    const DataMemberType structArray = memberOfKind("sa", MemberKind_StructArray);
    const DataMemberType object = memberOfKind("o", MemberKind_Object);
    const DataMemberType structMember = memberOfKind("s", MemberKind_Struct);
    const struct
    {
        // Innermost element first: a member is followed by the object or struct that owns it, and
        // the document root comes last.
        DataPath path;
        // An object or struct in front decides alone, whatever follows. A member in front needs
        // its owner next to it. Object and struct members have no hook of their own, nor do arrays
        // owned by a struct.
        const char* hook; // empty: no hook
    } rows[] = {
        { { doc.root }, "onObject" },
        { { doc.root, &primitive }, "onObject" },
        { { item }, "onStruct" },
        { { &primitive, doc.root }, "onObjectPrimitive:p" },
        { { &primitive, item }, "onStructPrimitive:p" },
        { { &objectArray, doc.root }, "onArrayMember:oa" },
        { { &structArray, doc.root }, "onArrayMember:sa" },
        { { &structArray, item }, "" },
        { { &objectArray, item }, "" },
        { { &object, doc.root }, "" },
        { { &structMember, doc.root }, "" },
        { { &primitive }, "" },
        { {}, "" },
    };
    for (const auto& row : rows) {
        HookNames modifier;
        VariantErrorReporter reporter;
        QVariant value(1);
        // Calls the modifier as the visitor would, with a hand-made path and no walk around it.
        modifier(value, reporter, row.path);
        const QString hook = QString::fromLatin1(row.hook);
        EXPECT_EQ(modifier.calls->join(","), hook);
        EXPECT_EQ(reporter.toString(), hook.isEmpty() ? QString() : "[ERROR] " + hook);
        EXPECT_EQ(modifier.reporter(), nullptr);

        // The base class by itself, run on the same path. Its default hooks must leave both the
        // value and the reporter as they were.
        SimpleVariantModifier base;
        VariantErrorReporter untouched;
        base(value, untouched, row.path);
        EXPECT_EQ(value, QVariant(1)) << "the base's hooks change nothing";
        EXPECT_FALSE(untouched.hasReports());
    }

    // Several reports are joined with a full stop and a space, and the one made without a reporter
    // leaves no gap between them.
    VariantErrorReporter reporter;
    reportVariantError(&reporter, "first");
    reportVariantError(nullptr, "outside a call"); // nothing to report to
    reportVariantError(&reporter, "second");
    EXPECT_EQ(reporter.toString(), "[ERROR] first. [ERROR] second");
}

TEST(VariantModifiers, ChainRunsInOrderAndRootMayBecomeAList)
{
    VariantDocument doc;
    doc.root.setPrimitive("bytes", Primitive(std::string("x")));
    VariantModifiers chain;
    chain
        .add([](QVariant& value, VariantErrorReporter&, const DataPath& path) {
            // Two path elements mean a member directly on the root: the member, then the root. The
            // text in "bytes" is the only string there.
            if (path.size() == 2 && value.userType() == QMetaType::QString)
                value = QString("first");
        })
        .add([](QVariant& value, VariantErrorReporter&, const DataPath& path) {
            // Sees what the first modifier left behind, so "x" becomes "first" and then "first!".
            // Run the other way round, the result would be just "first".
            if (path.size() == 2 && value.userType() == QMetaType::QString)
                value = value.toString() + "!";
            // The root is handled last, when its map already holds the modified members, and its
            // value need not stay a map.
            if (path.size() == 1) // the root
                value = QVariantList { value.toMap().value("bytes") };
        });
    EXPECT_EQ(toVariant(doc.root, { "*/uid" }, 1, chain), QVariant(QVariantList { "first!" }));

    VariantModifiers broken;
    // An empty function is accepted here and throws only when the walk calls it.
    broken.add(VariantModifierFunction());
    EXPECT_THROW(toVariant(doc.root, {}, 1, broken), std::bad_function_call);
}

TEST(DataToVariant, ElementWithoutValueKeepsItsPlaceUnlessAModifierDropsIt)
{
    VariantDocument doc;
    doc.appendChild(1, "a");
    doc.appendChild(2, "b");
    doc.appendChild(3, "c");
    // The first element's members all leave the tree; the second element is dropped by the modifier itself.
    const auto modifier = [](QVariant& value, VariantErrorReporter&, const DataPath& path) {
        // Skips the root and its direct members, whose paths have one and two elements.
        if (path.size() < 3)
            return;
        // With an object in front that is the element itself; with a member in front the owner
        // comes second. Where that is a struct, get_if returns null and the test below leaves.
        const Object* element = std::get_if<Object>(&path[path.front().index() == 0 ? 0 : 1]);
        // The root's single "child" passes this filter too. Its count is 1, so it also loses its
        // members, but the test looks only at "children".
        if (!element || element->typeName() != "VtChild" || element->parent().typeName() != "VtAll")
            return;
        const int count = element->getPrimitive("count").intValue();
        // Index 2 is a member in front, so this clears the element's members one by one and never
        // the element itself.
        if (count == 1 && path.front().index() == 2)
            value = QVariant();
        // Here the element itself is in front, with its map complete. Clearing it at this point is
        // what takes it out of the list.
        if (count == 2 && path.front().index() == 0)
            value = QVariant();
    };
    const QVariantList list = toVariant(doc.root, { "*/uid" }, 1, modifier).toMap().value("children").toList();
    // Three elements give two items: the first, emptied through its members, stays as an empty
    // map, and the second is gone. Item 1 is therefore the child with count 3.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0), QVariant(QVariantMap()));
    EXPECT_EQ(list.at(1).toMap().value("count"), 3);

    // Elements whose members are all excluded keep their places too, so a merged list still pairs item i
    // with element i.
    const QVariantList excluded = toVariant(doc.root, { "/children/*" }).toMap().value("children").toList();
    EXPECT_EQ(excluded, (QVariantList { QVariantMap(), QVariantMap(), QVariantMap() }));
    QVariantList edited = excluded;
    edited[1] = QVariantMap { { "count", 20 } };
    DataModifier direct;
    // The list has a map for each of the three children, and only the middle one names a member.
    // An empty map changes nothing, so the first child keeps its count of 1.
    mergeVariantInData(doc.root, QVariantMap { { "children", edited } }, &direct);
    EXPECT_EQ(doc.root.getObjectAt("children", 1).getIntValue("count"), 20);
    EXPECT_EQ(doc.root.getObjectAt("children", 0).getIntValue("count"), 1);
}

TEST_F(Merge, UnchangedTreeMakesNoCommandAndNoNotification)
{
    fillAll(doc.root);
    doc.appendChild(4, "four");
    doc.appendItem(2.5f);
    // A character of three UTF-8 bytes. It has to come back from text as the same bytes, or the
    // merge would see a change.
    doc.root.getStructAt("items", 0).setPrimitive("label", Primitive(std::string("\xE2\x82\xAC")));
    // Empties the log of what the setup caused, so that whatever appears later comes from the
    // merge.
    notifications.take();
    // Built with the patterns that the merge itself leaves out, so the tree holds just the members
    // that can be merged.
    const QVariant tree = toVariant(doc.root, mergeExcludedPatterns());
    ASSERT_TRUE(tree.isValid());
    mergeVariantInData(doc.root, tree, &modifier);
    // Equal values are found before any edit is made, so the undo stack gets no entry that would
    // do nothing.
    EXPECT_EQ(undo.count(), 0);
    EXPECT_TRUE(notifications.take().empty());
}

TEST_F(Merge, EveryValueKindRoundTripsIntoAFreshObject)
{
    fillAll(doc.root);
    const QVariant tree = toVariant(doc.root, mergeExcludedPatterns());
    // Has its own root and child, still at their defaults, so each equal value checked below must
    // have come through the tree.
    VariantDocument fresh;
    DataModifier direct;
    mergeVariantInData(fresh.root, tree, &direct);
    for (const auto& [name, member] : doc.root.members()) {
        // The loop compares primitives only, and a uid belongs to its own object, so it is not
        // expected to match.
        if (member.kind != MemberKind_Primitive || name == "uid")
            continue;
        SCOPED_TRACE(name);
        if (name == "ref")
            EXPECT_EQ(fresh.root.getPrimitive(name).type(), PaintData::DataType_WeakRef); // never merged
        else
            EXPECT_TRUE(fresh.root.getPrimitive(name) == doc.root.getPrimitive(name));
    }
    // The source refers to its child with a uid other than 0, so this zero shows that the
    // reference was left alone.
    EXPECT_EQ(fresh.root.getPrimitive("ref").weakRefValue().uid, 0u);
}

TEST_F(Merge, ValuesThatCannotBecomeTheirKindAreReportedAndLeaveTheMember)
{
    fillAll(doc.root);
    const struct
    {
        const char* member;
        QVariant input;
        // Lists and maps have no text form, so they appear as '' in the report, while a plain
        // string is quoted as it came.
        const char* report;
    } rows[] = {
        { "f3", floats({ 1, 2 }), "Can't set member 'f3' to ''" },
        { "f3", floats({ 1, 2, 3, 4 }), "Can't set member 'f3' to ''" },
        { "f2", QVariantList { "a", 1 }, "Can't set member 'f2' to ''" },
        { "m3", floats({ 1, 2, 3, 4, 5, 6, 7, 8 }), "Can't set member 'm3' to ''" },
        { "i4", QVariantMap(), "Can't set member 'i4' to ''" },
        { "f", "abc", "Can't set member 'f' to 'abc'" },
        { "i", "abc", "Can't set member 'i' to 'abc'" },
        { "u", "12x", "Can't set member 'u' to '12x'" },
        { "u64", QVariantList(), "Can't set member 'u64' to ''" },
        { "e", "High", "Can't set member 'e' to 'High'" },
        { "bytes", QVariantMap { { "a", 1 } }, "Can't set member 'bytes' to ''" },
        { "b", QVariantList { true }, "Can't set member 'b' to ''" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.member);
        // Taken by value before the merge, so the comparison two lines on is with the old content.
        const Primitive before = get(row.member);
        EXPECT_EQ(merge(QVariantMap { { row.member, row.input } }), std::string("[ERROR] ") + row.report);
        EXPECT_TRUE(get(row.member) == before);
    }
    // A conversion that fails stops before the modifier is asked, so no entry exists for any of
    // the rows.
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(Merge, ConversionsThatSucceedAreStoredUnclamped)
{
    const struct
    {
        const char* member;
        QVariant input;
        // 2.7 is rounded and not cut off, which gives 3. -1 wraps to 4294967295, the largest
        // unsigned 32-bit value. The rows share one document, and each input differs from what the
        // member then holds.
        Primitive expected;
    } rows[] = {
        { "i", 2.7, Primitive(int32_t(3)) },
        { "i", "12", Primitive(int32_t(12)) },
        { "u", -1, Primitive(uint32_t(4294967295u)) },
        { "e", 42, Primitive(PaintData::EnumBase(42)) }, // no range check
        { "f", 0.25, Primitive(0.25f) },
        { "b", 1, Primitive(true) },
        { "u64", "1099511627776", Primitive(uint64_t(1) << 40) },
        { "f2", QVariantList { 1, "2.5" }, Primitive(PaintData::Float2(1.f, 2.5f)) },
        { "bytes", 12, Primitive(std::string("12")) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.member);
        // An empty report means that the input was converted, whatever the stored value looks
        // like.
        EXPECT_EQ(merge(QVariantMap { { row.member, row.input } }), "");
        EXPECT_TRUE(get(row.member) == row.expected);
    }
}

TEST_F(Merge, OnlyNamedAndChangedMembersAreEdited)
{
    doc.root.setPrimitive("f", Primitive(1.f));
    notifications.take();
    // Each changed member: one command, named after the member, in member order. Unknown keys, the reference and
    // excluded members are ignored without a report.
    const QVariantMap input { { "f", 2.f }, { "i", 0 }, { "nothing", 5 }, { "ref", 99 }, { "uid", 1234 },
        { "child", QVariantMap { { "identifier", "x" }, { "count", 9 } } } };
    mergeVariantInData(doc.root, input, &modifier);
    // Only "count" and "f" really change. "i" is given the 0 it already holds, and the other names
    // are passed over. "count" comes first because "child" is visited before "f".
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.text(0).toStdString(), "count");
    EXPECT_EQ(undo.text(1).toStdString(), "f");
    EXPECT_EQ(get("f").floatValue(), 2.f);
    EXPECT_NE(doc.root.uid(), 1234u);
    EXPECT_EQ(doc.root.getObject("child").getByteArray("identifier"), "");
    EXPECT_EQ(doc.root.getObject("child").getIntValue("count"), 9);

    // A stored NaN given a NaN still counts as a change.
    doc.root.setPrimitive("f", Primitive(std::numeric_limits<float>::quiet_NaN()));
    undo.clear();
    // NaN is not equal to itself, so the test for a changed value always says yes and one command
    // is made.
    merge(QVariantMap { { "f", std::numeric_limits<float>::quiet_NaN() } });
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(Merge, ArrayElementsTakeTheItemsInOrder)
{
    for (int k = 0; k < 3; ++k) {
        doc.appendChild(k, "c");
        doc.appendItem(float(k));
    }
    // Reads the array anew at each call, so the same lambda shows the state after each merge.
    const auto counts = [&] {
        std::vector<int> out;
        for (std::size_t k = 0; k < doc.root.arraySize("children"); ++k)
            out.push_back(doc.root.getObjectAt("children", int(k)).getIntValue("count"));
        return out;
    };
    EXPECT_EQ(
        merge(QVariantMap { { "children", QVariantList { QVariantMap { { "count", 10 } }, QVariantMap() } } }), "");
    // Item 0 sets 10, item 1 is an empty map, and element 2 has no item at all, so the last two
    // keep 1 and 2.
    EXPECT_EQ(counts(), (std::vector<int> { 10, 1, 2 }));
    QVariantList five;
    for (int k = 0; k < 5; ++k)
        five << QVariantMap { { "count", 20 + k } };
    // Two items more than there are elements. The first three are used and the rest ignored: a
    // merge edits elements but never adds any.
    merge(QVariantMap { { "children", five } });
    EXPECT_EQ(counts(), (std::vector<int> { 20, 21, 22 }));
    EXPECT_EQ(doc.root.arraySize("children"), 3u);
    // A map where a list belongs is skipped silently.
    EXPECT_EQ(merge(QVariantMap { { "children", QVariantMap { { "count", 1 } } } }), "");
    EXPECT_EQ(counts(), (std::vector<int> { 20, 21, 22 }));
    // Struct arrays pair the same way, through struct edits.
    const int before = undo.count();
    // The empty map holds the place of item 0, so 7 goes to element 1. The integer is converted to
    // the member's float.
    merge(QVariantMap { { "items", QVariantList { QVariantMap(), QVariantMap { { "value", 7 } } } } });
    EXPECT_EQ(undo.count(), before + 1);
    EXPECT_EQ(doc.root.getStructAt("items", 1).getPrimitive("value").floatValue(), 7.f);
    EXPECT_EQ(doc.root.getStructAt("items", 0).getPrimitive("value").floatValue(), 0.f);
}

TEST_F(Merge, ModifierRewritesTheInputBeforeItIsMerged)
{
    doc.appendChild(1, "a");
    // Labels become values before the visit, as enumeration modifiers do.
    const auto labels = [](QVariant& value, VariantErrorReporter& reporter, const DataPath& path) {
        // The front of the path can also be an object or a struct. get_if then returns null and
        // the value is left as it is.
        const auto* member = std::get_if<const DataMemberType*>(&path.front());
        if (member && (*member)->name == "e") {
            if (value == "C")
                value = 3;
            else
                reporter.error("Unknown label");
        }
    };
    // The visitor is built by hand here because a modifier has to be set between its creation and
    // the walk.
    MergeVariantInDataVisitor visitor(QVariantMap { { "e", "C" } }, &modifier, {}, 1);
    visitor.setModifier(labels);
    doc.root.accept(visitor);
    EXPECT_FALSE(visitor.errorReporter().hasReports());
    // The label arrived as the number 3. Without the modifier a text for "e" is refused, as the
    // "High" row above shows.
    EXPECT_EQ(get("e").enumValue().value, 3);
}

TEST_F(Merge, ReportsEndInOneExceptionAfterTheWholeWalk)
{
    DataModifier direct; // no undo stack: changes apply at once
    try {
        // Two inputs fail, and "i" between them in the map is valid. In member order f and f3 are
        // visited first, so "i" can be set only if the walk goes on after errors.
        mergeVariantInData(doc.root, QVariantMap { { "f3", floats({ 1 }) }, { "i", 5 }, { "f", "x" } }, &direct);
        FAIL() << "no exception";
    } catch (const DataVariantException& e) {
        // Both reports stand in one message, in the order of the walk and not in the order they
        // were written above.
        EXPECT_STREQ(
            e.what(), "Merge data error: [ERROR] Can't set member 'f' to 'x'. [ERROR] Can't set member 'f3' to ''");
    }
    // The good value stays although the call threw. Nothing is rolled back, so a caller that
    // catches the exception has a partly merged document.
    EXPECT_EQ(get("i").intValue(), 5);
}

TEST(VariantHelpers, Conversions)
{
    // Starts with a value of its own, since a failed conversion must leave the output argument as
    // it was.
    int i = 7;
    EXPECT_TRUE(variantToInt(QVariant("12"), i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(variantToInt(QVariant("abc"), i));
    // A list is refused even if it holds a single number; its only item is not unwrapped.
    EXPECT_FALSE(variantToInt(QVariantList { 1 }, i));
    EXPECT_EQ(i, 12);
    std::string s = "keep";
    EXPECT_TRUE(variantToStdString(QVariant(QString::fromUtf8("\xC3\xA9")), s));
    EXPECT_EQ(s, "\xC3\xA9");
    EXPECT_FALSE(variantToStdString(QVariantMap(), s));
    EXPECT_EQ(s, "\xC3\xA9");
    EXPECT_EQ(enumToVariant(PaintData::EnumBase(3)), QVariant(3));
    EXPECT_EQ(byteArrayToVariant("\xC3\xA9").toString().size(), 1);
}

TEST(DataToVariant, JsonFormReadByPython)
{
    VariantDocument doc;
    fillAll(doc.root);
    doc.appendChild(2, "two");
    // Uids are left out, so the script sees only values that the test has set or that are
    // defaults.
    const QByteArray json = QJsonDocument::fromVariant(toVariant(doc.root, { "*/uid" })).toJson();
    QTemporaryDir dir;
    const QString path = dir.filePath("tree.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closed before the script starts, so that everything written is on disk when another process
    // reads it.
    file.close();
    QProcess python;
    python.start("python3", { LIMNEX_TEST_DATA_DIR "/check_variant_json.py", path });
    // Waits up to 20 seconds. It also fails if python3 cannot be started, so the test needs that
    // program on the path.
    ASSERT_TRUE(python.waitForFinished(20000));
    // The script's error output becomes the failure message, as nothing else would say which value
    // was wrong.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok");
}

/*
 * Pins down the content hash of data trees at two levels: through direct calls on a HashVisitor,
 * and through contentHash and Object::hash on whole documents. Two constants hold exact 64-bit
 * results, and one test runs a Python script that has to print the same two numbers, so visitor,
 * constants and script must change together. The other tests compare hashes with each other to fix
 * what counts, such as values and element order, and what does not, such as member names and
 * filtered members.
 */
#include "data/src/HashVisitor.h"

#include "CodecFixtures.h"
#include "data/src/DataClassType.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace CodecFixture;

namespace {

DataMemberType memberNamed(const std::string& name, const std::string& typeName)
{
    DataMemberType m;
    m.name = name;
    m.typeName = typeName;
    return m;
}

const QStringList noUids = { "*/uid" };

// The expected hashes below come from tests/data/hash_reference.py, which applies the mixing rules on its own.
constexpr uint64_t kMemberMixHash = 0x9ba31b476ea7efa6ull;
constexpr uint64_t kTweakDocumentHash = 0x413016de7a163d01ull;

} // namespace

TEST(HashVisitor, MixesMemberTypesAndValuesExactly)
{
    HashVisitor visitor(QStringList(), 1);
    // A false return would mean that the member is filtered out and its value must not be visited;
    // with an empty filter list each member has to be accepted.
    auto member = [&](const char* typeName) { EXPECT_TRUE(visitor.beginMember(memberNamed("m", typeName))); };
    auto end = [&] { visitor.endMember(memberNamed("m", "")); };
    member("DataType_Float");
    visitor.visitFloat(1.5f);
    end();
    member("DataType_Int");
    visitor.visitInt(-2);
    end();
    member("DataType_ByteArray");
    // The explicit length of 6 matters: built from the literal alone, the string would end at the
    // zero byte and the two z would never reach the visitor.
    visitor.visitByteArray(std::string("ab\xe9\0zz", 6)); // stops at the zero byte; bytes are signed
    end();
    member("DataType_Enum");
    visitor.visitEnum(PaintData::EnumBase(-1));
    end();
    member("DataType_Bool");
    visitor.visitBool(true);
    end();
    member("DataType_Matrix3");
    PaintData::Matrix3 m;
    // Nine different values, 0 to 8, so a cell that is missed or mixed in another order changes
    // the result.
    for (int i = 0; i < 9; ++i)
        m.data()[i] = static_cast<float>(i);
    visitor.visitMatrix3(m);
    end();
    member("DataType_UInt64");
    // Only the top bit is set, so a hash that took just the low 32 bits would see zero.
    visitor.visitUInt64(1ull << 63);
    end();
    EXPECT_EQ(visitor.result(), kMemberMixHash);
}

TEST(HashVisitor, ReferenceScriptDerivesTheExpectedHashes)
{
    QProcess script;
    script.start("python3", { QString(LIMNEX_SOURCE_DIR) + "/src/data/tests/data/hash_reference.py" });
    // Also false when python3 cannot be started, so the test stops here before it reads an exit
    // code or output.
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QString printed = QString::fromUtf8(script.readAllStandardOutput());
    // The number is padded to 16 hex digits, and the spaces after the label are part of the match,
    // so the script's output format has to stay as it is.
    EXPECT_TRUE(printed.contains(QString("member mix     0x%1").arg(kMemberMixHash, 16, 16, QChar('0'))))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains(QString("tweak document 0x%1").arg(kTweakDocumentHash, 16, 16, QChar('0'))))
        << printed.toStdString();
}

TEST(HashVisitor, SkippedMembersAndNamesDoNotCount)
{
    // Follows the calling order of a real walk: the value is visited only if beginMember agrees,
    // while endMember is called either way.
    auto hashOf = [](const std::string& name, uint64_t uid) {
        HashVisitor visitor({ "*/uid" }, 1);
        const DataMemberType member = memberNamed(name, "DataType_UInt64");
        if (visitor.beginMember(member))
            visitor.visitUInt64(uid);
        visitor.endMember(member);
        return visitor.result();
    };
    EXPECT_EQ(hashOf("uid", 1), hashOf("uid", 2));
    // With its only member skipped, nothing is mixed in and the result stays at 0.
    EXPECT_EQ(hashOf("uid", 1), 0u);
    EXPECT_NE(hashOf("other", 1), hashOf("other", 2));
    EXPECT_EQ(hashOf("other", 1), hashOf("different", 1)); // member names are not hashed

    auto bytesHash = [](const std::string& bytes) {
        HashVisitor visitor(QStringList(), 1);
        visitor.visitByteArray(bytes);
        return visitor.result();
    };
    EXPECT_EQ(bytesHash(std::string("ab\0c", 4)), bytesHash("ab"));
    EXPECT_NE(bytesHash("ab"), bytesHash("ba"));
}

TEST(HashVisitor, DocumentHashFollowsTheFixedMixing)
{
    registerClasses();
    DataContext context;
    Object tweak = context.createObject("DataTweakBool");
    tweak.setPrimitive("identifier", Primitive(std::string("on")));
    tweak.setPrimitive("value", Primitive(true));
    // The root class, then per member its type name and value; uid left out.
    EXPECT_EQ(contentHash(tweak, noUids, 1), kTweakDocumentHash);
    // Without the filter the uid is mixed in as well; the difference shows that the pattern did
    // take something out.
    EXPECT_NE(contentHash(tweak, QStringList(), 1), contentHash(tweak, noUids, 1));
}

TEST(HashVisitor, ContentChangesChangeTheHashUidsDoNot)
{
    DataContext a, b;
    const Object docA = makeDocument(a);
    Object docB = makeDocument(b);
    // One uid changes inside an array element and one at the root, so the filter has to work at
    // both depths.
    docB.getObjectAt("items", 0).setPrimitive("uid", Primitive(uint64_t(1000)));
    docB.setPrimitive("uid", Primitive(uint64_t(2000)));
    const uint64_t hashA = contentHash(docA, noUids, 1);
    EXPECT_EQ(hashA, contentHash(docB, noUids, 1));
    EXPECT_NE(contentHash(docA, QStringList(), 1), contentHash(docB, QStringList(), 1));
    EXPECT_EQ(hashA, contentHash(docA, noUids, 1)); // stable

    // Swapping two elements of an object array changes the hash.
    Object moved = docB.popObject("items");
    docB.insertObject("items", 0, moved);
    // The uids in docB still differ too, but noUids hides them, so only the new order can account
    // for the change.
    EXPECT_NE(contentHash(docB, noUids, 1), hashA);

    DataContext c;
    const Object docC = makeDocument(c);
    docC.getStructAt("tiles", 1).setPrimitive("weight", Primitive(0.75f));
    EXPECT_NE(contentHash(docC, noUids, 1), hashA);
}

TEST(HashVisitor, ObjectHashIsTheContentHash)
{
    DataContext context;
    const Object document = makeDocument(context);
    const Object item = document.getObjectAt("items", 0);
    const QStringList filters[] = { QStringList(), noUids, { ".*/uid", "^/items" } };
    for (int syntax : { 0, 1 }) {
        for (const QStringList& patterns : filters) {
            SCOPED_TRACE(patterns.join(",").toStdString() + " syntax " + std::to_string(syntax));
            // Nothing here says what a pattern matches under either syntax, only that both routes
            // agree: 3 filters times 2 syntaxes, on the root and on a nested object.
            EXPECT_EQ(document.hash(patterns, syntax), contentHash(document, patterns, syntax));
            EXPECT_EQ(item.hash(patterns, syntax), contentHash(item, patterns, syntax));
        }
    }
    // Rules out that the comparisons above pass because each object gives the same number.
    EXPECT_NE(document.hash(noUids, 1), item.hash(noUids, 1));
}

// The fill projection command on a small paint document: the angle conversions against scipy, one undo step
// per drag, merging rules, the canonical angles it writes, and a fill that has left the document.

#include "datautils/tests/ToolDocument.h"
#include "viewporteditors/src/FillProjectionAngles.h"
#include "viewporteditors/src/SetActionFill3DTransform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUndoStack>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qvx;
using DataUtilsTest::ToolDocument;

namespace {

// Turning (a, b, c) into (a + pi, pi - b, c + pi) leaves the rotation unchanged, so expected
// angles below are written as offsets from this value.
const float kPi = static_cast<float>(M_PI);

// scipy's rotation matrices for the triples, row-major; empty with a failure when python does not answer.
std::vector<Eigen::Matrix3f> scipyRotations(const std::vector<Eigen::Vector3f>& triples)
{
    QJsonArray request;
    for (const Eigen::Vector3f& t : triples)
        request.append(QJsonArray { double(t.x()), double(t.y()), double(t.z()) });
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/euler_xyz.py") });
    python.write(QJsonDocument(request).toJson());
    // Closing the channel gives the script its end of input; one that reads to the end would
    // otherwise sit until the timeout.
    python.closeWriteChannel();
    // A timeout and a non-zero exit code are treated alike: a recorded failure and an empty list,
    // which the caller's size check turns into a stop before any row is indexed.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    std::vector<Eigen::Matrix3f> out;
    for (const QJsonValue& value : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        const QJsonArray m = value.toArray();
        Eigen::Matrix3f r;
        // Entry i goes to row i / 3 and column i % 3, so entry 5 lands in row 1, column 2.
        for (int i = 0; i < 9; ++i)
            r(i / 3, i % 3) = float(m[i].toDouble());
        out.push_back(r);
    }
    return out;
}

// Angles are in radians and pass through the rotation matrix, so a command built from this
// transform has to derive its angles again when it writes them.
Transform3D transformOf(const Eigen::Vector3f& position, const Eigen::Vector3f& angles, const Eigen::Vector3f& size)
{
    Transform3D t;
    t.translation = position;
    t.rotation = rotationFromEulerAnglesXYZ(angles);
    t.scale = size;
    return t;
}

void expectNear(const Eigen::Vector3f& actual, const Eigen::Vector3f& expected, const char* what)
{
    // isApprox scales its tolerance with the vectors' lengths, which leaves no slack against an
    // expected zero; the absolute distance covers that case.
    EXPECT_TRUE(actual.isApprox(expected, 1e-4f) || (actual - expected).norm() < 1e-4f)
        << what << ": (" << actual.transpose() << ") instead of (" << expected.transpose() << ")";
}

// Fill 0 starts from values that differ in every member from what the tests write, so an undo that
// restored too little would show.
struct FillTransform : ::testing::Test
{
    FillTransform()
    {
        fill = doc.fill(0);
        fill.setPrimitive("dddPosition", Primitive(PaintData::Float3(1, 2, 3)));
        fill.setPrimitive("dddEulerAngles", Primitive(PaintData::Float3(0.3f, 0.2f, 0.1f)));
        fill.setPrimitive("dddSize", Primitive(PaintData::Float3(0.5f, 0.5f, 0.5f)));
    }
    Eigen::Vector3f member(const char* name) const { return fill.getFloat3Member(name); }

    ToolDocument doc;
    Object fill;
    QUndoStack stack;
};

} // namespace

TEST(FillProjectionAngles, MatchScipyAndComeBackCanonical)
{
    // The canonical form keeps the first angle in [0, pi]. A negative one is shifted: (-2.0, 0.3,
    // -0.4) comes back as about (1.142, 2.842, 2.742), the same rotation. The second row keeps its
    // negative middle angle because its first angle is already in range.
    const struct
    {
        Eigen::Vector3f stored, canonical;
    } rows[] = {
        { { 0.3f, 0.2f, 0.1f }, { 0.3f, 0.2f, 0.1f } },
        { { 1.0f, -0.7f, 2.5f }, { 1.0f, -0.7f, 2.5f } },
        { { -0.5f, 0.0f, 0.0f }, { kPi - 0.5f, kPi, kPi } },
        { { -2.0f, 0.3f, -0.4f }, { kPi - 2.0f, kPi - 0.3f, kPi - 0.4f } },
        { { 2.9f, 1.4f, -3.0f }, { 2.9f, 1.4f, -3.0f } },
        { { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f } },
    };
    std::vector<Eigen::Vector3f> triples;
    for (const auto& row : rows)
        triples.push_back(row.stored);
    const std::vector<Eigen::Matrix3f> expected = scipyRotations(triples);
    ASSERT_EQ(expected.size(), triples.size());
    for (std::size_t i = 0; i < triples.size(); ++i) {
        const Eigen::Matrix3f ours = rotationFromEulerAnglesXYZ(rows[i].stored);
        EXPECT_LT((ours - expected[i]).cwiseAbs().maxCoeff(), 1e-5f) << "row " << i;
        const Eigen::Vector3f back = eulerAnglesXYZ(ours);
        EXPECT_GE(back.x(), 0.0f) << "row " << i;
        EXPECT_LE(back.x(), kPi + 1e-6f) << "row " << i;
        // b and c at +-pi are the same angle: compare the rotation, then the angles up to that sign.
        EXPECT_LT((rotationFromEulerAnglesXYZ(back) - expected[i]).cwiseAbs().maxCoeff(), 1e-5f) << "row " << i;
        for (int k = 0; k < 3; ++k) {
            // Near the seam one side may give -pi and the other +pi, a difference of 2 pi for the
            // same angle, so that distance passes too.
            const float d = std::fabs(back[k] - rows[i].canonical[k]);
            EXPECT_TRUE(d < 1e-4f || std::fabs(d - 2 * kPi) < 1e-4f)
                << "row " << i << " angle " << k << ": " << back[k] << " instead of " << rows[i].canonical[k];
        }
    }
}

TEST_F(FillTransform, TenPushesOfOneDragMakeOneUndoStep)
{
    // The ten commands share the fill and key 7, so each push is absorbed by the first one. The
    // merged command has to keep the value from before push 1 and take the target of push 10.
    for (int i = 1; i <= 10; ++i) {
        stack.push(new SetActionFill3DTransform(fill,
            transformOf({ float(i), 0, 0 }, { 0.01f * i, 0, 0 }, { 1, 1, float(i) }), QStringLiteral("Move projection"),
            7));
    }
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Move projection"));
    expectNear(member("dddPosition"), { 10, 0, 0 }, "last push");
    expectNear(member("dddEulerAngles"), { 0.1f, 0, 0 }, "last push");

    // Back to the fixture's values, not to those of the ninth push.
    stack.undo();
    expectNear(member("dddPosition"), { 1, 2, 3 }, "undo");
    expectNear(member("dddEulerAngles"), { 0.3f, 0.2f, 0.1f }, "undo");
    expectNear(member("dddSize"), { 0.5f, 0.5f, 0.5f }, "undo");

    stack.redo();
    expectNear(member("dddPosition"), { 10, 0, 0 }, "redo");
    expectNear(member("dddSize"), { 1, 1, 10 }, "redo");
}

TEST_F(FillTransform, MergesOnlyOnSameKeyAndSameFill)
{
    const Object other = doc.fill(1);
    const Transform3D t = transformOf({ 4, 4, 4 }, { 0, 0, 0 }, { 1, 1, 1 });
    stack.push(new SetActionFill3DTransform(fill, t, QStringLiteral("a"), 1));
    stack.push(new SetActionFill3DTransform(other, t, QStringLiteral("b"), 1));
    stack.push(new SetActionFill3DTransform(other, t, QStringLiteral("c"), 2));
    stack.push(new SetActionFill3DTransform(other, t, QStringLiteral("d"), 2));
    // The second push differs from the first in the fill and the third from the second in the key,
    // so both stay apart; the fourth matches the third in both and merges, leaving three steps.
    EXPECT_EQ(stack.count(), 3);
    const SetActionFill3DTransform probe(fill, t, QString(), 1);
    // QUndoStack offers a merge just between neighbours with equal ids other than -1. The id is
    // therefore a constant of the command, and key and fill are compared when the merge is tried.
    EXPECT_EQ(probe.id(), 42);
}

TEST_F(FillTransform, WritesAnglesInCanonicalForm)
{
    fill.setPrimitive("dddEulerAngles", Primitive(PaintData::Float3(-0.5f, 0.0f, 0.0f)));
    // A drag that only translated writes the rotation it read back.
    Transform3D moved = SetActionFill3DTransform::readTransform(fill);
    // The rotation read from (-0.5, 0, 0) is left alone, yet its stored angles change to about
    // (2.642, pi, pi) up to sign: writing goes through the matrix, which no longer knows the
    // original triple.
    moved.translation = Eigen::Vector3f(0, 0, 1);
    stack.push(new SetActionFill3DTransform(fill, moved, QStringLiteral("Move"), 3));
    const Eigen::Vector3f angles = member("dddEulerAngles");
    EXPECT_NEAR(angles.x(), kPi - 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(angles.y()), kPi, 1e-5f);
    EXPECT_NEAR(std::fabs(angles.z()), kPi, 1e-5f);
}

TEST_F(FillTransform, AFillThatLeftTheDocumentIsLoggedAndDropped)
{
    const Eigen::Vector3f before = member("dddPosition");
    auto* command
        = new SetActionFill3DTransform(Object(), transformOf({ 9, 9, 9 }, { 0, 0, 0 }, { 1, 1, 1 }), "Move", 5);
    // Copied before the push, because QUndoStack deletes a command that turns obsolete in its
    // first redo and the pointer must not be used afterwards.
    const Transform3D stored = command->storedValue();
    stack.push(command);
    // The failed exchange marks the command obsolete, so the stack does not keep a step that does nothing.
    EXPECT_EQ(stack.count(), 0);
    expectNear(member("dddPosition"), before, "untouched");

    // Here the object exists but is a layer, not a fill. The command stays on the test's own stack
    // frame, so its state can be inspected after redo().
    SetActionFill3DTransform wrongClass(doc.layer(0), stored, QStringLiteral("Move"), 6);
    wrongClass.redo();
    EXPECT_TRUE(wrongClass.isObsolete());
    EXPECT_TRUE(wrongClass.storedValue() == stored);
    // Reading reports the wrong class by an exception, while redo() above ends quietly as
    // obsolete.
    EXPECT_THROW(SetActionFill3DTransform::readTransform(doc.layer(0)), DataException);
}

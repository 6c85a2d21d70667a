// Camera matrices, unprojection, projection and closest points checked against numpy (tests/data/camera_math.py).
#include "renderer/src/CameraMath.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"

#include <Eigen/Geometry>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace Qvx::ecs;

namespace {

// Widens each float to the double that JSON stores. Eigen matrices are column-major by default, so
// the 16 values of a matrix go out column by column.
QJsonArray toArray(const float* values, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(double(values[i]));
    return array;
}

// One camera to check, described by the inputs that both this side and the script receive.
struct Case
{
    bool perspective;
    // Passed on in order: four values for makePerspective, six for makeOrthographic.
    std::vector<float> args;
    Eigen::Matrix4f placement;
    Eigen::AlignedBox2i viewport;
};

TEST(CameraMathCheckTest, MatchesNumpy)
{
    // In the perspective cases the second argument equals the viewport's width over its height: 2
    // for 400 by 200, and 1.5 for 1920 by 1280. The second viewport does not start at the origin,
    // which brings its offset into the check.
    const std::vector<Case> cases = {
        { true, { 3.14159265f / 2, 2.f, 1.f, 3.f }, Eigen::Matrix4f::Identity(),
            Eigen::AlignedBox2i(Eigen::Vector2i(0, 0), Eigen::Vector2i(400, 200)) },
        { true, { 0.7f, 1.5f, 0.1f, 1000.f },
            (Eigen::Translation3f(3, -2, 12) * Eigen::AngleAxisf(0.4f, Eigen::Vector3f(0.3f, 1, 0.2f).normalized()))
                .matrix(),
            Eigen::AlignedBox2i(Eigen::Vector2i(20, 10), Eigen::Vector2i(1940, 1290)) },
        { false, { -5.f, 5.f, -2.5f, 2.5f, 0.5f, 40.f },
            (Eigen::Translation3f(0, 1, 9) * Eigen::AngleAxisf(-0.2f, Eigen::Vector3f::UnitY())).matrix(),
            Eigen::AlignedBox2i(Eigen::Vector2i(0, 0), Eigen::Vector2i(640, 320)) },
        { false, { 0.f, 800.f, 0.f, 600.f, 0.f, 1.f }, Eigen::Matrix4f::Identity(),
            Eigen::AlignedBox2i(Eigen::Vector2i(0, 0), Eigen::Vector2i(800, 600)) },
    };
    // x, y and window depth, used with every camera. Some lie outside a viewport, such as (7, 3)
    // for the one starting at (20, 10), so the mapping has to hold beyond its edges too.
    const std::vector<std::array<float, 3>> pixels = { { 0, 0, 0 }, { 7, 3, 0.5f }, { 100, 150, 0.9f },
        { 399, 199, 0.2f }, { 250, 40, 0.75f }, { 31, 177, 0.01f } };
    // Point and unit direction of the first line, then of the second. No pair is parallel, so a
    // result is required for each. In the first, the closest points are (3, 0, 0) and (3, 1, 0),
    // at parameters 3 and 2.
    const std::vector<std::array<Eigen::Vector3f, 4>> lines = {
        { Eigen::Vector3f(0, 0, 0), Eigen::Vector3f(1, 0, 0), Eigen::Vector3f(3, 1, -2), Eigen::Vector3f(0, 0, 1) },
        { Eigen::Vector3f(1, 2, 3), Eigen::Vector3f(0.6f, 0.8f, 0), Eigen::Vector3f(-4, 0, 1),
            Eigen::Vector3f(0, 0.6f, 0.8f) },
        { Eigen::Vector3f(-1, 5, 2), Eigen::Vector3f(1, 1, 1).normalized(), Eigen::Vector3f(2, 2, 2),
            Eigen::Vector3f(1, -2, 0.5f).normalized() },
    };

    World world;
    // Declared after the world, so the entities go before the registry they live in. They stay
    // alive past this loop because the comparison below finds each camera by its case index.
    std::vector<std::unique_ptr<ScopedEntity>> cameras;
    QJsonArray requestCases;
    for (const Case& c : cases) {
        cameras.push_back(std::make_unique<ScopedEntity>(world));
        // Has to come first: the Camera and Transform fetched below must already be on the entity.
        K7Renderer::setupCamera3D(*cameras.back(), 0xFFFFFFFFu);
        Camera& camera = world.registry.get<Camera>(cameras.back()->entity());
        camera.setProjection(c.perspective
                ? K7Renderer::makePerspective(c.args[0], c.args[1], c.args[2], c.args[3])
                : K7Renderer::makeOrthographic(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]));
        camera.viewport = c.viewport;
        world.registry.get<Transform<>>(cameras.back()->entity()).local = c.placement;

        QJsonObject object;
        // The script gets the arguments, not the finished matrix, and so derives its expected
        // values independently of the code under test.
        object["projection"]
            = QJsonArray { c.perspective ? "perspective" : "orthographic", toArray(c.args.data(), int(c.args.size())) };
        object["placement"] = toArray(c.placement.data(), 16);
        object["viewport"]
            = QJsonArray { c.viewport.min().x(), c.viewport.min().y(), c.viewport.max().x(), c.viewport.max().y() };
        QJsonArray pixelArray;
        for (const auto& p : pixels)
            pixelArray.append(toArray(p.data(), 3));
        object["pixels"] = pixelArray;
        requestCases.append(object);
    }
    QJsonArray requestLines;
    for (const auto& line : lines) {
        QJsonArray entry;
        for (const Eigen::Vector3f& v : line)
            entry.append(toArray(v.data(), 3));
        requestLines.append(entry);
    }

    QProcess python;
    python.start("/usr/bin/python3", { QStringLiteral(LIMNEX_TEST_DATA_DIR "/camera_math.py") });
    ASSERT_TRUE(python.waitForStarted());
    python.write(QJsonDocument(QJsonObject { { "cases", requestCases }, { "lines", requestLines } }).toJson());
    // Signals end of input; a script that reads its input to the end would otherwise keep waiting.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Output that is not valid JSON gives an empty object, which the size check below turns into a
    // failure.
    const QJsonObject answer = QJsonDocument::fromJson(python.readAllStandardOutput()).object();

    const QJsonArray answerCases = answer["cases"].toArray();
    ASSERT_EQ(answerCases.size(), int(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QJsonObject expected = answerCases[int(i)].toObject();
        const EntityRef camera = cameras[i]->ref();
        const Eigen::Matrix4f& projection = world.registry.get<Camera>(camera.entity).projection;
        const QJsonArray matrix = expected["projection"].toArray();
        // The tolerance grows with the entry: about 1e-5 near 0, and about 0.01 for an entry of
        // 1000.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(projection.data()[k], matrix[k].toDouble(), 1e-5 * (1 + std::abs(matrix[k].toDouble())))
                << "case " << i << " entry " << k;
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            const QPoint pixel(int(pixels[p][0]), int(pixels[p][1]));
            const Eigen::Vector4f ours = unproject(pixel, pixels[p][2], camera);
            const QJsonArray theirs = expected["unprojected"].toArray()[int(p)].toArray();
            // Homogeneous points are equal up to a factor, so both sides are divided by w before
            // they are compared.
            const Eigen::Vector3f theirPoint(float(theirs[0].toDouble() / theirs[3].toDouble()),
                float(theirs[1].toDouble() / theirs[3].toDouble()), float(theirs[2].toDouble() / theirs[3].toDouble()));
            const Eigen::Vector3f ourPoint = ours.head<3>() / ours.w();
            // Scaled by the distance from the origin: a point 999 units away may differ by 0.2.
            EXPECT_LT((ourPoint - theirPoint).norm(), 2e-4f * (1.f + theirPoint.norm()))
                << "case " << i << " pixel " << p << ": " << ourPoint.transpose() << " vs " << theirPoint.transpose();

            // Projects the script's point rather than ours, so an error in unproject cannot cancel
            // out an error in project.
            const ProjectedPoint back = project(theirPoint.homogeneous(), camera);
            const QJsonArray window = expected["projected"].toArray()[int(p)].toArray();
            // Rounds halves upwards for negative values too: -2.5 becomes -2, where std::round
            // would give -3.
            EXPECT_EQ(back.x, int(std::floor(window[0].toDouble() + 0.5))) << "case " << i << " pixel " << p;
            EXPECT_EQ(back.y, int(std::floor(window[1].toDouble() + 0.5))) << "case " << i << " pixel " << p;
            EXPECT_NEAR(back.depth, window[2].toDouble(), 1e-4) << "case " << i << " pixel " << p;
        }
    }

    const QJsonArray answerLines = answer["lines"].toArray();
    ASSERT_EQ(answerLines.size(), int(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto ours = closestPointsOfLines(lines[i][0], lines[i][1], lines[i][2], lines[i][3]);
        const QJsonObject theirs = answerLines[int(i)].toObject();
        // Stops here when there is no result, because the lines below dereference it.
        ASSERT_TRUE(ours);
        EXPECT_NEAR(ours->t1, theirs["t1"].toDouble(), 1e-4);
        EXPECT_NEAR(ours->t2, theirs["t2"].toDouble(), 1e-4);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(ours->point1[k], theirs["point1"].toArray()[k].toDouble(), 1e-4);
            EXPECT_NEAR(ours->point2[k], theirs["point2"].toArray()[k].toDouble(), 1e-4);
        }
    }
}

} // namespace

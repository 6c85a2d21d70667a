/*
 * Copies the cameras of a loaded Assimp scene into camera objects, with the name bytes as the
 * matching key. importSceneCameras() reconciles the whole list: it queues removals first, then
 * refills or creates one camera per mesh record. importSceneCamera() refills a single camera. Both
 * hand the work to a transform part and a lens part, which queue property edits on the caller's
 * DataModifier, so the caller has to open the macro before and close it after.
 */
#include "camera/src/SceneCameraImport.h"

#include "camera/src/CameraTransformationData.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "utils/src/NumericHelpers.h"

#include <Eigen/Geometry>
#include <QHash>
#include <QSet>
#include <assimp/camera.h>
#include <assimp/scene.h>
#include <cmath>
#include <string>

namespace Qvx {

namespace {

constexpr float kFieldOfView50 = 0.87266463f;
constexpr float kFocusDistance = 2.5f;

QString nameOf(const aiString& name)
{
    return QString::fromUtf8(name.C_Str(), int(name.length));
}

// Keeps the raw bytes with no text conversion, so that a stored label and a mesh name compare byte
// for byte.
std::string bytesOf(const aiString& name)
{
    return std::string(name.C_Str(), name.length);
}

Eigen::Vector3f vector(const aiVector3D& v)
{
    return Eigen::Vector3f(v.x, v.y, v.z);
}

// A camera looks along its local −Z with +Y up: the columns right, up and back of its rotation. A view of zero
// length looks along −Z; an up along the view is replaced by the world axis least aligned with the view.
Eigen::Matrix3f viewBasis(Eigen::Vector3f look, Eigen::Vector3f up)
{
    // The negated comparison is also true for NaN, which `norm() <= 0` would let through;
    // allFinite() adds the infinities.
    if (!(look.norm() > 0.f) || !look.allFinite())
        look = Eigen::Vector3f(0.f, 0.f, -1.f);
    const Eigen::Vector3f back = -look.normalized();
    // This operand order gives a right-handed basis: up (0, 1, 0) and back (0, 0, 1) give right
    // (1, 0, 0), so the default view becomes the identity.
    Eigen::Vector3f right = up.cross(back);
    if (!(right.norm() > 1e-6f) || !right.allFinite()) {
        Eigen::Index axis = 0;
        // The smallest component of a unit vector is at most 0.577, so this cross product can't
        // vanish. With back (0.6, 0.8, 0) the axis is Z and right becomes (-0.8, 0.6, 0).
        back.cwiseAbs().minCoeff(&axis);
        right = Eigen::Vector3f::Unit(axis).cross(back);
    }
    right.normalize();
    Eigen::Matrix3f basis;
    basis.col(0) = right;
    // Up is rebuilt rather than copied, since the given one need not be perpendicular to the view.
    // The quaternion conversion needs orthonormal columns.
    basis.col(1) = back.cross(right);
    basis.col(2) = back;
    return basis;
}

const aiCamera* findRecord(const aiScene& scene, const std::string& label)
{
    for (unsigned i = 0; i < scene.mNumCameras; ++i)
        if (bytesOf(scene.mCameras[i]->mName) == label)
            return scene.mCameras[i];
    return nullptr;
}

} // namespace

const aiNode* findSceneNode(const aiNode* node, const QString& name)
{
    if (!node)
        return nullptr;
    if (nameOf(node->mName) == name)
        return node;
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        if (const aiNode* found = findSceneNode(node->mChildren[i], name))
            return found;
    return nullptr;
}

void importSceneCameraTransform(
    const Object& camera, const aiCamera& record, const aiNode* node, DataModifier& modifier)
{
    modifier.setPrimitive(camera, QStringLiteral("label"), Primitive(PaintData::ByteArray(bytesOf(record.mName))));
    modifier.setPrimitive(camera, QStringLiteral("type"), Primitive(PaintData::EnumBase(0)));
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    if (node) {
        const aiMatrix4x4& t = node->mTransformation; // rows, translation in the fourth column
        // Eigen's comma initializer fills row by row, which matches the order of Assimp's members,
        // so no transpose is needed.
        m << t.a1, t.a2, t.a3, t.a4, t.b1, t.b2, t.b3, t.b4, t.c1, t.c2, t.c3, t.c4, t.d1, t.d2, t.d3, t.d4;
    }
    // homogeneous() appends w = 1, so the node's translation applies: a record at the origin under
    // a translation of (1, 2, 3) lands at (1, 2, 3).
    const Eigen::Vector4f position = m * vector(record.mPosition).homogeneous();
    modifier.setPrimitive(camera, QStringLiteral("position"), Primitive(PaintData::Float3(position.head<3>())));
    // Directions must not be translated, hence the 3x3 part alone. Any scale it carries is removed
    // when viewBasis() normalises.
    const Eigen::Matrix3f r = m.topLeftCorner<3, 3>();
    const Eigen::Quaternionf rotation(viewBasis(r * vector(record.mLookAt), r * vector(record.mUp)));
    // coeffs() yields x, y, z, w, the order of the rotation field; Eigen's four-scalar constructor
    // takes w first.
    modifier.setPrimitive(camera, QStringLiteral("rotation"), Primitive(PaintData::Float4(rotation.coeffs())));
}

SceneCameraLens sceneCameraLens(const aiCamera& record)
{
    SceneCameraLens lens;
    lens.name = bytesOf(record.mName);
    lens.orthographic = record.mOrthographicWidth > 0.f;
    lens.horizontalFov = record.mHorizontalFOV;
    lens.aspect = record.mAspect;
    lens.orthographicWidth = record.mOrthographicWidth;
    return lens;
}

void importSceneCameraLens(const Object& camera, ResourceScene* scene, const aiCamera& record, DataModifier& modifier)
{
    // A radius that does not convert counts as 0.
    importSceneCameraLens(camera, scene->metaData(SceneKeys::preNormalizationRadius(), 1.0f).toFloat(),
        sceneCameraLens(record), modifier);
}

void importSceneCameraLens(const Object& camera, float radius, const SceneCameraLens& lens, DataModifier& modifier)
{
    modifier.setPrimitive(camera, QStringLiteral("label"), Primitive(PaintData::ByteArray(lens.name)));
    modifier.setPrimitive(camera, QStringLiteral("type"), Primitive(PaintData::EnumBase(lens.orthographic ? 1 : 0)));
    // Also stops NaN. Label and type are already queued at this point; film, focus and lens keep
    // their earlier values, and the division by the radius below is not reached.
    if (!(radius > 0.f))
        return;
    const float aspect = lens.aspect > 0.f ? lens.aspect : kDefaultFilmWidth / kDefaultFilmHeight;
    const float width = lens.filmWidth > 0.f ? lens.filmWidth : kDefaultFilmWidth;
    // The width is kept and the height follows the aspect: an aspect of 2 with unknown width gives
    // 20.7264 by 10.3632 mm.
    const float height = width / aspect;
    modifier.setPrimitive(camera, QStringLiteral("filmSize"), Primitive(PaintData::Float2(width, height)));
    modifier.setPrimitive(camera, QStringLiteral("focusDistance"), Primitive(kFocusDistance));
    modifier.setPrimitive(camera, QStringLiteral("aperture"), Primitive(0.f));
    // Both numbers must come from the source, as one default would make the gate partly invented.
    // Lenses from sceneCameraLens() have no film width, so they get 0.
    const uint32_t features = lens.aspect > 0.f && lens.filmWidth > 0.f ? kCameraHasFilmGate : 0u;
    modifier.setPrimitive(camera, QStringLiteral("features"), Primitive(features));
    if (lens.orthographic) {
        // An orthographic camera still receives a finite focal length: for a height of 15.5448 mm
        // it is 16.668 mm.
        modifier.setPrimitive(
            camera, QStringLiteral("focalLength"), Primitive(focalLengthFromFov(kFieldOfView50, height)));
        // Dividing by the aspect turns the width into a height, and dividing by the radius brings
        // it to normalised units: width 8, radius 2 and aspect 2 give 2.
        modifier.setPrimitive(
            camera, QStringLiteral("orthographicHeight"), Primitive(lens.orthographicWidth / (radius * aspect)));
    } else {
        // A field of view of zero or less has no finite focal length: the default 50 degrees stand in.
        const float fov = lens.horizontalFov > 0.f ? lens.horizontalFov : kFieldOfView50;
        // The angle is horizontal, so it is paired with the film width, unlike the orthographic
        // branch: 90 degrees over 20.7264 mm gives 10.3632 mm.
        modifier.setPrimitive(camera, QStringLiteral("focalLength"), Primitive(focalLengthFromFov(fov, width)));
        modifier.setPrimitive(camera, QStringLiteral("orthographicHeight"), Primitive(1.f));
    }
}

bool importSceneCamera(const Object& camera, ResourceScene* scene, int parts)
{
    const aiScene* mesh = scene ? scene->scene() : nullptr;
    if (!mesh)
        return false;
    // Looked up before the macro starts, so a false result leaves the camera untouched.
    const aiCamera* record = findRecord(*mesh, camera.getByteArray("label"));
    if (!record)
        return false;
    DataModifier modifier;
    modifier.startMacro(QString());
    if (parts & ImportTransform)
        importSceneCameraTransform(camera, *record, findSceneNode(mesh->mRootNode, nameOf(record->mName)), modifier);
    if (parts & ImportLens)
        importSceneCameraLens(camera, scene, *record, modifier);
    modifier.endMacro();
    return true;
}

void importSceneCameras(const Object& root, ResourceScene* scene)
{
    // Filled before any edit is queued. The indices stay usable in the refill loop because queued
    // removals do not touch the array until the macro closes.
    QHash<QByteArray, int> labelIndex;
    const int count = int(root.arraySize("sceneCameras"));
    for (int i = 0; i < count; ++i)
        labelIndex.insert(QByteArray::fromStdString(root.getObjectAt("sceneCameras", i).getByteArray("label")), i);

    ResourceLockGuard lock(ResourceLockGuard::Read, scene, true);
    const aiScene* mesh = lock.isLocked() ? scene->scene() : nullptr;
    if (!mesh)
        return;
    QSet<QByteArray> names;
    for (unsigned i = 0; i < mesh->mNumCameras; ++i)
        names.insert(QByteArray::fromStdString(bytesOf(mesh->mCameras[i]->mName)));

    DataModifier modifier;
    modifier.startMacro(QString());
    // Read once up front; a uid of 0 means that nothing is selected.
    const uint64_t selected = root.getPrimitive("selectedCamera").weakRefValue().uid;
    // Runs from the end because the queued removals take effect one after another. To drop 1 and
    // 3, 3 goes first and 1 is still in place; the other way round, the old 3 would already have
    // moved to 2.
    for (int n = count - 1; n >= 0; --n) {
        const Object camera = root.getObjectAt("sceneCameras", n);
        if (names.contains(QByteArray::fromStdString(camera.getByteArray("label"))))
            continue;
        // Queued ahead of the removal, so the selection has moved to the default camera before its
        // old target leaves the list.
        if (selected != 0 && camera.uid() == selected)
            modifier.setObject(root, QStringLiteral("selectedCamera"), root.getObject("defaultCamera"));
        modifier.removeObject(root, QStringLiteral("sceneCameras"), n);
    }
    for (unsigned i = 0; i < mesh->mNumCameras; ++i) {
        const aiCamera& record = *mesh->mCameras[i];
        const aiNode* node = findSceneNode(mesh->mRootNode, nameOf(record.mName));
        const auto known = labelIndex.constFind(QByteArray::fromStdString(bytesOf(record.mName)));
        const bool isNew = known == labelIndex.constEnd();
        const Object target = isNew ? root.context()->createObject("CameraTransformationData")
                                    : root.getObjectAt("sceneCameras", *known);
        // The transform part must precede the lens part: it queues type 0, which the lens part
        // then overrides with 1 for an orthographic camera.
        importSceneCameraTransform(target, record, node, modifier);
        importSceneCameraLens(target, scene, record, modifier);
        if (isNew)
            modifier.addObject(root, QStringLiteral("sceneCameras"), -1, target);
    }
    // The mesh records are not read after this point, so the commands, and whatever reacts to
    // them, run without this guard's lock.
    lock.unlock();
    modifier.endMacro();
}

} // namespace Qvx

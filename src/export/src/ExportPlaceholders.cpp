/*
 * Gathers the replacement texts for output file names and applies them. The constructors fill the
 * values shared by the whole export once; resolve adds those of one stack to a copy and then
 * substitutes text. A placeholder without a value is never an error.
 */
#include "export/src/ExportPlaceholders.h"

#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/PresetLookup.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"

#include <QFileInfo>
#include <utility>

namespace Qvx {

ExportPlaceholders::ExportPlaceholders()
{
    QVariant originUrl;
    const ResourceUrl sceneUrl = ResourceUrl::fromString(K7AppState::instance()->sceneUrl(), nullptr);
    // Without a scene, originUrl stays invalid and sceneMaterials empty, so "$mesh" becomes "mesh"
    // and "$sceneMaterial" gets no value.
    if (ResourceScene* scene = findSceneResourceByUrl(sceneUrl, 0)) {
        // The lock lasts only for this block, so the names and URL are copied out before it ends.
        ResourceLockGuard guard(ResourceLockGuard::Read, scene);
        originUrl = scene->metaData(MetaDataKeys::originUrl());
        const QMap<uint64_t, QString> names = scene->materialNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            sceneMaterials.insert(quint64(it.key()), it.value());
    }
    values.insert(QStringLiteral("$mesh"), meshName(originUrl));
    const K7CoreApplication_* application = K7CoreApplication_::existingInstance();
    const K7PaintProject* project = application ? application->project() : nullptr;
    values.insert(QStringLiteral("$project"), project ? project->name() : QStringLiteral("Untitled"));
}

ExportPlaceholders::ExportPlaceholders(
    const QVariant& originUrl, const QUrl& projectUrl, QMap<quint64, QString> materials)
    : sceneMaterials(std::move(materials))
{
    values.insert(QStringLiteral("$mesh"), meshName(originUrl));
    values.insert(QStringLiteral("$project"), projectName(projectUrl));
}

QString ExportPlaceholders::meshName(const QVariant& originUrl)
{
    if (originUrl.isValid() && originUrl.canConvert<QUrl>()) {
        const QUrl url = originUrl.toUrl();
        // A local file "robot.v2.fbx" gives "robot.v2": only the last suffix goes.
        if (url.isLocalFile())
            return QFileInfo(url.toLocalFile()).completeBaseName();
    }
    return QStringLiteral("mesh");
}

QString ExportPlaceholders::projectName(const QUrl& projectUrl)
{
    // An empty URL gives an empty path and so an empty base name, which the last line turns into
    // "Untitled".
    const QString path = projectUrl.isLocalFile() ? projectUrl.toLocalFile() : projectUrl.path();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

QString ExportPlaceholders::resolve(const QString& pattern) const
{
    return resolve(pattern, Object());
}

QString ExportPlaceholders::resolve(const QString& pattern, const Object& stack) const
{
    // Works on a copy, so one stack's names cannot leak into the next call.
    QMap<QString, QString> all = values;
    const MaterialStackPresenter presenter(stack);
    if (presenter.isValid()) {
        all.insert(QStringLiteral("$textureSet"), presenter.displayName(QStringLiteral("_")));
        const MaterialPresenter material(MaterialPresenter::findMaterial(stack));
        if (material.isValid()) {
            const auto name = sceneMaterials.constFind(material.sceneMaterialUid());
            if (name != sceneMaterials.constEnd())
                all.insert(QStringLiteral("$sceneMaterial"), *name);
        }
    }
    QString result = pattern;
    // Runs in key order, each pass on the previous result: with mesh "robot" and texture set
    // "Body", "$Mesh_$textureSet" becomes "robot_$textureSet", then "robot_Body".
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        result.replace(it.key(), it.value(), Qt::CaseInsensitive);
    return result;
}

} // namespace Qvx

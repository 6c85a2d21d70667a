#include "export/src/ExportPlaceholders.h"

#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"

#include <QFileInfo>
#include <utility>

namespace Qvx {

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
        if (url.isLocalFile())
            return QFileInfo(url.toLocalFile()).completeBaseName();
    }
    return QStringLiteral("mesh");
}

QString ExportPlaceholders::projectName(const QUrl& projectUrl)
{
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
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        result.replace(it.key(), it.value(), Qt::CaseInsensitive);
    return result;
}

} // namespace Qvx

/*
 * Replaces parts of the shader fetcher's description with the names of exported files and saves
 * the result as JSON. The plan lists the output maps of each stack; `stackEntry` turns one stack's
 * maps into channel label and file name pairs, `shaderInstancesDescription` puts these under the
 * stack's label inside the matching texture set, and `writeShaderInstancesFile` serializes the
 * whole. Nothing is kept between calls.
 */
#include "export/src/ShaderInstancesFile.h"

#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/ExportConstants.h"
#include "k7applicationstate/src/ResourceShaderFetcher.h"
#include "log/src/LogManager.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSaveFile>

namespace Qvx {

namespace {

// Qt looks translations up by context and source text together, so changing this string loses the
// existing translations of the messages below.
constexpr const char* kContext = "StacksExporter";

// The label of the stack's channel of `type`: its user name, else the translated name of the type.
QString channelLabel(const Object& stack, int type)
{
    const Object channel = MaterialStackPresenter(stack).channel(type);
    if (channel.isValid())
        return ChannelPresenter::create(channel).label();
    return ChannelPresenter::createForType(type, stack).label();
}

// Two maps that start with the same channel share one label, and the later one in plan order wins.
QVariantMap stackEntry(const Object& stack, const QList<ShaderInstancesMap>& maps, const QString& extension)
{
    QVariantMap params;
    for (const ShaderInstancesMap& map : maps) {
        // A map is listed under its first channel only; one that starts with another kind of
        // source has no document channel to be named after and is left out.
        if (!map.firstChannel || map.firstChannel->type() != MapIdType::DocumentChannel)
            continue;
        const int type = int(map.firstChannel->toUInt());
        // A final name `wood_base` with extension `png` gives `wood_base.png`.
        params[channelLabel(stack, type)] = QStringLiteral("%1.%2").arg(map.finalName, extension);
    }
    return params;
}

} // namespace

QVariantMap shaderInstancesDescription(const ResourceShaderFetcher& fetcher, const Object& document,
    const ShaderInstancesPlan& plan, const QString& extension)
{
    QVariantMap root = fetcher.definitions().toMap();
    QVariantMap texturesets = root.value(QStringLiteral("texturesets")).toMap();
    const DocumentPresenter presenter(document);
    // Works on a copy of the nested map, which is put back into `root` after the loop. Only values
    // change, so the iterator stays valid.
    for (auto it = texturesets.begin(); it != texturesets.end(); ++it) {
        // With an invalid document each lookup yields an invalid material, so the loop changes
        // nothing.
        const MaterialPresenter material(presenter.isValid() ? presenter.materialByName(it.key()) : Object());
        if (!material.isValid() || !material.isUsed())
            continue;
        QVariantMap entry;
        for (const Object& stack : material.stacks()) {
            const QString label = MaterialStackPresenter(stack).label();
            const auto planned = plan.constFind(stack);
            if (label.isEmpty() || planned == plan.constEnd())
                continue;
            const QVariantMap params = stackEntry(stack, *planned, extension);
            if (!params.isEmpty())
                entry[label] = params;
        }
        // A texture set that gained no file name keeps what the fetcher supplied.
        if (!entry.isEmpty())
            it.value() = entry;
    }
    root[QStringLiteral("texturesets")] = texturesets;
    return root;
}

bool writeShaderInstancesFile(const ResourceShaderFetcher* fetcher, const Object& document,
    const ShaderInstancesPlan& plan, const QString& extension, const QString& exportPath, const QString& projectName)
{
    if (!fetcher) {
        logWarning(ExportChannel::StacksExporter,
            QCoreApplication::translate(kContext, "No shader fetcher: the shader instances are not exported"));
        return false;
    }
    const QJsonDocument json
        = QJsonDocument::fromVariant(shaderInstancesDescription(*fetcher, document, plan, extension));
    const QString fileName = QStringLiteral("%1/%2.json").arg(exportPath, projectName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        logWarning(ExportChannel::StacksExporter,
            QCoreApplication::translate(kContext, "Couldn't open %1 file to export shader instances").arg(fileName));
        return false;
    }
    const QByteArray text = json.toJson();
    // `write` returns -1 on failure, so one comparison with the full size covers both an error and
    // a short write.
    if (file.write(text) != text.size() || !file.commit()) {
        file.cancelWriting();
        logWarning(ExportChannel::StacksExporter,
            QCoreApplication::translate(kContext, "Couldn't write %1 file to export shader instances: %2")
                .arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

} // namespace Qvx

#pragma once

#include "data/src/Object.h"

#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace Qvx {

// The values of the placeholders in output file names: "$mesh" and "$project" for the whole export,
// "$textureSet" and "$sceneMaterial" for each material stack.
struct ExportPlaceholders
{
    QMap<QString, QString> values;
    QMap<quint64, QString> sceneMaterials;

    // The values of the open project: its mesh scene's name and material names, and the project's name.
    // Main thread: reads the application state, the project and the scene (under its read lock).
    ExportPlaceholders();
    // `originUrl` is the mesh scene's "originUrl" meta data (invalid when there is no scene); `projectUrl` the
    // project file's URL, empty for a project never saved.
    ExportPlaceholders(const QVariant& originUrl, const QUrl& projectUrl, QMap<quint64, QString> materials);

    // "mesh" unless `originUrl` names a local file: then that file's name without its last suffix.
    static QString meshName(const QVariant& originUrl);
    // The project file's base name; "Untitled" for a project never saved.
    static QString projectName(const QUrl& projectUrl);

    // The pattern with "$mesh" and "$project" replaced.
    QString resolve(const QString& pattern) const;
    // The pattern with every placeholder that has a value for `stack` replaced, ignoring case; the others are
    // left as written.
    QString resolve(const QString& pattern, const Object& stack) const;
};

// Older name of the same type.
using ExportPathResolver = ExportPlaceholders;

} // namespace Qvx

// Every image the style sheet and the code name through the "style:" search path ships in the application's
// resources: a reference that does not resolve is a blank button and a "Cannot open file" warning at each start.
#include "gizmo/src/GizmoResources.h"
#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7paint/src/K7PaintResources.h"
#include "k7settings/src/SettingsResources.h"
#include "k7widgets/src/WidgetResources.h"
#include "painteditor/src/DefaultToolResources.h"
#include "previewengines/src/PreviewEngineResources.h"
#include "resourcesview/src/ResourcesViewResources.h"
#include "shelf/src/ShelfResources.h"
#include "viewporteditors/src/ViewportEditorResources.h"
#include "views/src/ViewsResources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct StyleReference
{
    QString name; // what follows "style:"
    QString where; // "src/…:line"
};

// The references in the sources of src/ (code, style sheets, QML), tests left out.
QVector<StyleReference> styleReferences()
{
    const QDir root(QStringLiteral(LIMNEX_SOURCE_DIR));
    static const QRegularExpression reference(QStringLiteral("style:([^\"'()\\s,;]*)"));
    QVector<StyleReference> found;
    QDirIterator files(root.filePath(QStringLiteral("src")),
        { QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qss"), QStringLiteral("*.qml") },
        QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = root.relativeFilePath(path);
        if (relative.split(QLatin1Char('/')).contains(QStringLiteral("tests")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = reference.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            const int line = text.leftRef(m.capturedStart()).count(QLatin1Char('\n')) + 1;
            found.push_back({ m.captured(1), QStringLiteral("%1:%2").arg(relative).arg(line) });
        }
    }
    return found;
}

// Whether `name` resolves as the application resolves it. A name with "%1" is made at run time: at least one
// shipped file must fit it. A name ending in "/" names a folder. An empty name ("style:" followed by the rest
// in code) and a description in a comment ("…", "<name>") name nothing by themselves.
bool resolves(const QString& name)
{
    if (name.isEmpty() || name.contains(QStringLiteral("…")) || name.contains(QLatin1Char('<')))
        return true;
    const QString path = QStringLiteral("style:") + name;
    if (name.endsWith(QLatin1Char('/')))
        return QFileInfo(path).isDir();
    if (!name.contains(QStringLiteral("%1")))
        return QFileInfo(path).isFile();
    const QFileInfo pattern(path);
    return !QDir(pattern.path())
                .entryList({ pattern.fileName().replace(QStringLiteral("%1"), QStringLiteral("*")) }, QDir::Files)
                .isEmpty();
}

} // namespace

TEST(StyleReferences, EveryStyleReferenceInTheSourcesResolves)
{
    Qvx::initK7PaintResources();
    Qvx::initApplicationStateResources();
    Qvx::initSettingsResources();
    Qvx::initWidgetResources();
    Qvx::initPaintEditorResources();
    Qvx::initPreviewEngineResources();
    Qvx::initResourcesViewResources();
    Qvx::initShelfResources();
    Qvx::initViewsResources();
    Qvx::registerGizmoResources();
    Qvx::registerViewportEditorResources();
    // Only what ships: a user's style folder must not stand in for a missing image.
    const QStringList saved = QDir::searchPaths(QStringLiteral("style"));
    QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });

    const QVector<StyleReference> references = styleReferences();
    EXPECT_GT(references.size(), 100) << "the sources were found";
    QStringList missing;
    for (const StyleReference& reference : references)
        if (!resolves(reference.name))
            missing << reference.where + QStringLiteral(": style:") + reference.name;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();

    // The walk sees a reference that does not resolve, and the forms it lets pass.
    EXPECT_FALSE(resolves(QStringLiteral("ImagesGUI/no_such_image.svg")));
    EXPECT_FALSE(resolves(QStringLiteral("views/icons/no_such_%1.svg")));
    EXPECT_FALSE(resolves(QStringLiteral("no_such_folder/")));
    EXPECT_TRUE(resolves(QStringLiteral("views/icons/effects_%1.svg")));
    EXPECT_TRUE(resolves(QStringLiteral("/previewengines/images/invalid_image.png")));
    QDir::setSearchPaths(QStringLiteral("style"), saved);
}

/*
 * Turns loose script arguments, texts and JavaScript values, into checked calls on the core
 * application. The free functions at the top decode URLs and the settings object; the settings
 * decoders answer with an error text, empty when all is well, which createProject passes on as its
 * own result. The core is held weakly, so methods that go through it test the pointer first.
 * Settings are put on the core before the load or creation they are meant for, and createProject
 * gathers them in a local copy so that a refused argument leaves the core's settings as they were.
 */
#include "k7script/src/CoreAppWrapper.h"

#include "archive/src/Hdf5Archive.h"
#include "datautils/src/DocumentPresenter.h"
#include "export/src/MeshExporter.h"
#include "export/src/PresetLookup.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "log/src/LogManager.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/importer/MeshFormats.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QUrl>
#include <QtAlgorithms>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("CoreAppWrapper");

// Looks the text up in the empty translation context, whereas tr() uses the class's own.
// Placeholders such as %1 survive the lookup, so arg() has to follow the translation, not precede
// it.
QString generalText(const char* text)
{
    return QCoreApplication::translate("", text);
}

// The local path of a file URL; empty for an empty text.
QString localPath(const QString& url)
{
    return QUrl(url).toLocalFile();
}

// A valid local-file URL naming an existing file.
bool isExistingLocalFile(const QString& text)
{
    const QUrl url(text);
    return url.isValid() && url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

// An empty text, or a file URL: a plain path would otherwise read as "in place".
bool isSaveUrl(const QString& url)
{
    return url.isEmpty() || QUrl(url).isLocalFile();
}

// For "/tmp/a/b/x.tlt" this makes "/tmp/a/b" with its missing ancestors; folders that exist are
// left alone. An empty path names no target, so no folder is made for it.
void makeParentFolder(const QString& path)
{
    if (!path.isEmpty())
        QDir().mkpath(QFileInfo(path).absolutePath());
}

// The value of `key` in `table`, "Invalid <key>: must be a string within ['a','b']" otherwise.
QString decodeEnumeration(const QJSValue& object, const QString& key, const QMap<QString, int>& table, int* out)
{
    // A missing key reads as undefined and fails the string test, so callers ask hasProperty first
    // when the key is optional. The table lookup is case-sensitive, and `out` is written only on a
    // match.
    const QJSValue value = object.property(key);
    if (value.isString() && table.contains(value.toString())) {
        *out = table.value(value.toString());
        return {};
    }
    // The separator closes one quote and opens the next, and QMap keeps its keys sorted: the
    // normal map table gives ['DirectX','OpenGL'].
    return generalText("Invalid %1: must be a string within ['%2']").arg(key, table.keys().join(QStringLiteral("','")));
}

// Accepts a number or a decimal text, in pixels, and stores its base-2 logarithm: both 2048 and
// "2048" give 11. `out` is written only when the size passes every test.
QString decodeResolution(const QJSValue& value, int* out)
{
    quint32 size = 0;
    if (value.isNumber()) {
        size = value.toUInt();
    } else if (value.isString()) {
        bool ok = false;
        size = value.toString().toUInt(&ok, 10);
        if (!ok)
            return generalText("Invalid resolution: must be a number");
    } else {
        return generalText("Invalid resolution: must be a number");
    }
    // A power of two has a single bit set, which subtracting one clears: 1024 & 1023 is 0, but
    // 1000 & 999 is 992 and is refused. Zero also passes here and is caught by the range test
    // below.
    if ((size & (size - 1)) != 0)
        return generalText("Invalid resolution: must be power of two");
    const PaintEngine::EngineConfiguration& configuration = PaintEngine::engineConfiguration();
    const int minimum = configuration.minSizeLog2;
    const int maximum = configuration.paintMaxSizeLog2;
    // For a power of two the count of trailing zero bits is the exponent, 10 for 1024. For zero it
    // is 32, the width of the type, and no real exponent, hence the separate test for a zero size.
    const int exponent = int(qCountTrailingZeroBits(size));
    if (size == 0 || exponent < minimum || exponent > maximum)
        return CoreAppWrapper::tr("Invalid resolution: must be a power of two between [%1,%2]")
            .arg(qlonglong(1) << minimum)
            .arg(qlonglong(1) << maximum);
    *out = exponent;
    return {};
}

// Applies the script's project settings over `settings`; the first problem's text, or empty.
QString applyProjectSettings(const QJSValue& object, ProjectSettings& settings)
{
    // No settings object is a valid choice: what `settings` already holds, such as a template's
    // values, stays.
    if (object.isUndefined() || object.isNull())
        return {};
    if (!object.isObject())
        return CoreAppWrapper::tr("The project settings must be an object");
    static const QMap<QString, int> normalMapFormats { { QStringLiteral("DirectX"), 1 },
        { QStringLiteral("OpenGL"), 0 } };
    static const QMap<QString, int> tangentSpaceModes { { QStringLiteral("perFragment"), 1 },
        { QStringLiteral("perVertex"), 0 } };
    // Scratch value for the decoders, copied into `settings` only after success. Fields are stored
    // one by one, so after an error those checked earlier have already changed, and the caller has
    // to discard `settings`.
    int number = 0;
    if (object.hasProperty(QStringLiteral("normalMapFormat"))) {
        const QString error = decodeEnumeration(object, QStringLiteral("normalMapFormat"), normalMapFormats, &number);
        if (!error.isEmpty())
            return error;
        settings.normalMapFormat = number;
    }
    if (object.hasProperty(QStringLiteral("tangentSpaceMode"))) {
        const QString error = decodeEnumeration(object, QStringLiteral("tangentSpaceMode"), tangentSpaceModes, &number);
        if (!error.isEmpty())
            return error;
        settings.tangentSpaceMode = number;
    }
    if (object.hasProperty(QStringLiteral("resolution"))) {
        const QString error = decodeResolution(object.property(QStringLiteral("resolution")), &number);
        if (!error.isEmpty())
            return error;
        settings.defaultTextureResolution = number;
    }
    if (object.hasProperty(QStringLiteral("splitMaterialsByUDIM"))) {
        const QJSValue value = object.property(QStringLiteral("splitMaterialsByUDIM"));
        if (!value.isBool())
            return CoreAppWrapper::tr("Invalid splitMaterialsByUDIM: must be a boolean");
        settings.splitMaterialsPerUDIM = value.toBool();
    }
    if (object.hasProperty(QStringLiteral("exportUrl"))) {
        const QJSValue value = object.property(QStringLiteral("exportUrl"));
        // A value that is not a string is converted to text here as well; the isString test below
        // is what refuses it.
        const QUrl url(value.toString());
        if (!value.isString() || !url.isValid() || !url.isLocalFile())
            return CoreAppWrapper::tr("Invalid exportUrl: must be an url");
        settings.exportUrl = url;
    }
    return {};
}

// Optional fields that are not set leave no line, which tells an unset value from one that is 0 or
// false. The heading for the mesh maps is written even when there are none.
void logProjectSettings(const ProjectSettings& settings)
{
    const auto line = [](const QString& text) { logDebugInfo(kChannel).noquote() << text; };
    if (settings.meshUrl)
        line(QStringLiteral("Mesh file to use: %1").arg(settings.meshUrl->toString()));
    line(QStringLiteral("Mesh maps: "));
    for (const QUrl& map : settings.meshMaps.value_or(QList<QUrl>()))
        line(QStringLiteral("- %1").arg(map.toString()));
    if (settings.normalMapFormat)
        line(QStringLiteral("normalMapFormat: %1").arg(*settings.normalMapFormat));
    if (settings.tangentSpaceMode)
        line(QStringLiteral("tangentSpaceMode: %1").arg(*settings.tangentSpaceMode));
    if (settings.exportUrl)
        line(QStringLiteral("exportUrl: %1").arg(settings.exportUrl->toString()));
    if (settings.defaultTextureResolution)
        line(QStringLiteral("defaultTextureResolution: %1").arg(*settings.defaultTextureResolution));
    if (settings.autoUpdate)
        line(QStringLiteral("autoUpdate: %1").arg(*settings.autoUpdate ? "true" : "false"));
    if (settings.splitMaterialsPerUDIM)
        line(QStringLiteral("splitMaterialsPerUDIM: %1").arg(*settings.splitMaterialsPerUDIM ? "true" : "false"));
}

} // namespace

// `core_` is a QPointer: it turns null when the core application is destroyed and does not keep it
// alive, so this wrapper may outlast the core.
CoreAppWrapper::CoreAppWrapper(K7CoreApplication_* core, QObject* parent)
    : QObject(parent)
    , core_(core)
{
}

CoreAppWrapper::~CoreAppWrapper() = default;

// Undefined stands both for no open project and for a project that has no archive URL yet.
QJSValue CoreAppWrapper::projectArchiveUrl() const
{
    if (!core_ || !core_->project())
        return QJSValue();
    const QUrl url = core_->projectArchiveUrl();
    if (url.isEmpty())
        return QJSValue();
    return QJSValue(url.toString());
}

QJSValue CoreAppWrapper::projectArchiveName() const
{
    // The name counts only once the project has an archive; before that scripts get undefined,
    // even though a project is open.
    if (!core_ || !core_->project() || !core_->project()->archive())
        return QJSValue();
    return QJSValue(core_->project()->name());
}

QJSValue CoreAppWrapper::needSaving() const
{
    // Undefined keeps "no project" apart from false, which means a project without unsaved
    // changes.
    if (!core_ || !core_->project())
        return QJSValue();
    return QJSValue(core_->isProjectModified(nullptr));
}

bool CoreAppWrapper::loadProject(const QString& projectUrl)
{
    // Opening over an open project would drop it without asking.
    if (!core_ || core_->state() != K7CoreApplication_::PROJECT_CLOSED)
        return false;
    // Works on a copy of the core's current settings, so everything but autoUpdate carries over.
    // The copy has to be set before the load starts, and it stays set when the load fails.
    ProjectSettings settings = *core_->projectSettings();
    // A project of an older version is brought up to date without the modal warning a script cannot answer.
    settings.autoUpdate = true;
    core_->setProjectSettings(settings);
    // Both conditions count: the call must report success and the state must have reached
    // PROJECT_LOADED by the time it returns.
    return core_->loadProject(localPath(projectUrl)) && core_->state() == K7CoreApplication_::PROJECT_LOADED;
}

// The empty path asks the core to save in place. The overload below reaches the same call when its
// URL is empty.
bool CoreAppWrapper::save(int mode)
{
    return core_ && core_->saveProject(QString(), mode);
}

bool CoreAppWrapper::save(const QString& projectUrl, int mode)
{
    if (!core_ || !isSaveUrl(projectUrl))
        return false;
    const QString path = localPath(projectUrl);
    makeParentFolder(path);
    return core_->saveProject(path, mode);
}

bool CoreAppWrapper::saveCopy(const QString& projectUrl, int mode)
{
    if (!core_ || !isSaveUrl(projectUrl))
        return false;
    const QString path = localPath(projectUrl);
    makeParentFolder(path);
    return core_->saveProjectCopy(path, mode);
}

// The result has two kinds: a text describing a bad argument, or a boolean with the outcome of the
// save. Scripts must test the type, since an error text is truthy in JavaScript.
QVariant CoreAppWrapper::saveTemplate(const QString& templateUrl, const QString& textureset)
{
    const QString path = localPath(templateUrl);
    // The comparison is case-sensitive, so "a.TLT" is refused. A template URL that is not a file
    // URL has an empty path, hence no suffix, and ends here too.
    if (QFileInfo(path).suffix() != QLatin1String("tlt"))
        return generalText("Invalid file extension, the template url '%1' must have 'tlt' as extension")
            .arg(templateUrl);
    K7AppState* state = K7AppState::instance();
    const Object document = state->document();
    // Stays invalid when no texture set is being edited, or when one is named but no document is
    // open or none matches; the single test below covers these cases.
    Object material;
    if (textureset.isEmpty())
        material = state->editedMaterial();
    else if (document.isValid())
        material = DocumentPresenter(document).materialByName(textureset);
    // Without an edited texture set the core would get a null one.
    if (!material.isValid())
        return generalText("Invalid data path, the texture set '%1' can't be found in the document").arg(textureset);
    makeParentFolder(path);
    return core_ && core_->saveTemplate(path, material);
}

// An invalid QVariant, undefined to scripts, means success; otherwise the result is the error
// text. Values are layered in order: the template's settings, then mesh, maps and autoUpdate, then
// the script's settings, which win over the template's for the keys they contain.
QVariant CoreAppWrapper::createProject(
    const QString& meshFile, const QStringList& meshMaps, const QString& templateFile, const QJSValue& projectSettings)
{
    if (!core_)
        return tr("Failed to create the project.");
    // The core would replace an open project without closing it.
    if (core_->state() != K7CoreApplication_::PROJECT_CLOSED)
        return tr("Can't create a new project because one is already opened");

    ProjectSettings settings;
    if (!templateFile.isEmpty()) {
        const QString invalidTemplate = tr("the file %1 isn't a valid template").arg(templateFile);
        if (!QFileInfo::exists(localPath(templateFile)))
            return invalidTemplate;
        // Read-only: reading the settings must not touch the user's template file.
        Hdf5Archive archive(QUrl(templateFile), AbstractArchive::ReadOnly);
        if (!archive.mount())
            return invalidTemplate;
        // The archive is a local of this block, so it is destroyed before the core is given the
        // same template path further down.
        settings = core_->readProjectSettings(archive);
    }
    if (!isExistingLocalFile(meshFile))
        return tr("meshFile %1 isn't a valid url on an existing file").arg(meshFile);
    // The suffix is taken from the URL text itself, after its last dot, and compared without
    // regard to case.
    if (!supportedMeshSuffixes().contains(QFileInfo(meshFile).suffix(), Qt::CaseInsensitive))
        return tr("meshFile %1 use an unsupported file format. Supported formats are %2.")
            .arg(meshFile, meshFileFilter());
    settings.meshUrl = QUrl(meshFile);
    // Starts from an empty list rather than appending, so mesh maps read from the template do not
    // mix with the script's.
    settings.meshMaps = QList<QUrl>();
    for (const QString& map : meshMaps) {
        if (!isExistingLocalFile(map))
            return tr("mesh map %1 isn't a valid url on an existing file").arg(map);
        settings.meshMaps->append(QUrl(map));
    }
    settings.autoUpdate = true;
    const QString error = applyProjectSettings(projectSettings, settings);
    if (!error.isEmpty())
        return error;
    logProjectSettings(settings);
    core_->setProjectSettings(settings);
    if (!core_->createProject(localPath(templateFile)))
        return tr("Failed to create the project.");
    return QVariant();
}

QString CoreAppWrapper::originalMeshUrl() const
{
    // Looks up the resource of the current scene URL. An empty text covers both no such scene and
    // an origin that cannot be read as text.
    ResourceScene* scene
        = findSceneResourceByUrl(ResourceUrl::fromString(K7AppState::instance()->sceneUrl(), nullptr), 0);
    if (!scene)
        return {};
    // The read lock must be held while the metadata is read; the value is copied out before the
    // guard releases it.
    ResourceLockGuard guard(ResourceLockGuard::Read, scene);
    const QVariant origin = scene->metaData(MetaDataKeys::originUrl());
    return origin.canConvert<QString>() ? origin.toString() : QString();
}

// Both the refusal and the exporter's answer come back as text, so the exporter's result is passed
// on unchanged.
QString CoreAppWrapper::exportMesh(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isLocalFile())
        return tr("Invalid URL parameter: it must be a local file URL.\n%1").arg(url);
    return MeshExporter().exportToFile(parsed.toLocalFile());
}

} // namespace Qvx

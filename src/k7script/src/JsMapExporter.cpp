/*
 * Lets scripts export maps and read or change the project's export settings, by turning script
 * values into the objects and options that the shared MapExporter takes. The methods that work on
 * a project first check that one is loaded, then decode their arguments, and call the exporter
 * only when all of that has succeeded. A failed check is not thrown: its message is returned in
 * place of the result. The class keeps no state of its own between calls; settings live in the
 * exporter.
 */
#include "k7script/src/JsMapExporter.h"

#include "data/src/DataException.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/MapExporter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7script/src/ApplicationService.h"
#include "k7script/src/DocumentTrees.h"
#include "k7script/src/MapExportDecoding.h"
#include "k7script/src/ScriptServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJSValueIterator>
#include <QWidget>

namespace Qvx {

using namespace MapExportDecoding;

namespace {

// The helpers below are free functions without a tr of their own. The fixed context makes their
// texts look up under the same name as those of the class.
QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::JsMapExporter", text);
}

bool checkProjectLoaded(QString& error)
{
    // Uses the registered service when there is one; otherwise a temporary one does the same
    // check.
    if (const ApplicationService* service = ScriptServices::service<ApplicationService>())
        return service->checkProjectLoaded(error);
    return ApplicationService().checkProjectLoaded(error);
}

// The image format of a file path: the text after the file name's last ".".
QString suffixOf(const QString& filePath)
{
    return QFileInfo(filePath).suffix();
}

// Scripts get undefined for a written file and the error text for a failed one.
QJSValue saveResult(bool written, const QString& filePath)
{
    if (!written)
        return QJSValue(tr("An error occurred while exporting map to '%1'").arg(filePath));
    return QJSValue();
}

MapExporter& exporter()
{
    return *MapExporter::instance();
}

QWidget* mainWindow()
{
    // The window is found by its class name, which spares this code a dependency on the window's
    // header. The result is null when no top-level widget inherits that class.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("Qvx::K7MainWindow"))
            return widget;
    return nullptr;
}

} // namespace

JsMapExporter::JsMapExporter(QObject* parent)
    : QObject(parent)
{
}

JsMapExporter::~JsMapExporter() = default;

QJSValue JsMapExporter::showExportDialog(const QString& path, const QString& format, const QString& presetName)
{
    QString error;
    if (!checkProjectLoaded(error) || !checkImageFormat(format, error))
        return QJSValue(error);
    MapExporter::ExportOptions options;
    if (!decodeExportOptions(path, presetName, options, error))
        return QJSValue(error);
    return QJSValue(exporter().showExportDialog(mainWindow(), options, format));
}

QVariant JsMapExporter::textureSetResolution(const QString& materialName)
{
    QString error;
    Object material;
    if (!checkProjectLoaded(error) || !resolveTextureSet(materialName, material, error))
        return error;
    // Sizes come as powers of two: 11 and 10 give [2048, 1024]. The mask keeps the shift count
    // within 0 to 31, and shifting a 64-bit one keeps even bit 31 positive.
    const auto [width, height] = MaterialPresenter(material).resolutionLog2();
    return QVariantList { qlonglong(1) << (width & 31), qlonglong(1) << (height & 31) };
}

QJSValue JsMapExporter::saveSync(const QJSValue& dataPathValue, const QString& filePath, const QJSValue& mapInfo)
{
    QString error;
    Object object;
    int channelType = 0;
    ExportConfig config;
    // The chain stops at the first step that fails, so error holds that step's message and nothing
    // is exported. The image format is taken from the suffix of the target file.
    if (!checkProjectLoaded(error) || !decodeDataPath(dataPathValue, object, channelType, error)
        || !decodeExportConfig(mapInfo, suffixOf(filePath), config, error))
        return QJSValue(error);
    return saveResult(exporter().exportObjectChannel(channelType, object, filePath, config), filePath);
}

QJSValue JsMapExporter::saveSyncChannelMap(
    const QStringList& stackPath, const QString& channelId, const QString& filePath, const QJSValue& mapInfo)
{
    QString error;
    Object stack;
    int channelType = 0;
    ExportConfig config;
    // The stack has to be resolved before the channel, because the channel id is decoded against
    // that stack.
    if (!checkProjectLoaded(error) || !resolveStack(stackPath, stack, error)
        || !decodeChannelType(channelId, channelType, error, stack)
        || !decodeExportConfig(mapInfo, suffixOf(filePath), config, error))
        return QJSValue(error);
    return saveResult(exporter().exportChannelMap(channelType, filePath, stack, config), filePath);
}

QJSValue JsMapExporter::saveSyncVirtualMap(
    const QStringList& stackPath, const QString& virtualMapId, const QString& filePath, const QJSValue& mapInfo)
{
    QString error;
    if (!checkProjectLoaded(error))
        return QJSValue(error);
    // Checked before the stack path is decoded, so an unknown id is reported even when the path is
    // wrong too. Case counts here, unlike for mesh map ids in saveSyncMeshMap.
    if (!exporter().virtualMapIdentifiers().contains(virtualMapId, Qt::CaseSensitive))
        return QJSValue(tr("Unknown '%1' converted map").arg(virtualMapId));
    Object stack;
    ExportConfig config;
    if (!resolveStack(stackPath, stack, error) || !decodeExportConfig(mapInfo, suffixOf(filePath), config, error))
        return QJSValue(error);
    return saveResult(exporter().exportVirtualMap(virtualMapId, filePath, stack, config), filePath);
}

QJSValue JsMapExporter::saveSyncMeshMap(
    const QString& materialName, const QString& meshMapId, const QString& filePath, const QJSValue& mapInfo)
{
    QString error;
    if (!checkProjectLoaded(error))
        return QJSValue(error);
    // -1 stands for "no match", which leaves 0 free as a valid usage.
    int usage = -1;
    for (const auto& [identifier, value] : MapExportDecoding::meshMapIdentifiers())
        if (identifier.compare(meshMapId, Qt::CaseInsensitive) == 0)
            usage = value;
    if (usage < 0)
        return QJSValue(tr("Unknown '%1' mesh map usage").arg(meshMapId));
    Object material;
    if (!resolveTextureSet(materialName, material, error))
        return QJSValue(error);
    // Knowing the usage is not enough: the texture set itself must have that mesh map. This is
    // settled before the export configuration is decoded.
    if (!MaterialPresenter(material).hasMeshMap(MeshMapUsage(usage)))
        return QJSValue(tr("The '%1' mesh map in not available in the texture set '%2'").arg(meshMapId, materialName));
    ExportConfig config;
    if (!decodeExportConfig(mapInfo, suffixOf(filePath), config, error))
        return QJSValue(error);
    return saveResult(exporter().exportMeshMap(usage, filePath, material, config), filePath);
}

QVariant JsMapExporter::dryRunExportDocumentMaps(
    const QString& preset, const QString& path, const QString& format, const QVariantList& stackPaths)
{
    // A dry run takes no map settings, so the configuration is decoded from the format and an
    // undefined value, and shader parameters are off.
    return runDocumentExport(true, preset, path, format, QJSValue(), stackPaths, false);
}

QVariant JsMapExporter::exportDocumentMaps(const QString& preset, const QString& path, const QString& format,
    const QJSValue& mapInfo, const QVariantList& stackPaths, bool exportShaderParams)
{
    return runDocumentExport(false, preset, path, format, mapInfo, stackPaths, exportShaderParams);
}

// Shared by the dry run and the real export, so both check their arguments alike and return the
// same shape of result. The empty-argument tests come first and are reported even when no project
// is loaded.
QVariant JsMapExporter::runDocumentExport(bool dryRun, const QString& preset, const QString& path,
    const QString& format, const QJSValue& mapInfo, const QVariantList& stackPaths, bool exportShaderParams)
{
    if (preset.isEmpty())
        return tr("Empty preset");
    if (path.isEmpty())
        return tr("Empty path");
    if (format.isEmpty())
        return tr("Empty format");
    QString error;
    ExportConfig config;
    MapExporter::ExportOptions options;
    if (!checkProjectLoaded(error) || !decodeExportConfig(mapInfo, format, config, error)
        || !decodeExportOptions(path, preset, options, error))
        return error;
    // Set after decoding, so the caller's argument replaces whatever the decoded options held.
    options.exportShaderParams = exportShaderParams;
    QList<Object> stacks;
    // The whole list is resolved before the exporter is called, so one bad path at its end means
    // that nothing is exported. An empty list is passed on as an empty list of stacks.
    for (const QVariant& element : stackPaths) {
        // A plain string converts to a list of one, so "Wood" is taken like ["Wood"].
        const QStringList stackPath = element.toStringList();
        if (stackPath.isEmpty())
            return tr("Invalid data path, should be a string array");
        Object stack;
        if (!resolveStack(stackPath, stack, error))
            return error;
        stacks << stack;
    }
    const QMap<Object, ExportedMaps> exported = dryRun ? exporter().dryRunExportDocumentMaps(options, config, stacks)
                                                       : exporter().exportDocumentMaps(options, config, stacks);
    // The result maps a stack's display name to an inner map from map name to file path. Names are
    // keys, so of two equal ones the later entry stays.
    QVariantMap result;
    for (auto it = exported.cbegin(); it != exported.cend(); ++it) {
        QVariantMap files;
        for (const ExportedMap& map : it.value())
            files.insert(map.mapName, map.filePath);
        result.insert(MaterialStackPresenter(it.key()).displayName(QStringLiteral("/")), files);
    }
    return result;
}

QVariant JsMapExporter::documentStructure()
{
    QString error;
    if (!checkProjectLoaded(error))
        return error;
    return documentStructureTree(K7AppState::instance()->document());
}

QVariant JsMapExporter::layerBlendingModes(const QJSValue& dataPathValue)
{
    QString error;
    if (!checkProjectLoaded(error))
        return error;
    Object object;
    // Resolving the path and building the tree both happen inside the try, so a DataException from
    // either becomes an error text instead of leaving this method.
    try {
        // The type of the value picks the lookup: a string or an array is a path of names, a
        // number is a layer uid, and anything else is refused.
        if (dataPathValue.isArray() || dataPathValue.isString()) {
            QStringList names;
            if (!decodeStringList(dataPathValue, names))
                return tr("Invalid data path, can't decode array of strings");
            if (!resolveObjectPath(names, object, error))
                return error;
        } else if (dataPathValue.isNumber()) {
            if (!resolveLayerUid(dataPathValue, object, error))
                return error;
        } else {
            return tr("Invalid data path");
        }
        return blendingModeTree(object);
    } catch (const DataException&) {
        return tr("Unknown error while decoding data path");
    }
}

QVariant JsMapExporter::channelFormat(const QStringList& stackPath, const QString& channelId)
{
    QString error;
    Object stack;
    int channelType = 0;
    if (!checkProjectLoaded(error) || !resolveStack(stackPath, stack, error)
        || !decodeChannelType(channelId, channelType, error, stack))
        return error;
    const MaterialStackPresenter presenter(stack);
    // channelTypes() is a bit mask and channelType one of its bits. With a mask of 5 (binary 101),
    // type 4 is present, while type 2 gives 5 & 2 = 0 and the error.
    if (channelType == 0 || !(presenter.channelTypes() & channelType))
        return tr("The channel %1 is not available in the %2 stack.")
            .arg(channelId, presenter.displayName(QStringLiteral("_")));
    return channelFormatDescription(presenter.channelFormat(channelType));
}

QJSValue JsMapExporter::exportPath()
{
    return QJSValue(exporter().exportPath());
}

QVariant JsMapExporter::channelIdentifiers(const QStringList& stackPath)
{
    QString error;
    if (!checkProjectLoaded(error))
        return error;
    const QStringList all = MapExportDecoding::channelIdentifiers();
    // Without a stack path the answer is the full list of known identifiers, not those of a
    // particular stack.
    if (stackPath.isEmpty())
        return all;
    Object stack;
    if (!resolveStack(stackPath, stack, error))
        return error;
    const MaterialStackPresenter presenter(stack);
    const int present = presenter.channelTypes();
    QStringList identifiers;
    // The position in the full list is also the channel's bit number, so the list's order must
    // match the mask. A mask of 5 picks entries 0 and 2.
    for (int bit = 0; bit < all.size(); ++bit) {
        if (!(present & (1 << bit)))
            continue;
        const Object channel = presenter.channel(1 << bit);
        // The member is looked up before it is read, since a channel may lack it. A non-empty
        // label replaces the standard identifier in the answer.
        const QString label = channel.isValid() && channel.findMember("userName")
            ? QString::fromStdString(channel.getByteArray("userName"))
            : QString();
        identifiers << (label.isEmpty() ? all.at(bit) : label);
    }
    return identifiers;
}

// Needs no loaded project. The strings are copied one by one into a list of variants, the type
// this method returns.
QVariantList JsMapExporter::virtualMapIdentifiers()
{
    QVariantList identifiers;
    for (const QString& identifier : exporter().virtualMapIdentifiers())
        identifiers << identifier;
    return identifiers;
}

QVariant JsMapExporter::meshMapIdentifiers(const QString& materialName)
{
    QString error;
    if (!checkProjectLoaded(error))
        return error;
    Object material;
    if (!materialName.isEmpty() && !resolveTextureSet(materialName, material, error))
        return error;
    // With an empty name the material stays a default Object. The presenter is then built but not
    // asked, because the test in the loop is already true by its first half.
    const MaterialPresenter presenter(material);
    QStringList identifiers;
    for (const auto& [identifier, usage] : MapExportDecoding::meshMapIdentifiers())
        if (materialName.isEmpty() || presenter.hasMeshMap(MeshMapUsage(usage)))
            identifiers << identifier;
    return identifiers;
}

QVariant JsMapExporter::setProjectExportPreset(const QString& presetName)
{
    QString error;
    if (!checkProjectLoaded(error))
        return error;
    // The exporter stores the resolved address, not the name. An empty result means the name is
    // unknown, and the current preset stays.
    const QString url = resolveExportPreset(presetName);
    if (url.isEmpty())
        return tr("Preset '%1' not found").arg(presetName);
    exporter().setProjectExportPreset(url);
    return true;
}

QVariant JsMapExporter::getProjectExportPreset()
{
    QString error;
    if (!checkProjectLoaded(error))
        return error;
    return exporter().projectExportPreset();
}

QVariant JsMapExporter::setProjectExportOptions(const QJSValue& options)
{
    QString error;
    if (!checkProjectLoaded(error))
        return error;
    if (!options.isObject())
        return tr("The argument #1 'options' must be an object. See the documentation to find out what attributes "
                  "are used");
    // All attributes are validated before the first one is applied, so an object with one bad
    // attribute changes nothing.
    const QString problems = validateProjectOptions(options);
    if (!problems.isEmpty())
        return tr("Settings are left unchanged. The object contains invalid attributes. ") + problems;
    MapExporter& target = exporter();
    QJSValueIterator it(options);
    // Only attributes present in the object are visited; settings it leaves out keep their values.
    while (it.hasNext()) {
        it.next();
        const QJSValue value = it.value();
        QString ignored;
        // The case numbers are the indexes that exportOptionIndex returns, so the two must change
        // together. An index without a case is skipped.
        switch (exportOptionIndex(it.name())) {
        case 0:
            target.setFileFormat(value.toString());
            break;
        case 1:
            // Problems were reported before the loop, so the decoder's message is dropped and just
            // the second half of its result, the value, is used.
            target.setBitDepth(uint32_t(decodeBitDepth(value.toString(), ignored).second));
            break;
        case 2:
            // The value is turned into text and wrapped again, so decodePadding is given a string
            // whatever type the script passed.
            target.setPadding(uint32_t(decodePadding(QJSValue(value.toString()), ignored).second));
            break;
        case 3:
            target.setDilation(uint32_t(value.toInt()));
            break;
        case 4:
            target.setExportShaderParams(value.toBool());
            break;
        default:
            break;
        }
    }
    return true;
}

QVariant JsMapExporter::getProjectExportOptions()
{
    QString error;
    if (!checkProjectLoaded(error))
        return error;
    const MapExporter& source = exporter();
    // Padding and bit depth are converted from the exporter's stored values to the forms meant for
    // scripts, and the dilation becomes a plain int.
    return QVariantMap { { QStringLiteral("fileFormat"), source.fileFormat() },
        { QStringLiteral("padding"), paddingName(source.padding()) },
        { QStringLiteral("dilation"), int(source.dilation()) },
        { QStringLiteral("bitDepth"), bitDepthBits(source.bitDepth()) },
        { QStringLiteral("exportShaderParams"), source.exportShaderParams() } };
}

} // namespace Qvx

/*
 * Turns the loosely typed arguments of export scripts into values for the exporter and the
 * document model, and turns some export codes back into names. Decoders report failure through
 * their result and put translated text in `error`; the outer ones prefix it with the stage that
 * failed. A data path runs from decodeDataPath() through findRenderable(), which resolves names or
 * a uid to an object and picks its renderable part, to decodeChannelType(), which reads the map
 * name against the stack of that object. The numeric codes in the word tables are shared with the
 * defaults, paddingName() and bitDepthBits(), so they have to change together.
 */
#include "k7script/src/MapExportDecoding.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/VirtualExportPreset.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/LockedRef.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/SurfaceExporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJSValueIterator>
#include <QMap>
#include <QtAlgorithms>
#include <cmath>

namespace Qvx::MapExportDecoding {

namespace {

QString tr(const char* text)
{
    // The context is the name of the script-facing class, not of this namespace. Translations are
    // looked up under that string, so changing it loses them.
    return QCoreApplication::translate("Qvx::JsMapExporter", text);
}

// Returns false so that a decoder can set its text and leave in one statement.
bool fail(QString& error, const QString& text)
{
    error = text;
    return false;
}

QString configError(const QString& text)
{
    return tr("Error while decoding export configuration: %1").arg(text);
}

QString optionsError(const QString& text)
{
    return tr("Error while decoding export options: %1").arg(text);
}

QString searchError(const QString& text)
{
    return tr("Error while searching object: %1").arg(text);
}

// "32" and "32f" share code 3. bitDepthBits() maps these codes back to bits.
const QMap<QString, int>& bitDepthWords()
{
    static const QMap<QString, int> words { { QStringLiteral("8"), 1 }, { QStringLiteral("16"), 2 },
        { QStringLiteral("32"), 3 }, { QStringLiteral("32f"), 3 } };
    return words;
}

const QMap<QString, int>& paddingWords()
{
    static const QMap<QString, int> words { { QStringLiteral("passthrough"), 0 }, { QStringLiteral("color"), 1 },
        { QStringLiteral("transparent"), 2 }, { QStringLiteral("diffusion"), 3 }, { QStringLiteral("infinite"), 4 } };
    return words;
}

const QMap<QString, int>& ditheringWords()
{
    // The spelling scripts have always used.
    static const QMap<QString, int> words { { QStringLiteral("disbaled"), 0 }, { QStringLiteral("enabled"), 1 } };
    return words;
}

// The word of `text` in `words`, lower-cased first; `message` ("... '%1' ... [%2]") when it is not there.
Lookup lookUp(const QMap<QString, int>& words, const QString& text, const char* message, QString& error)
{
    // The tables hold lower-case keys, so lowering the text alone makes the match ignore case.
    const auto found = words.constFind(text.toLower());
    if (found != words.constEnd())
        return { true, found.value() };
    // Both texts go into one arg() call, so a "%2" inside the script's text is not taken for a
    // placeholder. QMap keeps its keys sorted as text, which lists the bit depths as 16,32,32f,8.
    error = tr(message).arg(text, words.keys().join(QLatin1Char(',')));
    return { false, 0 };
}

// Takes the sides in pixels and gives their base-2 exponents: [2048, 1024] becomes QSize(11, 10).
// `out` is written only when both sides pass.
bool decodeResolution(const QJSValue& value, QSize& out, QString& error)
{
    if (!value.isArray() || value.property(QStringLiteral("length")).toInt() != 2)
        return fail(error, tr("Invalid resolution: must be an array [width, height]"));
    const PaintEngine::EngineConfiguration& configuration = PaintEngine::engineConfiguration();
    int exponents[2] = { 0, 0 };
    for (quint32 i = 0; i < 2; ++i) {
        quint32 size = 0;
        if (!decodeUnsigned(value.property(i), size))
            return fail(error, tr("Invalid resolution: must be an array of number"));
        // Clearing the lowest set bit leaves zero for a power of two: 1024 & 1023 is 0, but 1536 &
        // 1535 is 1024. Zero passes this test as well, so the next step gives it the exponent -1
        // and leaves it to the range check.
        if ((size & (size - 1)) != 0)
            return fail(error, tr("Invalid resolution: must be power of two"));
        const int exponent = size == 0 ? -1 : int(qCountTrailingZeroBits(size));
        if (exponent < configuration.minSizeLog2 || exponent > configuration.exportMaxSizeLog2)
            return fail(error,
                tr("Invalid resolution: must be a power of two between [%1,%2]")
                    .arg(configuration.minSizeLog2)
                    .arg(configuration.exportMaxSizeLog2));
        exponents[i] = exponent;
    }
    out = QSize(exponents[0], exponents[1]);
    return true;
}

// Overwrites only the properties present in `config`, so the caller has to fill `out` with
// defaults first. Names not listed here are ignored. Properties read before a failing one stay
// written, so `out` is not to be used after false.
bool decodeConfigProperties(const QJSValue& config, ExportConfig& out, QString& error)
{
    const auto has = [&](const char* name) { return config.hasProperty(QLatin1String(name)); };
    const auto get = [&](const char* name) { return config.property(QLatin1String(name)); };
    if (has("bitDepth")) {
        const Lookup found = decodeBitDepth(get("bitDepth").toString(), error);
        if (!found.first)
            return false;
        out.bitDepth = uint32_t(found.second);
    }
    if (has("padding")) {
        error.clear();
        const Lookup found = decodePadding(get("padding"), error);
        if (!found.first)
            return false;
        out.padding = uint32_t(found.second);
    }
    if (has("dilation")) {
        quint32 dilation = 0;
        if (!decodeUnsigned(get("dilation"), dilation))
            return fail(error, tr("Invalid dilation: must be an unsigned int"));
        out.dilation = dilation;
    }
    if (has("dithering")) {
        error.clear();
        const Lookup found = decodeDithering(get("dithering"), error);
        if (!found.first)
            return false;
        out.dithering = uint32_t(found.second);
    }
    if (has("resolution") && !decodeResolution(get("resolution"), out.resolutionLog2, error))
        return false;
    if (has("keepAlpha")) {
        // Unlike padding and dithering, this takes no text, and a number such as 1 is refused too.
        const QJSValue keepAlpha = get("keepAlpha");
        if (!keepAlpha.isBool())
            return fail(error, tr("Invalid keepAlpha value: must be a boolean value"));
        out.keepAlpha = keepAlpha.toBool();
    }
    return true;
}

// Callers test isValid() on the result before they use it.
Object openDocument()
{
    return K7AppState::instance()->document();
}

// An object whose layer type is Unknown does not count as a layer, even when the presenter accepts
// it.
bool isLayer(const Object& object)
{
    const LayerPresenter layer(object);
    return layer.isValid() && layer.layerType() != LayerPresenter::Unknown;
}

bool isLayerList(const Object& object)
{
    return object.isValid() && object.typeName() == "DataStackLayers";
}

// The first item of the layer list `position` labelled `name`; `position` itself when none is.
Object itemLabelled(const Object& position, const QString& name)
{
    for (auto [it, end] = position.objects("items"); it != end; ++it)
        if (LayerPresenter(*it).label() == name)
            return *it;
    return position;
}

// Splits off the last name as the map and resolves the rest as an object: "Mat/Main/Leaf/mask"
// looks for the object Mat, Main, Leaf and sets mapName to "mask".
bool decodeNamedPath(const QJSValue& value, Object& out, QString& mapName, QString& error)
{
    QStringList names;
    if (!decodeStringList(value, names))
        return fail(error, tr("Invalid data path, can't decode array of strings"));
    if (names.size() < 2)
        return fail(error, tr("Invalid data path, should at least contains a texture set name and a map name"));
    mapName = names.takeLast();
    if (!resolveObjectPath(names, out, error))
        return false;
    // A mask belongs to a layer, not to a list of layers. The test has to come before
    // findRenderable() swaps a layer for its content, because a folder's content is reached
    // through "subStack" and no longer shows that a layer was named.
    if (isLayerList(out) && mapName == QLatin1String("mask"))
        return fail(error, tr("Invalid data path, no mask on stacks"));
    return true;
}

// Steps before the channel type, whose errors are all wrapped by the caller.
bool findRenderable(const QJSValue& value, Object& out, QString& mapName, QString& error)
{
    // Two forms are accepted: names, as a "/"-separated string or an array that starts with a
    // string, and exactly [uid, map name], such as [42, "mask"].
    const bool named = value.isString() || (value.isArray() && value.property(0).isString());
    const bool byUid = !named && value.isArray() && value.property(QStringLiteral("length")).toInt() == 2
        && value.property(0).isNumber() && value.property(1).isString();
    if (named) {
        if (!decodeNamedPath(value, out, mapName, error))
            return false;
    } else if (byUid) {
        mapName = value.property(1).toString();
        if (!resolveLayerUid(value.property(0), out, error))
            return false;
    } else {
        return fail(error, tr("Invalid data path"));
    }
    // A layer is replaced by its content or its mask. Anything else, such as the layer list of a
    // whole stack, goes on as it is.
    if (isLayer(out))
        out = renderableObject(out, mapName);
    if (!out.isValid())
        return fail(error, tr("Invalid data path, there is no renderable element at this path"));
    return true;
}

} // namespace

// Fills `out` completely before the script's properties are laid over it, so an absent config
// still gives a usable one. An empty format is accepted and stays empty in fileFormat.
bool decodeExportConfig(const QJSValue& config, const QString& format, ExportConfig& out, QString& error)
{
    QString formatError;
    if (!checkImageFormat(format, formatError))
        return fail(error, configError(formatError));
    out = ExportConfig();
    out.fileFormat = format;
    // Codes from the word tables: 1 is 8 bits, padding 4 is "infinite" and dithering 1 is
    // "enabled".
    out.bitDepth = 1;
    out.padding = 4;
    out.dilation = 16;
    out.dithering = 1;
    // Stays at (-1, -1) when the script gives no resolution; these are exponents, not pixels.
    out.resolutionLog2 = QSize(-1, -1);
    out.keepAlpha = false;
    if (config.isUndefined() || config.isNull())
        return true;
    if (!config.isObject())
        return fail(error, configError(tr("The export config must be an object")));
    // Collected apart from `error` so that the configuration prefix is added just once.
    QString propertyError;
    if (!decodeConfigProperties(config, out, propertyError))
        return fail(error, configError(propertyError));
    return true;
}

// An empty preset name or path leaves the matching field of `out` as the caller set it. The preset
// is resolved first, so an unknown one fails before a directory is created on disk.
bool decodeExportOptions(
    const QString& path, const QString& presetName, MapExporter::ExportOptions& out, QString& error)
{
    if (!presetName.isEmpty()) {
        const QString url = resolveExportPreset(presetName);
        if (url.isEmpty())
            return fail(error, optionsError(tr("Export preset '%1' not found").arg(presetName)));
        out.presetUrl = url;
    }
    if (!path.isEmpty()) {
        if (!QDir::isAbsolutePath(path))
            return fail(
                error, optionsError(tr("Export path must be a valid absolute local directory path (%1)").arg(path)));
        // mkpath() creates missing parents too and succeeds when the directory is already there.
        if (!QDir().mkpath(path))
            return fail(error, optionsError(tr("Can't create '%1' export directory").arg(path)));
        out.exportPath = path;
    }
    return true;
}

// An empty format passes, meaning that none was chosen. The comparison is case-sensitive, unlike
// the one for fileFormat in validateProjectOptions().
bool checkImageFormat(const QString& format, QString& error)
{
    if (format.isEmpty() || ResourceImage::nameFilters().contains(format, Qt::CaseSensitive))
        return true;
    return fail(error, tr("Unsupported image format (%1)").arg(format));
}

// Accepts a number or decimal text and leaves `out` unchanged on failure.
bool decodeUnsigned(const QJSValue& value, quint32& out)
{
    if (value.isNumber()) {
        // Rounds to the nearest integer, halves upwards: 2.5 gives 3, -0.4 gives 0 and -0.6 gives
        // -1, which is refused. The range has to be checked before the cast, since converting an
        // out-of-range double to an integer is undefined.
        const double rounded = std::floor(value.toNumber() + 0.5);
        if (!(rounded >= 0.0 && rounded <= 4294967295.0)) // NaN fails too
            return false;
        out = quint32(rounded);
        return true;
    }
    if (value.isString()) {
        bool ok = false;
        // The whole text has to be a base-10 integer: "16" passes, while "16.5", "0x10" and "-1"
        // fail.
        const quint32 parsed = value.toString().toUInt(&ok, 10);
        if (ok)
            out = parsed;
        return ok;
    }
    return false;
}

bool decodeStringList(const QJSValue& value, QStringList& out)
{
    if (value.isString()) {
        // Empty parts are dropped, so "Mat//basecolor" gives two names. An empty stack name can
        // therefore be written only in the array form.
        out = value.toString().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return true;
    }
    if (!value.isArray())
        return false;
    QStringList names;
    const quint32 length = value.property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < length; ++i) {
        const QJSValue element = value.property(i);
        // An undefined element, or a hole in the array, counts as an empty name and keeps its
        // place: ["Mat", undefined, "Leaf"] has an empty stack name. Null is refused below.
        if (element.isUndefined()) {
            names << QString();
            continue;
        }
        if (!element.isString() && !element.isNumber() && !element.isBool())
            return false;
        names << element.toString();
    }
    out = names;
    return true;
}

Lookup decodeBitDepth(const QString& text, QString& error)
{
    return lookUp(bitDepthWords(), text, "Invalid bit depth '%1': must be a string within [%2]", error);
}

// A boolean is a shorthand: true is "infinite" and false is "passthrough". A value that is neither
// boolean nor text fails without writing `error`, so the caller has to pass it in empty.
Lookup decodePadding(const QJSValue& value, QString& error)
{
    if (value.isBool())
        return { true, value.toBool() ? 4 : 0 };
    if (value.isString())
        return lookUp(paddingWords(), value.toString(), "Invalid padding '%1': must be a string within [%2]", error);
    return { false, 0 };
}

// Follows the same rules as decodePadding(), with true as code 1 and false as code 0.
Lookup decodeDithering(const QJSValue& value, QString& error)
{
    if (value.isBool())
        return { true, value.toBool() ? 1 : 0 };
    if (value.isString())
        return lookUp(
            ditheringWords(), value.toString(), "Invalid dithering '%1': must be a string within [%2]", error);
    return { false, 0 };
}

bool resolveTextureSet(const QString& name, Object& out, QString& error)
{
    const Object document = openDocument();
    // With no open document the lookup is skipped and an empty object goes to the check below, so
    // this case gives the same message as an unknown name.
    out = document.isValid() ? DocumentPresenter(document).materialByName(name) : Object();
    if (!MaterialPresenter(out).isValid())
        return fail(error, tr("Invalid data path, the texture set '%1' can't be found in the document").arg(name));
    return true;
}

// Uses the first element as the texture set and the last of two or more as the stack label. A path
// of one element asks for the stack with the empty label.
bool resolveStack(const QStringList& stackPath, Object& out, QString& error)
{
    if (stackPath.isEmpty())
        return fail(error, tr("Invalid data path, should at least contains a texture set name"));
    Object material;
    if (!resolveTextureSet(stackPath.first(), material, error))
        return false;
    const QString label = stackPath.size() >= 2 ? stackPath.last() : QString();
    out = MaterialPresenter(material).stack(label.toStdString());
    const MaterialStackPresenter stack(out);
    // A stack that exists but is not in use is reported as not found.
    if (!stack.isValid() || !stack.isUsed())
        return fail(error,
            tr("Invalid data path, the stack '%1/%2' can't be found in the document").arg(stackPath.first(), label));
    return true;
}

// The second name is always the stack label, never a layer. ["Mat", "", "Folder", "Leaf"] takes
// the stack with the empty label, finds Folder in its list, enters Folder's "subStack" and finds
// Leaf there. A path of one or two names ends on the stack's own layer list.
bool resolveObjectPath(const QStringList& path, Object& out, QString& error)
{
    if (path.isEmpty())
        return fail(error, tr("Invalid data path, should at least contains a texture set name"));
    QStringList stackPath { path.first() };
    int next = 1;
    if (path.size() > 1)
        stackPath << path.at(next++);
    Object stack;
    if (!resolveStack(stackPath, stack, error))
        return false;
    Object position = stack.getObject("stack");
    while (next < path.size() && position.isValid()) {
        position = itemLabelled(position, path.at(next++));
        // Goes down only when another name follows, so the last name gives the layer itself and
        // not its content.
        if (next < path.size())
            position = position.getObject("subStack");
    }
    // May be invalid although the result is true, when the walk reached a place with nothing below
    // it. findRenderable() tests for that.
    out = position;
    return true;
}

bool resolveLayerUid(const QJSValue& value, Object& out, QString& error)
{
    quint32 uid = 0;
    if (!decodeUnsigned(value, uid))
        return fail(error, tr("Invalid uid"));
    const Object document = openDocument();
    // Without a document or a context the result is an empty object, which the layer check below
    // turns into the error.
    out = document.isValid() && document.context() ? document.context()->findObject(uid) : Object();
    if (!isLayer(out))
        return fail(error, tr("The given Uid doesn't reference any layer"));
    return true;
}

// `out` keeps its value when the name is unknown.
bool decodeChannelType(const QString& name, int& out, QString& error, const Object& stack)
{
    bool ok = false;
    const int type = channelTypeFromName(name, stack, &ok);
    if (!ok)
        return fail(error, tr("Unknown '%1' channel type").arg(name));
    out = type;
    return true;
}

// Gives the part of a layer that can be rendered, or an empty object, which findRenderable()
// reports as an error. The map name matters only when it is "mask"; otherwise the layer type
// decides.
Object renderableObject(const Object& layer, const QString& mapName)
{
    if (mapName == QLatin1String("mask"))
        return layer.findMember("maskActions") ? layer.getObject("maskActions") : Object();
    switch (LayerPresenter(layer).layerType()) {
    case LayerPresenter::Paint:
    case LayerPresenter::Fill:
        return layer.getObject("actions");
    case LayerPresenter::Folder:
        return layer.getObject("subStack");
    case LayerPresenter::Instance:
        // An instance is rendered as itself, but only while its "model" refers to a valid object.
        return layer.getObject("model").isValid() ? layer : Object();
    case LayerPresenter::Unknown:
        break;
    }
    return Object();
}

// The map name is decoded last because it is read against the stack that holds the object found.
// Its error goes out without the search prefix that failures of the earlier steps carry.
bool decodeDataPath(const QJSValue& value, Object& out, int& channelType, QString& error)
{
    try {
        QString mapName;
        QString searchProblem;
        if (!findRenderable(value, out, mapName, searchProblem))
            return fail(error, searchError(searchProblem));
        // Inside the try block as well, so a DataException thrown while finding the stack or
        // reading the channel name also becomes an error text.
        return decodeChannelType(mapName, channelType, error, MaterialStackPresenter::findStack(out));
    } catch (const DataException&) {
        return fail(error, searchError(tr("Unknown error while decoding data path")));
    }
}

// Tries a file on disk, then a resource URL, then a name or label among the loaded resources, then
// the built-in presets, and stops at the first that matches. An existing file therefore wins over
// a preset of the same name. An empty string means not found.
QString resolveExportPreset(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QFileInfo file(text);
    if (file.isFile()) {
        Owner<ResourceExportPreset> preset = ResourceExportPreset::createFromFile(
            file.completeBaseName(), QUrl::fromLocalFile(file.absoluteFilePath()));
        // A file that exists but does not load as a preset ends the search; the later steps are
        // not tried.
        if (!preset)
            return {};
        // Ownership moves to the session here and only a weak reference comes back, so it has to
        // be locked before the URL is read.
        const WeakRef<AbstractResource> imported
            = K7CoreApplication_::instance()->importSessionResource(std::move(preset));
        const LockedRef<AbstractResource> resource = imported.lock();
        return resource ? resource->resourceUrl().absolute().toString() : QString();
    }
    ResourcesManager_* registry = ResourcesManager_::instance();
    const ResourceUrl url(text, nullptr);
    if (registry && url.isValid()) {
        ResourceExportPreset* candidate = nullptr;
        for (AbstractResource* resource : registry->findResourcesByUrl(url)) {
            auto* preset = qobject_cast<ResourceExportPreset*>(resource);
            if (!preset)
                continue;
            // Several resources can answer one URL. The first preset is kept as a fallback and
            // gives way to one whose context has the full name given as the URL's authority.
            if (!candidate || (preset->context() && preset->context()->fullName() == url.authority()))
                candidate = preset;
        }
        if (candidate)
            return candidate->resourceUrl().absolute().toString();
    }
    if (registry) {
        ResourceExportPreset* first = nullptr;
        for (AbstractResource* resource : registry->resources()) {
            auto* preset = qobject_cast<ResourceExportPreset*>(resource);
            if (!preset || (preset->name() != text && preset->label() != text))
                continue;
            // A preset with no usage flags is taken at once. The first match of the other kind is
            // only remembered, and serves when the loop finds nothing better.
            if (preset->usage() == AbstractResource::Usages())
                return preset->resourceUrl().absolute().toString();
            if (!first)
                first = preset;
        }
        if (first)
            return first->resourceUrl().absolute().toString();
    }
    const QMap<QUrl, VirtualExportPreset*> builtIn = MapExporter::instance()->virtualPresets();
    // A built-in preset can be given by name or by its exact URL, and the answer is the URL in
    // both cases.
    for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it)
        if (it.value()->name() == text || it.key() == QUrl(text))
            return it.key().toString();
    return {};
}

// The position in this list is the case number in validateProjectOptions(), and 5 stands for an
// unknown key. Inserting or moving a key means renumbering the cases there.
int exportOptionIndex(const QString& key)
{
    static const QStringList keys { QStringLiteral("fileFormat"), QStringLiteral("bitDepth"), QStringLiteral("padding"),
        QStringLiteral("dilation"), QStringLiteral("exportShaderParams") };
    const int index = keys.indexOf(key);
    return index < 0 ? 5 : index;
}

QStringList channelIdentifiers()
{
    QStringList identifiers;
    // A channel type is a single bit, so bit 3 asks for the identifier of type 8. The list comes
    // out in bit order.
    for (int bit = 0; bit < 28; ++bit)
        identifiers << QString(channelIdentifier(1 << bit));
    return identifiers;
}

const QList<std::pair<QString, int>>& meshMapIdentifiers()
{
    static const QList<std::pair<QString, int>> identifiers {
        { QStringLiteral("normal_base"), MeshMapUsage_Normal },
        { QStringLiteral("world_space_normals"), MeshMapUsage_NormalWorldSpace },
        { QStringLiteral("id"), MeshMapUsage_ID },
        { QStringLiteral("ambient_occlusion"), MeshMapUsage_AmbientOcclusion },
        { QStringLiteral("curvature"), MeshMapUsage_Curvature },
        { QStringLiteral("position"), MeshMapUsage_Position },
        { QStringLiteral("thickness"), MeshMapUsage_Thickness },
    };
    return identifiers;
}

// Capitalised for display, but decodePadding() lowers the case, so "Diffusion" reads back as code
// 3. Any code above 3 gives "Infinite".
QString paddingName(uint32_t padding)
{
    switch (padding) {
    case 0:
        return QStringLiteral("Passthrough");
    case 1:
        return QStringLiteral("Color");
    case 2:
        return QStringLiteral("Transparent");
    case 3:
        return QStringLiteral("Diffusion");
    default:
        return QStringLiteral("Infinite");
    }
}

// The inverse of the bit depth words, except that code 3 does not tell "32" from "32f". An unknown
// code gives 0.
int bitDepthBits(uint32_t bitDepth)
{
    switch (bitDepth) {
    case 1:
        return 8;
    case 2:
        return 16;
    case 3:
        return 32;
    default:
        return 0;
    }
}

QVariantMap channelFormatDescription(int format)
{
    struct Row
    {
        bool color;
        bool floating;
        int bitDepth;
    };
    // Indexed by the format number: format 5 is not colour, is floating and has 16 bits. The bound
    // below has to follow the length of this table.
    static const Row rows[] = { { true, false, 8 }, { false, false, 8 }, { true, false, 8 }, { false, false, 16 },
        { true, false, 16 }, { false, true, 16 }, { true, true, 16 }, { false, true, 32 }, { true, true, 32 } };
    if (format < 0 || format > 8)
        return {};
    const Row& row = rows[format];
    return { { QStringLiteral("label"), QString(textureFormatName(format)) }, { QStringLiteral("color"), row.color },
        { QStringLiteral("floating"), row.floating }, { QStringLiteral("bitDepth"), row.bitDepth } };
}

// Joins the problems of all options instead of stopping at the first; an empty result means that
// none was found. It only checks and stores nothing.
QString validateProjectOptions(const QJSValue& options)
{
    QString problems;
    QJSValueIterator it(options);
    while (it.hasNext()) {
        it.next();
        const QJSValue value = it.value();
        QString error;
        switch (exportOptionIndex(it.name())) {
        case 0: {
            const QStringList formats = SurfaceExporter::writableExtensions();
            if (!formats.contains(value.toString(), Qt::CaseInsensitive))
                error = tr("File format '%1' is not supported. The supported formats are %2")
                            .arg(value.toString(), formats.join(QLatin1Char(',')));
            break;
        }
        case 1:
            // Only the error text matters here, so the decoded code is dropped. The number 16
            // passes because it is compared as the text "16".
            decodeBitDepth(value.toString(), error);
            break;
        case 2:
            // The value becomes text first, so only the padding words pass: a boolean true arrives
            // as "true" and is refused, although decodeExportConfig() accepts it.
            decodePadding(QJSValue(value.toString()), error);
            break;
        case 5:
            error = tr("Attribute '%1' is not recognized. ").arg(it.name());
            break;
        default:
            break;
        }
        problems += error;
    }
    return problems;
}

} // namespace Qvx::MapExportDecoding

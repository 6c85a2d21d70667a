#pragma once

// How `qvx.mapexport` reads the loosely typed values of scripts: export configurations ("mapInfo"), export
// options, vocabularies, data paths to render, stack paths, texture-set names and export presets, each with
// the error text scripts see. A failing operation answers false and sets `error`; nothing throws. Only two
// have lasting effects: the options decoder creates the export folder, and the preset resolver imports a
// preset read from a file into the application's session resources.
//
// Main thread only: they read the open document without a lock, as every script call does.

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"
#include "export/src/MapExporter.h"

#include <QJSValue>
#include <QString>
#include <QStringList>
#include <utility>

namespace Qvx::MapExportDecoding {

// A found flag and a value.
using Lookup = std::pair<bool, int>;

bool decodeExportConfig(const QJSValue& config, const QString& format, ExportConfig& out, QString& error);
bool decodeExportOptions(
    const QString& path, const QString& presetName, MapExporter::ExportOptions& out, QString& error);
bool checkImageFormat(const QString& format, QString& error);
// A number rounded half up, or a decimal text.
bool decodeUnsigned(const QJSValue& value, quint32& out);
// A text split at "/" (empty parts dropped), or an array of texts.
bool decodeStringList(const QJSValue& value, QStringList& out);
Lookup decodeBitDepth(const QString& text, QString& error);
Lookup decodePadding(const QJSValue& value, QString& error);
Lookup decodeDithering(const QJSValue& value, QString& error);

bool resolveTextureSet(const QString& name, Object& out, QString& error);
bool resolveStack(const QStringList& stackPath, Object& out, QString& error);
bool resolveObjectPath(const QStringList& path, Object& out, QString& error);
bool resolveLayerUid(const QJSValue& value, Object& out, QString& error);
// A channel identifier, an alias or the label of one of `stack`'s user channels, ignoring case; 0 is the mask.
bool decodeChannelType(const QString& name, int& out, QString& error, const Object& stack);
Object renderableObject(const Object& layer, const QString& mapName);
bool decodeDataPath(const QJSValue& value, Object& out, int& channelType, QString& error);
// The URL of the preset named by a file path, a resource URL, a name or label, or a built-in preset; empty
// when none is found.
QString resolveExportPreset(const QString& text);
// "fileFormat" 0 ... "exportShaderParams" 4; 5 for any other key.
int exportOptionIndex(const QString& key);

// The identifiers of the 28 channel types, in flag order.
QStringList channelIdentifiers();
// "normal_base", "world_space_normals", "id", "ambient_occlusion", "curvature", "position", "thickness", with
// their mesh-map usages.
const QList<std::pair<QString, int>>& meshMapIdentifiers();
// "Passthrough" ... "Infinite".
QString paddingName(uint32_t padding);
// 8, 16, 32, else 0.
int bitDepthBits(uint32_t bitDepth);
// The texture format's "label", "color", "floating" and "bitDepth".
QVariantMap channelFormatDescription(int format);
// Every problem of a project-options object, one text after another; empty when none.
QString validateProjectOptions(const QJSValue& options);

} // namespace Qvx::MapExportDecoding

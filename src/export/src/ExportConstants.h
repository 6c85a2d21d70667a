#pragma once

// The constants every part of texture export reads: its log channels, the image format of the glTF preset and
// the table of converted maps, the derived maps a preset can ask for besides the document's own channels.
// Built before main, never changed; readable from any thread.

#include "data/src/Object.h"
#include "export/src/MapID.h"
#include "log/src/LogManager.h"

#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <functional>

namespace Qvx {

namespace ExportChannel {
extern const LogChannel MeshExporter;
extern const LogChannel MapExporter;
extern const LogChannel MapExporterDialog;
extern const LogChannel StacksExporter;
extern const LogChannel ExportPreset;
extern const LogChannel PresetConfigurationWidget;
extern const LogChannel PresetConfigurationView;
extern const LogChannel PresetMapView;
extern const LogChannel GltfExporter;
} // namespace ExportChannel

// The file format of every image the glTF preset writes.
extern const char* const kGltfImageFormat;

// One document channel a converted map reads.
struct BindingDesc
{
    uint32_t channel = 0; // one channel-type bit; 0 = no channel, skipped by every reader
    uint8_t renderFlag = 0; // copied into the input's render request; 1 only for the normal maps' height
    uint8_t mandatory = 0; // 1: the map cannot be made without this channel
    bool hasOption = false; // `option` present
    int32_t option = 0; // replaces the padding option of the input's request

    bool operator==(const BindingDesc& other) const
    {
        return channel == other.channel && renderFlag == other.renderFlag && mandatory == other.mandatory
            && hasOption == other.hasOption && option == other.option;
    }
};

// One entry of the converted-map table.
struct ConvertedMapDesc
{
    const char* id; // stored in export channels
    QString label; // display name, not translated
    bool isColor; // three colour components; false: one grey component
    int isNormal; // 1 for the two normal maps
    int uberMode; // output of the workflow conversion that makes it; 9 when that pass does not
    int fallbackKind; // default written when it cannot be made: 0 flat normal, 1 white, 2 opaque black
    std::function<QList<BindingDesc>(const Object& stack)> inputs; // a new list on each call
};

// The 13 entries, in their fixed order.
const QList<ConvertedMapDesc>& convertedMaps();
// The first entry whose id equals `name` ignoring case; null when none does.
const ConvertedMapDesc* findConvertedMap(const QString& name);

// What the preset editor lists for one converted map.
struct ConvertedMapLabel
{
    MapID key;
    bool isColor = false;
    QString label;
};
// Lower-cased id -> its record; a copy of a table built on first use.
QMap<QString, ConvertedMapLabel> convertedMapLabels();
// True when `key` names a converted map that is a normal map.
bool isNormalConvertedMap(const MapID& key);

} // namespace Qvx

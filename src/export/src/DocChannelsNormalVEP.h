#pragma once

#include "export/src/VirtualExportPreset.h"

namespace Qvx {

// The presets that export every channel of a stack unchanged, one file per channel, plus the normal map in the
// project's convention when the stack has height or normal information and the mixed ambient occlusion when
// the texture set has an ambient-occlusion map. The two kinds differ only in adding every map's alpha.
class DocChannelsNormalVEP : public VirtualExportPreset
{
public:
    DocChannelsNormalVEP(const QUrl& url, const QString& name, bool withAlpha);

    // Raises "DataPrimitive: type mismatch" for a channel whose type is not an enumeration; `config` is unread.
    void createMaps(PresetOutputMaps& maps, const Object& stack, const ExportConfig& config) override;

    // The identifiers exported for `stack`, in file order.
    static QList<MapID> sourceMaps(const Object& stack);

private:
    const bool withAlpha_;
};

} // namespace Qvx

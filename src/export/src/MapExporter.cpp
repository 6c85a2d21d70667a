#include "export/src/MapExporter.h"

#include "export/src/DocChannelsNormalNoAlphaVEP.h"
#include "export/src/DocChannelsNormalWithAlphaVEP.h"
#include "export/src/VirtualExportPreset.h"

#include <QMutex>
#include <map>

namespace Qvx {

struct MapExporter::Impl_
{
    mutable QMutex mutex;
    std::map<QUrl, std::unique_ptr<VirtualExportPreset>> presetTable; // QUrl's order
};

MapExporter* MapExporter::instance()
{
    static MapExporter service;
    return &service;
}

MapExporter::MapExporter()
    : impl_(std::make_unique<Impl_>())
{
    registerVirtualPreset(std::make_unique<DocChannelsNormalNoAlphaVEP>());
    registerVirtualPreset(std::make_unique<DocChannelsNormalWithAlphaVEP>());
}

MapExporter::~MapExporter() = default;

void MapExporter::registerVirtualPreset(std::unique_ptr<VirtualExportPreset> preset)
{
    if (!preset)
        return;
    QMutexLocker locker(&impl_->mutex);
    const QUrl url = preset->url();
    impl_->presetTable.emplace(url, std::move(preset)); // a taken URL leaves `preset` to die here
}

void MapExporter::unregisterVirtualPreset(const QUrl& url)
{
    std::unique_ptr<VirtualExportPreset> removed; // destroyed outside the lock
    QMutexLocker locker(&impl_->mutex);
    auto found = impl_->presetTable.find(url);
    if (found == impl_->presetTable.end())
        return;
    removed = std::move(found->second);
    impl_->presetTable.erase(found);
}

QMap<QUrl, VirtualExportPreset*> MapExporter::virtualPresets() const
{
    QMutexLocker locker(&impl_->mutex);
    QMap<QUrl, VirtualExportPreset*> snapshot;
    for (const auto& [url, preset] : impl_->presetTable)
        snapshot.insert(url, preset.get());
    return snapshot;
}

} // namespace Qvx

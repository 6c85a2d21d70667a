#pragma once

#include "data/src/DataPointerArray.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataTweaks.h"

#include <QImage>
#include <QSize>
#include <cstdint>

namespace Qvx {

class ResourceTavrel;

namespace Tavrels {
class TavrelsPool;
} // namespace Tavrels

// One image output of a procedural graph as a QImage of `size` (aspect kept): the tweaks applied, the image
// inputs fed from the sources, rendered on the CPU pool of the engine pool set. Blocks until the engine has
// delivered: run it off the GUI thread (the previews use QtConcurrent::run, which copies the lists). A null
// image when nothing could be rendered. Concurrent calls for one graph share its instance and are
// serialised on it, so their values never mix.
QImage renderTavrelImage(ResourceTavrel* graph, const QSize& size, std::uint32_t outputUid,
    const PaintData::DataPointerArray<PaintData::DataTweakBase>& tweaks,
    const PaintData::DataPointerArray<PaintData::DataProceduralInputsSource>& inputsSources);

// The same on a given pool.
QImage renderTavrelImage(Tavrels::TavrelsPool* pool, ResourceTavrel* graph, const QSize& size, std::uint32_t outputUid,
    const PaintData::DataPointerArray<PaintData::DataTweakBase>& tweaks,
    const PaintData::DataPointerArray<PaintData::DataProceduralInputsSource>& inputsSources);

} // namespace Qvx

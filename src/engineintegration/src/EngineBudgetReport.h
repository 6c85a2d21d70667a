#pragma once

#include "data/src/Object.h"
#include "paintengine/src/core/EngineConfiguration.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace Qvx {

// The memory side of the engine integration, as pure functions of what the integration reads.

// The report label of a budget index, untranslated; "!UNKNOWN!" outside 0..5.
const char* budgetCategoryName(int index);

// The lines logged for the budgets an engine is created with: label, " ", MiB, "MB".
QStringList budgetReportLines(const PaintEngine::EngineBudgets& budgets);

// The fixed budgets of a preview integration.
PaintEngine::EngineBudgets previewIntegrationBudgets();

// System memory / 8, at least 256 MiB.
uint64_t ramLimitFor(uint64_t systemMemoryBytes);

// Over budget when unconsumed plus the probe's first count exceeds the RAM limit, or the probe's second
// count exceeds machine RAM / 8 (at least 512 MiB).
bool isOverBudgetFor(
    uint64_t consumedBytes, uint64_t probeFirst, uint64_t probeSecond, uint64_t ramLimit, uint64_t machineRamBytes);

// The video memory used outside the engine: the margin, the GTX 970 reserve, the screens' back buffers and
// the meshes. `lines` receives the "%1: %2 (total=%3)" report, after its title line.
struct MeshCounts
{
    uint64_t faces = 0;
    uint64_t vertices = 0;
};
uint64_t estimateOutsideConsumption(const QString& glRenderer, const std::vector<QSize>& screens,
    const std::vector<MeshCounts>& meshes, QStringList* lines);

// Bytes per texel of a channel format, 0 for an unknown one.
int channelFormatBytes(int format);
// The results estimate of every texture set of the document (used or not).
uint64_t resultsEstimate(const Object& document);

} // namespace Qvx

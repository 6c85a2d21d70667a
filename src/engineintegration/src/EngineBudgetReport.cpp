/*
 * Works out the memory figures of the engine integration from plain inputs: limits, an over-budget
 * test, and estimates of what is used outside the engine and by its results. The functions hold no
 * state and do not call the system, so the caller supplies memory sizes, screens and mesh counts.
 * Amounts are in bytes, and the report lines turn budgets into MiB.
 */
#include "engineintegration/src/EngineBudgetReport.h"

#include <QObject>
#include <algorithm>

namespace Qvx {

using PaintEngine::kMiB;

const char* budgetCategoryName(int index)
{
    // budgetLabel gives null for an index it has no label for, and the placeholder keeps a null
    // pointer from reaching tr().
    const char* label = PaintEngine::budgetLabel(index);
    return label ? label : "!UNKNOWN!";
}

QStringList budgetReportLines(const PaintEngine::EngineBudgets& budgets)
{
    // The shift by 20 rounds down, so a budget of 1.5 MiB is reported as 1MB.
    QStringList lines;
    for (int i = 0; i < int(budgets.size()); ++i)
        lines << QObject::tr(budgetCategoryName(i)) + " " + QString::number(budgets[std::size_t(i)] >> 20) + "MB";
    return lines;
}

PaintEngine::EngineBudgets previewIntegrationBudgets()
{
    return PaintEngine::smallEngineBudgets();
}

uint64_t ramLimitFor(uint64_t systemMemoryBytes)
{
    // 16 GiB gives 2 GiB. 1 GiB would give 128 MiB, so the floor of 256 MiB applies; it takes over
    // below 2 GiB.
    return std::max<uint64_t>(systemMemoryBytes / 8, 256 * kMiB);
}

bool isOverBudgetFor(
    uint64_t consumedBytes, uint64_t probeFirst, uint64_t probeSecond, uint64_t ramLimit, uint64_t machineRamBytes)
{
    const uint64_t secondLimit = std::max<uint64_t>(machineRamBytes / 8, 512 * kMiB);
    // Both comparisons are strict, so a use exactly at its limit is still within budget.
    return consumedBytes + probeFirst > ramLimit || probeSecond > secondLimit;
}

uint64_t estimateOutsideConsumption(const QString& glRenderer, const std::vector<QSize>& screens,
    const std::vector<MeshCounts>& meshes, QStringList* lines)
{
    uint64_t total = 0;
    // Keeps the running total and the report in step: the line shows the total after its own
    // amount. Without a list the sum is the same.
    const auto add = [&](const QString& label, uint64_t amount) {
        total += amount;
        if (lines)
            *lines << QString("%1: %2 (total=%3)").arg(label).arg(amount).arg(total);
    };
    if (lines)
        *lines << QStringLiteral("High profile EngineIntegration. Outside consumption estimation");
    add("Margin", 512 * kMiB);
    if (glRenderer.contains("GTX 970"))
        add("GTX 970 detected. Avoid using lousy last 512MB VRAM", 512 * kMiB);
    // A 1920 x 1080 screen adds 1920 * 1080 * 8 = 16588800 bytes. The widening to 64 bits comes
    // before the product, which keeps large screens from overflowing int.
    for (const QSize& screen : screens)
        add("Screen back buffers and Fbos estimation", uint64_t(screen.width()) * uint64_t(screen.height()) * 8);
    for (const MeshCounts& mesh : meshes) {
        add("Mesh indices", mesh.faces * 4);
        add("Mesh vertices", mesh.vertices * 56);
    }
    return total;
}

int channelFormatBytes(int format)
{
    static const int bytes[] = { 4, 2, 4, 4, 8, 4, 8, 8, 16 };
    return format >= 0 && format < 9 ? bytes[format] : 0;
}

uint64_t resultsEstimate(const Object& document)
{
    uint64_t total = 0;
    const std::size_t materials = document.arraySize("materials");
    for (std::size_t m = 0; m < materials; ++m) {
        const Object material = document.getObjectAt("materials", int32_t(m));
        uint64_t perTexel = 8;
        const std::size_t stacks = material.arraySize("stacks");
        for (std::size_t s = 0; s < stacks; ++s) {
            const Object stack = material.getObjectAt("stacks", int32_t(s));
            const std::size_t channels = stack.arraySize("channels");
            for (std::size_t c = 0; c < channels; ++c)
                perTexel
                    += uint64_t(channelFormatBytes(stack.getObjectAt("channels", int32_t(c)).getIntValue("format")));
        }
        const PaintData::Int2 size = material.getPrimitive("resolutionLog2").int2Value();
        // The resolution is stored as log2, so shifting by the sum of both exponents multiplies by
        // width times height. With channels of formats 0 and 4, perTexel is 8 + 4 + 8 = 20, and at
        // 10 by 10 the set adds 20 << 20 bytes, which is 20 MiB.
        total += perTexel << (size.x() + size.y());
    }
    return total;
}

} // namespace Qvx

#pragma once

#include "utils/src/SystemInfo.h"

#include <array>
#include <cstdint>

// The process-wide engine configuration (texture-size limits and GPU vendor switches) and the six memory
// budgets of an engine. The configuration is filled once on the main thread at start-up, before any engine
// exists, and only read afterwards, from any thread, without a lock.
namespace Qvx::PaintEngine {

struct EngineConfiguration
{
    uint8_t useR16Format = 1;
    uint8_t isNvidia = 0;
    uint8_t isAmd = 0;
    uint8_t vendorFastPath = 0;
    int32_t minSizeLog2 = 0;
    int32_t paintMaxSizeLog2 = 0;
    int32_t exportMaxSizeLog2 = 0;
    uint8_t initialised = 0;
};

// Byte budgets in the order of budgetLabel: result surfaces, source surfaces, VRAM surfaces, VRAM mesh
// buffers, RAM stamps, procedural render on the fly.
using EngineBudgets = std::array<uint64_t, 6>;

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kGiB = uint64_t(1) << 30;

// "Engine Configuration"
extern const char* const kEngineConfigurationChannel;

// Reads the GL information, the detected video memory and the GPU devices of this process.
void initEngineConfiguration();
// The same from given readings, so that any machine can be described.
void initEngineConfiguration(
    const SystemInfo::OpenGlInfo& gl, const QList<SystemInfo::GpuDevice>& devices, uint64_t vramBytes);
const EngineConfiguration& engineConfiguration();

// The "vram-budget" override when set, else the video memory the GL driver reports; 0 when unknown.
uint64_t detectedVramBytes();

EngineBudgets previewBudgets();
EngineBudgets previewBudgets(uint64_t vramBytes);
EngineBudgets mainBudgets(uint64_t reserve);
EngineBudgets mainBudgets(uint64_t reserve, uint64_t vramBytes, uint64_t ramBytes);
// The fixed budgets of the data-preview and material-processor engines.
EngineBudgets smallEngineBudgets();

// "Result surfaces (RAM&VRAM)" ... "Tavrel Render on the fly"; null outside 0..5.
const char* budgetLabel(int index);

// Drivers 23.21.13.9065 to 23.21.13.9104 (packed as four 16-bit parts) freeze on the vendor fast path.
bool isFlaggedNvidiaDriver(uint64_t packedVersion);

// Test hooks: the readback worker picks its mode from these two switches.
void setIsNvidiaForTests(bool on);
void setIsAmdForTests(bool on);

} // namespace Qvx::PaintEngine

#pragma once

// Registration of the paint-document classes with the process-wide class registry, so that the data framework
// can create them by class name. It runs on the main thread at start-up, before any document is read and
// before other threads start, which also builds every reflection record on that thread.

namespace Qvx {
namespace PaintData {

// The 74 classes of the paint document, in their fixed order. Registering again changes nothing.
void registerPaintDataClasses();

// The smart-material and smart-mask preset roots; start-up calls this after the export-preset and tool-preset
// registrations.
void registerPaintPresetClasses();

} // namespace PaintData
} // namespace Qvx

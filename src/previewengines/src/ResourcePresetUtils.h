#pragma once

// Layers of preview documents made from tool presets: the preset's tool cloned into the preview document, a
// fill over the channels its sources paint, that fill given copies of the tool's sources, and optionally the
// layer put into the preview stack. Nothing reaches any undo stack, and the preset's own data is never changed.
// On the caller's thread (the requesting thread or the material sampling thread), touching only the caller's
// preview document; a preset resource's lock is the only lock taken.
#include "data/src/Object.h"

#include <QSize>

namespace Qvx {

class AbstractResource;
class DataContext;

// `presetHolder` is any object whose "preset" member holds a tool. The new layer, `action` its fill; a data error
// is logged on "ResourcePresetUtils" and gives the layer as far as it was made (null before the fill).
Object createToolPresetLayer(DataContext& context, const Object& presetHolder, Object* action);
// The same in the stack's document, then placed into the stack at `resolutionLog2`.
void addToolPresetPreviewLayer(
    const Object& presetHolder, const QSize& resolutionLog2, const Object& stack, Object* action);
// The same for a preset resource, whose data is read under its read lock (loading it when needed).
void addResourcePresetPreviewLayer(
    AbstractResource* preset, const QSize& resolutionLog2, const Object& stack, Object* action);

} // namespace Qvx

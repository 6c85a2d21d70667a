#pragma once

// New tool actions with the application's default settings, for a tool type the tool selector has no memory
// of. Each is a free object of the given data context (no parent), written directly, without undo. Failures
// of the data framework are logged on "Tool editor": a factory then gives a null Object, a set-up routine
// returns leaving the action as far as it got. GUI thread only.

#include "data/src/Object.h"

#include <QString>
#include <cstdint>

namespace Qvx {

class DataContext;

// The log channel of the tool selector and its factories.
const QString& toolEditorChannel();

// The brush defaults (Qvx::initializePaintAction), then one transparency source: the default shape on every
// channel.
void setUpBrushAction(const Object& action, DataContext& context);
// Appends a uniform source of that colour and opacity 1 for `channelTypes` to the action's "sourceColor".
void addColorSource(
    const Object& action, DataContext& context, uint32_t channelTypes, float red, float green, float blue);

// `mode` is the edition mode: 1 layer content, 0 mask, 2 the other targets.
Object createDefaultEraser(DataContext& context);
Object createDefaultPaint(DataContext& context, int mode);
Object createDefaultProjection(DataContext& context, int mode);
Object createDefaultSmudge(DataContext& context);
Object createDefaultClone(DataContext& context);
Object createDefaultDecal(DataContext& context, int mode);

} // namespace Qvx

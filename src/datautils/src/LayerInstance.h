#pragma once

// New instance layers: a DataLayerInstance repeats another layer, its model, named through the WeakRef
// "model". Both forms make an unattached layer that the caller inserts into a stack; a data-framework failure
// gives a null Object and one line on "Layer instance data". GUI thread only.

#include "data/src/Object.h"

namespace Qvx {

class DataContext;

// Initialised as a new layer with Passthru blending on every channel.
Object createInstanceLayer(DataContext* context);
// An instance of `model` in the model's context, labelled "%1 instance" after the model; the model is not
// changed.
Object createInstanceLayer(const Object& model);

} // namespace Qvx

#pragma once

// The editor descriptions of a shader's parameters: one TweakDesc per declaration, built from its annotations
// (range, step, widget, values, usage, group, label, visibility) and kept in a tweaks delegate keyed by the
// parameter identifier. Generated tweak panels and the variant exporters ask the delegate for each tweak.
//
// GUI thread; callers of the shader form hold the shader resource's lock. A delegate is complete when built
// and never changes; it has no parent and never emits `tweakUpdated`.

#include "datautils/src/ITweaksDelegate.h"

#include <QList>
#include <memory>

namespace Qvx {

class ResourceShader;
struct ParameterDesc;

// Problems in the annotations go to "Parameters parser", one line per declaration; a combobox without values
// and an unknown widget leave the declaration without description.
std::unique_ptr<ITweaksDelegate> createTweaksDelegate(ResourceShader* shader);
std::unique_ptr<ITweaksDelegate> createTweaksDelegate(const QList<ParameterDesc>& descs);

} // namespace Qvx

#pragma once

// Builders of the objects a texture set is made of: a channel, a whole texture set with its main stack, a
// further stack, a paint layer, a fill layer and a folder. Each creates detached objects in a data context and
// writes their starting values straight into them; nothing is inserted and no undo command is made, so the
// caller's insertion through a DataModifier is the one undo step. GUI thread only.

#include "data/src/Object.h"
#include "datautils/src/ActionBuilders.h"

#include <QSize>
#include <string>

namespace Qvx {

class ChannelPresenter;
class DataContext;

// A channel of the presenter's type for `stack` (an existing channel's format is copied, else the type's
// default format); null for type 0 and for a type the stack has. Not appended. Lets failures through (a null
// stack raises).
Object createChannel(const ChannelPresenter& channel, const Object& stack);
Object createChannel(const Object& stack, int type);
// A texture set whose unlabelled main stack holds basecolor, metallic, roughness, normal and height and one
// paint layer "Layer 1"; `resolutionLog2` holds the base-2 logarithms of the texture size. Lets failures
// through.
Object createMaterial(
    DataContext& context, quint64 sceneMaterialUid, const std::string& sceneMaterialName, const QSize& resolutionLog2);
// A stack with one paint layer and no channel. Lets failures through.
Object createMaterialStack(DataContext& context, const std::string& label);
// These three log failures on "Data helpers" and return what they built.
// A layer holding one pass-through action group; no label.
Object createPaintLayer(DataContext& context);
// A layer whose only action is a fill of `channelTypes` (a mask fill for 0).
Object createFillLayer(DataContext& context, unsigned channelTypes, const ChannelColors& colors);
// A collapsed folder with an empty layer list.
Object createFolder(DataContext& context);

} // namespace Qvx

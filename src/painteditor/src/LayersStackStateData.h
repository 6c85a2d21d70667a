#pragma once

// What the layer-stack panel showed the last time each stack of the project was edited: the selected layers
// (and whether on their mask) and the edition target. A small tree of its own beside the paint document,
// stored in "editor/layersstackstate.bin"; the member names below are the stored format.
//
// Like the paint document classes, each class lists its members once, as F(type, name, flags), expanded here
// into members and in the source file into the reflection table. GUI thread only.

#include "data/src/DataArray.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataPointerArray.h"
#include "paintdata/src/PaintDataClassMacros.h"

#include <cstdint>

// clang-format off
#define QVX_STACKSTATE_LAYER_STATE_FIELDS_(F) \
    F(std::uint64_t, layerUid, 0) \
    F(bool, maskSelected, 0)

#define QVX_STACKSTATE_STACK_STATE_FIELDS_(F) \
    F(std::uint64_t, stackUid, 0) \
    F(std::uint64_t, editionTargetUid, 0) \
    F(::Qvx::PaintData::DataArray<::Qvx::StackStateData::DataLayerState>, layersState, 0)

#define QVX_STACKSTATE_STACK_STATES_FIELDS_(F) \
    F(::Qvx::PaintData::DataPointerArray<::Qvx::StackStateData::DataStackState>, states, 0)
// clang-format on

namespace Qvx::StackStateData {

// One layer item the panel recorded: the layer's uid, and true when the selection was on its mask.
class DataLayerState : public PaintData::DataContentBase
{
    QVX_DATA_CLASS(DataLayerState)
    QVX_PAINTDATA_MEMBERS(QVX_STACKSTATE_LAYER_STATE_FIELDS_)
};

// The state of one DataMaterialStack; "editionTargetUid" is 0 when no target was recorded.
class DataStackState : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(DataStackState)
    QVX_PAINTDATA_MEMBERS(QVX_STACKSTATE_STACK_STATE_FIELDS_)
};

// The root: one state per stack, in the order they were first needed.
class DataStackStates : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(DataStackStates)
    QVX_PAINTDATA_MEMBERS(QVX_STACKSTATE_STACK_STATES_FIELDS_)
};

// Registers the three classes under their names; a class already registered is kept.
void registerStackStateClasses();

} // namespace Qvx::StackStateData

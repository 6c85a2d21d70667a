#pragma once

// Where the values an action lays down come from: a uniform colour (optionally jittered), a bitmap, a
// procedural material or a reference to another place of the document; with the procedural description the
// document keeps (package, outputs in use, parameter values, sources of its image inputs) and the weak
// reference with its channel bindings.

#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataTweaks.h"
#include "paintdata/src/PaintDataClassMacros.h"

namespace Qvx {
namespace PaintData {

class DataProcedural;
class DataProceduralInputsSource;
class DataReference;

// clang-format off
#define QVX_DATA_SOURCE_BASE_FIELDS_(F) \
    F(std::uint32_t, channelTypes, 0) \
    F(float, opacity, 0)
#define QVX_DATA_SOURCE_UNIFORM_FIELDS_(F) \
    F(Float3, color, 0)
#define QVX_DATA_SOURCE_UNIFORM_JITTER_FIELDS_(F) \
    F(Float3, hslJitter, 0) \
    F(std::uint32_t, randomSeed, 0)
#define QVX_DATA_SOURCE_BITMAP_FIELDS_(F) \
    F(DataPointer<DataBitmap>, bitmap, 0)
#define QVX_DATA_SOURCE_PROCEDURAL_FIELDS_(F) \
    F(DataPointer<DataProcedural>, procedural, 0) \
    F(std::uint32_t, strokeWires, 0) \
    F(DataSourceMode, mode, 0) \
    F(std::uint32_t, stampCycleCount, 0)
#define QVX_DATA_SOURCE_REFERENCE_FIELDS_(F) \
    F(DataPointer<DataReference>, reference, 0) \
    F(DataPointer<DataLevels>, levels, 0) \
    F(DataAlphaMatte, alphaMatte, 0) \
    F(DataSourceMode, mode, 0)
#define QVX_DATA_REFERENCE_BINDING_FIELDS_(F) \
    F(DataChannelType, source, 0) \
    F(DataChannelType, output, 0)
#define QVX_DATA_REFERENCE_FIELDS_(F) \
    F(DataWeakRef<DataObjectBase>, source, 0) \
    F(ByteArray, sourceLabel, 0) \
    F(DataArray<DataReferenceBinding>, bindings, 0)
#define QVX_DATA_PROCEDURAL_IO_BASE_FIELDS_(F) \
    F(ByteArray, identifier, 0) \
    F(ByteArray, identifierAlpha, 0) \
    F(DataColorSpace, colorSpace, 0)
#define QVX_DATA_PROCEDURAL_INPUT_FIELDS_(F) \
    F(DataChannelType, channelType, 0)
#define QVX_DATA_PROCEDURAL_OUTPUT_FIELDS_(F) \
    F(std::uint32_t, channelTypes, 0)
#define QVX_DATA_PROCEDURAL_FIELDS_(F) \
    F(ByteArray, urlToTvsRes, FieldFlag_ResourceUrl) \
    F(DataArray<DataProceduralOutput>, outputs, 0) \
    F(ByteArray, outputIdentifierAlpha, 0) \
    F(DataPointerArray<DataTweakBase>, tweaks, 0) \
    F(DataPointerArray<DataProceduralInputsSource>, sourcesInputs, 0) \
    F(std::uint32_t, monoChannelOutputIndex, 0)
#define QVX_DATA_PROCEDURAL_INPUTS_SOURCE_FIELDS_(F) \
    F(DataArray<DataProceduralInput>, inputs, 0) \
    F(DataPointer<DataSourceBase>, source, 0)
// clang-format on

// What every source has: the mask of the channels it gives values for and its opacity.
class DataSourceBase : public DataObjectBase
{
    QVX_DATA_CLASS(DataSourceBase)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_SOURCE_BASE_FIELDS_)
};

// One constant colour.
class DataSourceUniform : public DataSourceBase
{
    QVX_DATA_CLASS(DataSourceUniform)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_SOURCE_UNIFORM_FIELDS_)
};

// A constant colour varied at random in hue, saturation and lightness.
class DataSourceUniformJitter : public DataSourceUniform
{
    QVX_DATA_CLASS(DataSourceUniformJitter)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_SOURCE_UNIFORM_JITTER_FIELDS_)
};

// An image; owns its bitmap reference.
class DataSourceBitmap : public DataSourceBase
{
    QVX_DATA_CLASS(DataSourceBitmap)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_SOURCE_BITMAP_FIELDS_)
};

// A procedural material used as a source; owns its description. `strokeWires` holds DataProceduralWire bits:
// the graph inputs painting drives.
class DataSourceProcedural : public DataSourceBase
{
    QVX_DATA_CLASS(DataSourceProcedural)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_SOURCE_PROCEDURAL_FIELDS_)
};

// The content of another place of the document (an anchor point, for example), with a levels adjustment;
// owns its reference and its levels.
class DataSourceReference : public DataSourceBase
{
    QVX_DATA_CLASS(DataSourceReference)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_SOURCE_REFERENCE_FIELDS_)
};

// One channel binding of a reference: the referenced channel and the channel it feeds, one bit each.
class DataReferenceBinding : public DataContentBase
{
    QVX_DATA_CLASS(DataReferenceBinding)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_REFERENCE_BINDING_FIELDS_)
};

// A weak reference to another object of the document, by uid (0 for none). The referenced object may be
// gone; resolving the uid is the business of the users.
class DataReference : public DataObjectBase
{
    QVX_DATA_CLASS(DataReference)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_REFERENCE_FIELDS_)
};

// What graph inputs and outputs share: the identifier, the identifier of the paired alpha (empty when none)
// and the colour space of the values.
class DataProceduralIOBase : public DataContentBase
{
    QVX_DATA_CLASS(DataProceduralIOBase)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_PROCEDURAL_IO_BASE_FIELDS_)
};

// An image input of a graph, with the channel that feeds it (0 when none).
class DataProceduralInput : public DataProceduralIOBase
{
    QVX_DATA_CLASS(DataProceduralInput)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_PROCEDURAL_INPUT_FIELDS_)
};

// An output of a graph, with the mask of the channels it feeds.
class DataProceduralOutput : public DataProceduralIOBase
{
    QVX_DATA_CLASS(DataProceduralOutput)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_PROCEDURAL_OUTPUT_FIELDS_)
};

// A procedural material as the document uses it: the package resource, the outputs in use, the values of the
// graph's parameter inputs (one tweak per input), the sources of its image inputs, and the output used when
// it gives a single channel. Owns its tweaks and inputs sources.
class DataProcedural : public DataObjectBase
{
    QVX_DATA_CLASS(DataProcedural)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_PROCEDURAL_FIELDS_)
};

// One source and the image inputs it feeds; owns the source.
class DataProceduralInputsSource : public DataObjectBase
{
    QVX_DATA_CLASS(DataProceduralInputsSource)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_PROCEDURAL_INPUTS_SOURCE_FIELDS_)
};

} // namespace PaintData
} // namespace Qvx

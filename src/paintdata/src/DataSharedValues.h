#pragma once

// Small value classes that several parts of the paint document share: the colour and integer-pair structs
// (array elements), the per-channel blending entry, the image reference and the levels settings.

#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/PaintDataClassMacros.h"

namespace Qvx {
namespace PaintData {

// clang-format off
#define QVX_DATA_COLOR_FIELDS_(F) \
    F(Float3, value, 0)
#define QVX_DATA_INT2_BOX_FIELDS_(F) \
    F(Int2, value, 0)
#define QVX_DATA_BLENDING_FIELDS_(F) \
    F(std::uint32_t, channelTypes, 0) \
    F(DataBlendingMode, blendingMode, 0) \
    F(float, opacity, 0)
#define QVX_DATA_BITMAP_FIELDS_(F) \
    F(ByteArray, urlToBitmapRes, FieldFlag_ResourceUrl) \
    F(DataColorSpace, colorSpace, 0) \
    F(DataAlphaType, alphaType, 0)
#define QVX_DATA_LEVELS_FIELDS_(F) \
    F(Float3, inputMinimum, 0) \
    F(Float3, inputMaximum, 0) \
    F(Float3, gamma, 0) \
    F(Float3, outputMinimum, 0) \
    F(Float3, outputMaximum, 0) \
    F(DataLevelsClamp, clamp, 0)
// clang-format on

// An RGB triple as an array element (the picked colours of a colour selection).
class DataColor : public DataContentBase
{
    QVX_DATA_CLASS(DataColor)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_COLOR_FIELDS_)
};

// An integer pair as an array element (the (u, v) indices of the UV tiles a layer is enabled on).
class DataInt2Box : public DataContentBase
{
    QVX_DATA_CLASS(DataInt2Box)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_INT2_BOX_FIELDS_)
};

// How a layer, action or folder combines with what lies below it in the channels of `channelTypes` (a mask
// of DataChannelType bits), with `opacity` from 0 to 1.
class DataBlending : public DataContentBase
{
    QVX_DATA_CLASS(DataBlending)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_BLENDING_FIELDS_)
};

// A reference to an image resource; `urlToBitmapRes` is empty when none is set.
class DataBitmap : public DataObjectBase
{
    QVX_DATA_CLASS(DataBitmap)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_BITMAP_FIELDS_)
};

// Levels settings; the components of each Float3 apply to red, green and blue. A default object is all zero:
// the identity settings (maxima and gamma 1) are given by the code that creates levels for a purpose.
class DataLevels : public DataObjectBase
{
    QVX_DATA_CLASS(DataLevels)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_LEVELS_FIELDS_)
};

} // namespace PaintData
} // namespace Qvx

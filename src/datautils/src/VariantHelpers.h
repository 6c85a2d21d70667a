#pragma once

// Small conversions between primitive values and their variant form, shared by the variant walks and the
// script document walkers.

#include "data/src/DataType.h"

#include <QVariant>
#include <string>

namespace Qvx {

// Fill `out` and answer true when the variant converts; otherwise `out` is left alone.
bool variantToInt(const QVariant& value, int& out);
bool variantToStdString(const QVariant& value, std::string& out);

// An int variant holding the stored enumerator value.
QVariant enumToVariant(const PaintData::EnumBase& value);
// A string variant of the bytes decoded as UTF-8 (invalid sequences become replacement characters).
QVariant byteArrayToVariant(const PaintData::ByteArray& bytes);

} // namespace Qvx

#include "datautils/src/VariantHelpers.h"

#include <QString>

namespace Qvx {

bool variantToInt(const QVariant& value, int& out)
{
    // canConvert alone lets "abc" through as 0; the conversion's own answer tells a number from a non-number.
    if (!value.canConvert(QMetaType::Int))
        return false;
    bool ok = false;
    const int converted = value.toInt(&ok);
    if (!ok)
        return false;
    out = converted;
    return true;
}

bool variantToStdString(const QVariant& value, std::string& out)
{
    if (!value.canConvert(QMetaType::QString))
        return false;
    out = value.toString().toStdString();
    return true;
}

QVariant enumToVariant(const PaintData::EnumBase& value)
{
    return QVariant(static_cast<int>(value.value));
}

QVariant byteArrayToVariant(const PaintData::ByteArray& bytes)
{
    return QVariant(QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())));
}

} // namespace Qvx

#pragma once

// Small conversions between primitive values and their variant form, shared by the variant walks and the
// script document walkers.

#include "data/src/DataType.h"

#include <QString>
#include <QVariant>
#include <string>
#include <unordered_map>

namespace Qvx {

// Fill `out` and answer true when the variant converts; otherwise `out` is left alone.
bool variantToInt(const QVariant& value, int& out);
bool variantToStdString(const QVariant& value, std::string& out);

// An int variant holding the stored enumerator value.
QVariant enumToVariant(const PaintData::EnumBase& value);
// A string variant of the bytes decoded as UTF-8 (invalid sequences become replacement characters).
QVariant byteArrayToVariant(const PaintData::ByteArray& bytes);

namespace detail {

// Member names decoded from UTF-8 once per walk and shared by every map key and lookup that uses them.
class MemberNameCache
{
public:
    template <typename Member> const QString& nameOf(const Member& member)
    {
        auto it = names_.find(&member);
        if (it == names_.end())
            it = names_.emplace(&member, QString::fromStdString(member.name)).first;
        return it->second;
    }

private:
    std::unordered_map<const void*, QString> names_;
};

} // namespace detail

} // namespace Qvx

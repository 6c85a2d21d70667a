#pragma once

// Small conversions between primitive values and their variant form, shared by the variant walks and the
// script document walkers.

#include "data/src/DataType.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <string>
#include <unordered_map>

namespace Qvx {

// Fill `out` and answer true when the variant converts; otherwise `out` is left alone.
bool variantToInt(const QVariant& value, int& out);
bool variantToStdString(const QVariant& value, std::string& out);

// An int variant holding the stored enumerator value.
QVariant enumToVariant(const PaintData::EnumBase& value);
// A string variant of the bytes decoded as UTF-8 over their full length, zero bytes included (invalid sequences
// become replacement characters).
QVariant byteArrayToVariant(const PaintData::ByteArray& bytes);

// The list forms of vectors and matrices, one for the run-time visitor and the script walker alike: a vector's
// components in order, a matrix flat and row after row (item r * n + c is element (r, c), so the column-major
// storage 0 to 8 of a 3 x 3 matrix comes out as 0, 3, 6, 1, 4, 7, 2, 5, 8). Float components stay floats.
template <typename V> QVariant vectorToVariant(const V& vector)
{
    QVariantList list;
    list.reserve(static_cast<int>(vector.size()));
    for (Eigen::Index i = 0; i < vector.size(); ++i)
        list.append(QVariant(vector[i]));
    return list;
}

template <typename M> QVariant matrixToVariant(const M& matrix)
{
    QVariantList list;
    list.reserve(static_cast<int>(matrix.size()));
    for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
        for (Eigen::Index c = 0; c < matrix.cols(); ++c)
            list.append(QVariant(matrix(r, c)));
    }
    return list;
}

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

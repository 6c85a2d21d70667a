/*
 * Reads the texture sets of a document and its two project conventions through the data framework,
 * turning failures into logged fallback values. Both list getters go through collect, which
 * filters first and then sorts. The lookups by name and by uid walk the array in document order
 * and do not sort. Nothing is cached, so each call sees the document as it is then.
 */
#include "datautils/src/DocumentPresenter.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/PresenterEdit.h"
#include "paintdata/src/DataDocument.h"

#include <algorithm>

namespace Qvx {

namespace {
const LogChannel& channel()
{
    return DataUtilsChannel::DocumentPresenter;
}
} // namespace

DocumentPresenter::DocumentPresenter(const Object& document)
    : document_(document)
{
}

bool DocumentPresenter::isValid() const
{
    return document_.is<PaintData::DataDocument>();
}

// When reading the array fails part way, the sets gathered until then are still sorted and
// returned.
QList<Object> DocumentPresenter::collect(bool usedOnly, bool unsorted) const
{
    QList<Object> out;
    QVX_RUN_LOGGED(channel(), {
        for (auto [it, end] = document_.objects("materials"); it != end; ++it) {
            if (!usedOnly || MaterialPresenter(*it).isUsed())
                out.append(*it);
        }
    });
    if (!unsorted) {
        // Used sets come before unused ones, and the name decides only within each group: used
        // "body", unused "Arm" and used "Cloth" become "body", "Cloth", "Arm". std::sort is not
        // stable, so sets whose names differ only in case have no guaranteed order.
        std::sort(out.begin(), out.end(), [](const Object& a, const Object& b) {
            const MaterialPresenter left(a);
            const MaterialPresenter right(b);
            // A set whose state cannot be read counts as used, so a failure inside the comparison
            // does not escape from the sort.
            const bool leftUsed = QVX_READ_OR(channel(), true, left.isUsed());
            const bool rightUsed = QVX_READ_OR(channel(), true, right.isUsed());
            if (leftUsed != rightUsed)
                return leftUsed;
            return QString::compare(left.sceneMaterialName(), right.sceneMaterialName(), Qt::CaseInsensitive) < 0;
        });
    }
    return out;
}

QList<Object> DocumentPresenter::materials(bool unsorted) const
{
    return collect(false, unsorted);
}

QList<Object> DocumentPresenter::usedMaterials(bool unsorted) const
{
    return collect(true, unsorted);
}

Object DocumentPresenter::materialByName(const QString& name) const
{
    // The lambda is called on the spot, which makes the whole loop one expression whose failures
    // the macro can catch.
    return QVX_READ_OR(channel(), Object(), [&] {
        for (auto [it, end] = document_.objects("materials"); it != end; ++it) {
            const MaterialPresenter material(*it);
            // An unused set with the right name is passed over and the search goes on, unlike in
            // materialByUid. The comparison is case-sensitive, though the display order ignores
            // case.
            if (material.isValid() && material.isUsed() && material.sceneMaterialName() == name)
                return *it;
        }
        return Object();
    }());
}

Object DocumentPresenter::materialByUid(quint64 uid) const
{
    return QVX_READ_OR(channel(), Object(), [&] {
        // The typed array gives direct access to the uid; an Object is fetched only for the match.
        const auto& materials = document_.as<PaintData::DataDocument>()->materials;
        int32_t index = 0;
        for (const PaintData::DataMaterial* material : materials) {
            if (material && material->sceneMaterialUID == uid) {
                const Object found = document_.getObjectAt("materials", index);
                // The first uid match ends the search: when that set is unused the result is null,
                // even if a later set has the same uid.
                return MaterialPresenter(found).isUsed() ? found : Object();
            }
            // Null entries are counted too, so that the index stays in step with the "materials"
            // array that getObjectAt reads.
            ++index;
        }
        return Object();
    }());
}

QString DocumentPresenter::sceneMaterialName(quint64 uid) const
{
    const Object material = materialByUid(uid);
    return material.isValid() ? MaterialPresenter(material).sceneMaterialName() : QString();
}

int DocumentPresenter::normalMapSyscoord() const
{
    return QVX_READ_OR(channel(), 1, document_.getPrimitive("normalMapSyscoord").enumValue().value);
}

void DocumentPresenter::setNormalMapSyscoord(int value, DataModifier* modifier)
{
    // The number is wrapped as an enumeration value because the getter reads it back through
    // enumValue.
    QVX_SET_PRIMITIVE(
        modifier, document_, QStringLiteral("normalMapSyscoord"), Primitive(PaintData::EnumBase(value)), channel());
}

int DocumentPresenter::tangentSpaceMode() const
{
    return QVX_READ_OR(channel(), 0, document_.getPrimitive("tangentSpaceMode").enumValue().value);
}

void DocumentPresenter::setTangentSpaceMode(int value, DataModifier* modifier)
{
    QVX_SET_PRIMITIVE(
        modifier, document_, QStringLiteral("tangentSpaceMode"), Primitive(PaintData::EnumBase(value)), channel());
}

} // namespace Qvx

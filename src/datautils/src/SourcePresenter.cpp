/*
 * Classifies one source object by its exact class and reads the members which that kind carries.
 * The mode, the procedural object and the resource URL branch on sourceType(), while tweaks and
 * image inputs go through procedural(), so a source of another kind yields an empty range. Nothing
 * is cached: each call looks at the object as it stands at that moment.
 */
#include "datautils/src/SourcePresenter.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataUtilsChannels.h"
#include "paintdata/src/DataSources.h"

namespace Qvx {

using namespace PaintData;

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::SourcePresenter;
}

ObjectSlot::ObjectRange arrayOfProcedural(const Object& procedural, const char* member)
{
    // A source that is not procedural arrives here as a null handle; answering early keeps that
    // ordinary case from being logged as a failure.
    if (!procedural.isValid())
        return ObjectSlot::ObjectRange();
    return QVX_READ_OR(channel(), ObjectSlot::ObjectRange(), procedural.objects(member));
}

} // namespace

SourcePresenter::SourcePresenter(const Object& source)
    : source_(source)
{
}

SourcePresenter::SourceType SourcePresenter::sourceType() const
{
    if (!source_.isValid())
        return InvalidSource;
    if (source_.is<DataSourceUniform>())
        return UniformSource;
    if (source_.is<DataSourceBitmap>())
        return BitmapSource;
    if (source_.is<DataSourceProcedural>())
        return ProceduralSource;
    if (source_.is<DataSourceReference>())
        return ReferenceSource;
    return InvalidSource;
}

bool SourcePresenter::hasMode() const
{
    const SourceType type = sourceType();
    return type == ProceduralSource || type == ReferenceSource;
}

int32_t SourcePresenter::mode() const
{
    switch (sourceType()) {
    case ProceduralSource:
    case ReferenceSource:
        return QVX_READ_OR(channel(), 0, source_.getIntValue("mode"));
    case UniformSource:
    case BitmapSource:
        return 2;
    default:
        return 0;
    }
}

void SourcePresenter::setMode(int32_t mode)
{
    // The kind is not tested here; hasMode() tells beforehand whether the source has this member.
    QVX_RUN_LOGGED(channel(), source_.setPrimitive("mode", Primitive(EnumBase(mode))));
}

Object SourcePresenter::procedural() const
{
    if (sourceType() != ProceduralSource)
        return Object();
    return QVX_READ_OR(channel(), Object(), source_.getObject("procedural"));
}

QString SourcePresenter::resourceUrl() const
{
    // The lambda runs inside the macro's expression, so a failure in any of its reads ends in the
    // same empty string as an absent resource.
    return QVX_READ_OR(channel(), QString(), [&] {
        const SourceType type = sourceType();
        if (type == ProceduralSource) {
            const Object held = source_.getObject("procedural");
            if (held.isValid())
                return QString::fromStdString(held.getByteArray("urlToTvsRes"));
        } else if (type == BitmapSource) {
            const Object held = source_.getObject("bitmap");
            if (held.isValid())
                return QString::fromStdString(held.getByteArray("urlToBitmapRes"));
        }
        return QString();
    }());
}

ObjectSlot::ObjectRange SourcePresenter::tweaks() const
{
    return arrayOfProcedural(procedural(), "tweaks");
}

ObjectSlot::ObjectRange SourcePresenter::sourcesInputs() const
{
    return arrayOfProcedural(procedural(), "sourcesInputs");
}

Object SourcePresenter::hardnessTweak() const
{
    return QVX_READ_OR(channel(), Object(), [&] {
        auto [it, end] = tweaks();
        for (; it != end; ++it) {
            // Null entries are passed over before the identifier is read.
            if (it->isValid() && it->getByteArray("identifier") == "hardness")
                return *it;
        }
        return Object();
    }());
}

} // namespace Qvx

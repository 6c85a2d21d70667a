/*
 * Rewrites one bitmap URL across a document walk: each visited object is tested, and a match is
 * changed through the modifier.
 */
#include "datautils/src/DataBitmapUpdateVisitor.h"

#include "data/src/Object.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/ObjectSlot.h"
#include "paintdata/src/DataSharedValues.h"

namespace Qvx {

DataBitmapUpdateVisitor::DataBitmapUpdateVisitor(const QString& oldUrl, const QString& newUrl, DataModifier* modifier)
    : newUrl_(newUrl)
    , modifier_(modifier)
    , oldUrl_(oldUrl)
{
}

DataBitmapUpdateVisitor::~DataBitmapUpdateVisitor() = default;

bool DataBitmapUpdateVisitor::beginObject(const Object& object)
{
    // Other objects are entered, since bitmaps may lie below them.
    if (!object.is<PaintData::DataBitmap>())
        return true;
    const QString member = QStringLiteral("urlToBitmapRes");
    const ObjectSlot slot(object, member);
    if (!slot.isValid())
        return false;
    // The read is inside the logged block too, so a failing read or write skips this bitmap only.
    // Without a modifier nothing is written.
    QVX_RUN_LOGGED(DataUtilsChannel::MaterialPresenter, {
        if (QString::fromStdString(object.getByteArray(member.toStdString())) == oldUrl_ && modifier_)
            modifier_->setPrimitive(object, member, Primitive(newUrl_.toStdString()), QString());
    });
    return true;
}

bool DataBitmapUpdateVisitor::beginStruct(const Struct&)
{
    return false;
}

} // namespace Qvx

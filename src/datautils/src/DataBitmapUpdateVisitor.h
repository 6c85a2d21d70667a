#pragma once

#include "data/src/IDataVisitor.h"

#include <QString>

namespace Qvx {

class DataModifier;

// Points every DataBitmap met in a walk whose "urlToBitmapRes" is `oldUrl` at `newUrl`, one setPrimitive on the
// modifier each. It never enters structs: bitmaps hang from object members and object arrays. A failure at one
// bitmap is logged on "Material Presenter" and the walk goes on.
class DataBitmapUpdateVisitor : public IDataVisitor
{
public:
    DataBitmapUpdateVisitor(const QString& oldUrl, const QString& newUrl, DataModifier* modifier);
    ~DataBitmapUpdateVisitor() override;

    bool beginObject(const Object& object) override;
    bool beginStruct(const Struct& value) override;

private:
    QString newUrl_;
    DataModifier* modifier_;
    QString oldUrl_;
};

} // namespace Qvx

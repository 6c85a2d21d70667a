#include "datapreset/src/PresetContent.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"

namespace Qvx {

Object createPresetRoot(DataContext& context, const QString& rootClass, const QString& member, const Object& content)
{
    // Nothing to keep: such a preset could never be saved.
    if (content.isNull())
        return Object();
    try {
        Object root = context.createObject(rootClass.toStdString());
        if (root.isNull())
            return Object();
        root.setObject(member.toStdString(), content.clone(&context));
        return root;
    } catch (const DataException&) {
        return Object();
    }
}

} // namespace Qvx

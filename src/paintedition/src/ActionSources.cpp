#include "paintedition/src/ActionSources.h"

#include "datautils/src/ToolPresenter.h"
#include "datautils/src/ToolSourceEdits.h"

namespace Qvx {

bool prepareActionSources(const Object& action, bool maskOrSelection)
{
    const ToolPresenter presenter(action);
    const ObjectSlot transparent = presenter.sourceTransparentSlot();
    if (transparent.isValid()) {
        Object owner = transparent.owner();
        const std::string member = transparent.memberName().toStdString();
        if (owner.arraySize(member) > 1) {
            const Object first = owner.getObjectAt(member, 0);
            owner.clearArray(member);
            owner.appendObject(member, first);
        }
    }
    if (!maskOrSelection)
        return true;
    return reduceToSingleSource(action);
}

} // namespace Qvx

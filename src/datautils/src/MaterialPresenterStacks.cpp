// The shader stack layout of a texture set: MaterialPresenter::applyShaderStacks.

#include "data/src/DataContext.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"

#include <QObject>
#include <algorithm>
#include <set>
#include <vector>

namespace Qvx {

namespace {

// The runtime-property change flag: the "used" marks changed.
constexpr uint32_t runtimePropertyChanged = 2048;

// The channel types a declaration names. An id that names no channel, or names the mask (type 0, which no stack
// can hold), is logged and skipped.
std::set<int> declaredChannelTypes(const ShaderStackDeclaration& declaration)
{
    std::set<int> types;
    for (const QVariantMap& entry : declaration.channels) {
        const QString id = entry.value(QStringLiteral("id")).toString();
        bool ok = false;
        const int type = channelTypeFromName(id, Object(), &ok);
        if (!ok || type == 0) {
            logError(DataUtilsChannel::MaterialPresenter, QObject::tr("Unknown channel id '%1'").arg(id));
            continue;
        }
        types.insert(type);
    }
    return types;
}

// Straight on the stack: drops the channels not wanted (last first, so indices stay valid), then appends the
// wanted types it lacks.
void synchronizeChannels(Object stack, const std::set<int>& wanted)
{
    std::vector<int> current;
    for (std::size_t i = 0; i < stack.arraySize("channels"); ++i)
        current.push_back(ChannelPresenter::create(stack.getObjectAt("channels", static_cast<int32_t>(i))).type());
    for (std::size_t i = current.size(); i-- > 0;) {
        if (!wanted.count(current[i]))
            stack.removeAt("channels", i);
    }
    for (const int type : wanted) {
        if (std::find(current.begin(), current.end(), type) == current.end())
            stack.appendObject("channels", createChannel(stack, type));
    }
}

} // namespace

void MaterialPresenter::applyShaderStacks(const QList<const ShaderStackDeclaration*>& declarations)
{
    for (std::size_t i = 0; i < material_.arraySize("stacks"); ++i)
        MaterialStackPresenter(material_.getObjectAt("stacks", static_cast<int32_t>(i))).setUsed(false);

    DataModifier modifier;
    modifier.startMacro(QString());
    DataContext& context = *material_.context();
    if (declarations.isEmpty()) {
        Object stack = defaultStack();
        if (stack.isNull()) {
            stack = createMaterialStack(context, std::string());
            modifier.addObject(material_, QStringLiteral("stacks"), 0, stack);
        }
        MaterialStackPresenter(stack).setUsed(true);
    } else {
        for (const ShaderStackDeclaration* declaration : declarations) {
            const std::string name = declaration->id.toUtf8().toStdString();
            Object stack = this->stack(name);
            if (stack.isNull()) {
                stack = createMaterialStack(context, name);
                modifier.addObject(material_, QStringLiteral("stacks"), -1, stack);
            }
            MaterialStackPresenter(stack).setUsed(true);
            synchronizeChannels(stack, declaredChannelTypes(*declaration));
        }
    }
    modifier.endMacro();

    for (std::size_t i = 0; i < material_.arraySize("stacks"); ++i)
        material_.getObjectAt("stacks", static_cast<int32_t>(i)).notifyMember(runtimePropertyChanged, std::string());
    material_.notifyMember(runtimePropertyChanged, std::string());
}

} // namespace Qvx

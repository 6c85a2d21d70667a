/*
 * Answers questions about one stack of a texture set from the handle given at construction,
 * keeping no copy of what it reads, so each call sees the current data. What belongs to the
 * texture set is found by climbing from the stack to its DataMaterial and asking a temporary
 * MaterialPresenter. The format lookup builds on the channel search, and the used mark is the one
 * thing written here.
 */
#include "datautils/src/MaterialStackPresenter.h"

#include "datautils/src/ChannelTypes.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/MaterialPresenter.h"
#include "paintdata/src/DataDocument.h"

namespace Qvx {

namespace {
const QString usedKey = QStringLiteral("used");
} // namespace

MaterialStackPresenter::MaterialStackPresenter(const Object& stack)
    : stack_(stack)
{
}

bool MaterialStackPresenter::isValid() const
{
    return stack_.is<PaintData::DataMaterialStack>();
}

QString MaterialStackPresenter::label() const
{
    return QString::fromStdString(stack_.getByteArray("label"));
}

bool MaterialStackPresenter::isDefault() const
{
    return label().isEmpty();
}

QString MaterialStackPresenter::displayName(const QString& separator) const
{
    const QString own = label();
    const QString material = materialName();
    return own.isEmpty() ? material : material + separator + own;
}

QString MaterialStackPresenter::materialName() const
{
    return MaterialPresenter(MaterialPresenter::findMaterial(stack_)).sceneMaterialName();
}

quint64 MaterialStackPresenter::materialUid() const
{
    return MaterialPresenter(MaterialPresenter::findMaterial(stack_)).sceneMaterialUid();
}

QList<Object> MaterialStackPresenter::channels() const
{
    return stackChannels(stack_);
}

int MaterialStackPresenter::channelTypes() const
{
    return static_cast<int>(stackChannelTypes(stack_));
}

Object MaterialStackPresenter::channel(int types) const
{
    return QVX_READ_OR(DataUtilsChannel::MaterialStackPresenter, Object(), [&] {
        for (auto [it, end] = stack_.objects("channels"); it != end; ++it) {
            // The mask may hold several types: with types = 6, a channel of type 2 matches because
            // 2 & 6 is 2, while one of type 8 does not. Invalid elements are passed over before
            // their type is read.
            if (it->isValid() && (it->getIntValue("type") & types) != 0)
                return *it;
        }
        return Object();
    }());
}

int MaterialStackPresenter::channelFormat(int types) const
{
    return QVX_READ_OR(DataUtilsChannel::MaterialStackPresenter, noTextureFormat, [&] {
        // channel() turns its own failures into a null object, so they end in noTextureFormat here
        // too.
        const Object found = channel(types);
        return found.isValid() ? found.getIntValue("format") : noTextureFormat;
    }());
}

bool MaterialStackPresenter::isMaskStack() const
{
    const QList<Object> all = channels();
    if (all.size() != 1)
        return false;
    const int format = all.front().getIntValue("format");
    return format == 1 || format == 3 || format == 5 || format == 7;
}

bool MaterialStackPresenter::isUsed() const
{
    // A stack outside a texture set gives a null handle, on which isUsed() fails rather than
    // answering false.
    return MaterialPresenter(MaterialPresenter::findMaterial(stack_)).isUsed()
        && stack_.property(usedKey, true).toBool();
}

void MaterialStackPresenter::setUsed(bool used)
{
    // Sends no notification; a caller that changes marks tells the watchers itself, as
    // applyShaderStacks does at its end.
    stack_.setProperty(usedKey, used, false);
}

Object MaterialStackPresenter::findStack(const Object& object)
{
    return findAncestor(object, [](const Object& o) { return o.is<PaintData::DataMaterialStack>(); });
}

} // namespace Qvx

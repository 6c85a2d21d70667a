/*
 * Presents one channel by its type, with or without an actual channel object behind it. Type
 * labels, the default format and the user-channel tests need only the type. Format and user name
 * go through Impl_::resolved(), which may first look the channel up in the stack. Labels and the
 * identifier prefer the user name and fall back to text derived from the type.
 */
#include "datautils/src/ChannelPresenter.h"

#include "datautils/src/ChannelTypes.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataDocument.h"

namespace Qvx {

namespace {
// Bits 14 to 21, eight channel types in all.
constexpr uint32_t userChannels = 0x3FC000u;
} // namespace

struct ChannelPresenter::Impl_
{
    int type = 0;
    Object stack;
    // Once resolved from the stack it is kept: later calls do not search again.
    mutable Object channel;

    // Only a successful lookup is kept; while the stack has no channel of this type, each call
    // searches again.
    const Object& resolved() const
    {
        if (!channel.isValid() && stack.isValid()) {
            Object found = MaterialStackPresenter(stack).channel(type);
            if (found.isValid())
                channel = std::move(found);
        }
        return channel;
    }
};

ChannelPresenter::ChannelPresenter()
    : impl_(std::make_unique<Impl_>())
{
}

// Moving leaves the source without its Impl_, so it may then only be assigned to or destroyed.
ChannelPresenter::ChannelPresenter(ChannelPresenter&& other) noexcept = default;
ChannelPresenter& ChannelPresenter::operator=(ChannelPresenter&& other) noexcept = default;
ChannelPresenter::~ChannelPresenter() = default;

// An object that is not a DataChannel yields type 0, which isValid() reports as false.
ChannelPresenter ChannelPresenter::create(const Object& channel)
{
    ChannelPresenter presenter;
    if (channel.is<PaintData::DataChannel>()) {
        presenter.impl_->channel = channel;
        presenter.impl_->type = channel.getIntValue("type");
    }
    return presenter;
}

ChannelPresenter ChannelPresenter::createForType(int type)
{
    ChannelPresenter presenter;
    presenter.impl_->type = type;
    return presenter;
}

ChannelPresenter ChannelPresenter::createForType(int type, const Object& stack)
{
    ChannelPresenter presenter = createForType(type);
    if (stack.isValid())
        presenter.impl_->stack = stack;
    return presenter;
}

int ChannelPresenter::type() const
{
    return impl_->type;
}

// Looks at the type only; a valid presenter may still have no channel, which hasChannel() tells.
bool ChannelPresenter::isValid() const
{
    return impl_->type != 0;
}

bool ChannelPresenter::hasChannel() const
{
    return impl_->resolved().isValid();
}

Object ChannelPresenter::channel() const
{
    return impl_->resolved();
}

int ChannelPresenter::format() const
{
    return impl_->resolved().getIntValue("format");
}

// A type missing from the channel table falls back to L8.
int ChannelPresenter::defaultFormat() const
{
    const PaintData::DataChannelTypeInfo* info = PaintData::channelTypeInfo(static_cast<uint32_t>(impl_->type));
    return info ? info->defaultFormat : PaintData::DataChannelFormat_L8;
}

QString ChannelPresenter::userName() const
{
    const Object& channel = impl_->resolved();
    return channel.isValid() ? QString::fromStdString(channel.getByteArray("userName")) : QString();
}

bool ChannelPresenter::hasUserName() const
{
    return !userName().isEmpty();
}

QString ChannelPresenter::label() const
{
    const QString name = userName();
    return name.isEmpty() ? typeLabel() : name;
}

// A user name is cut to six characters and lowercased: "Roughness" becomes "roughn".
QString ChannelPresenter::shortLabel() const
{
    const QString name = userName();
    return name.isEmpty() ? channelTypeLabel(static_cast<uint32_t>(impl_->type), true) : name.left(6).toLower();
}

QString ChannelPresenter::typeLabel() const
{
    return channelTypeLabel(static_cast<uint32_t>(impl_->type), false);
}

QString ChannelPresenter::identifier() const
{
    const QString name = userName();
    return name.isEmpty() ? QString(channelIdentifier(impl_->type)) : name;
}

bool ChannelPresenter::isUserChannel() const
{
    return (static_cast<uint32_t>(impl_->type) & userChannels) != 0;
}

// Numbers the user channels from 0 by their highest set bit: 0x4000 is bit 14 and gives 0,
// 0x200000 is bit 21 and gives 7. The check for a user channel comes first because the loop ends
// only on a set bit.
int ChannelPresenter::userChannelIndex() const
{
    if (!isUserChannel())
        return -1;
    int highest = 31;
    while (!(static_cast<uint32_t>(impl_->type) & (1u << highest)))
        --highest;
    return highest - 14;
}

} // namespace Qvx

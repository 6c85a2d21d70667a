#pragma once

#include "data/src/Object.h"

#include <QString>
#include <memory>

namespace Qvx {

// The view over one channel of a stack that works before the channel exists: a type alone, a type looked up
// in a stack (found on first need and then kept), or a DataChannel object. Catches nothing: `format` on a
// channel that does not resolve raises "Null object access"; callers test `hasChannel` first and fall back to
// `defaultFormat`. Moved, never copied. GUI thread only.
class ChannelPresenter
{
public:
    // A DataChannel object (its type read from it); type 0 for a null handle or another class.
    static ChannelPresenter create(const Object& channel);
    static ChannelPresenter createForType(int type);
    // The stack is kept only when valid.
    static ChannelPresenter createForType(int type, const Object& stack);

    ChannelPresenter(ChannelPresenter&& other) noexcept;
    ChannelPresenter& operator=(ChannelPresenter&& other) noexcept;
    ~ChannelPresenter();

    int type() const;
    // The type is not 0; the handles play no part.
    bool isValid() const;
    bool hasChannel() const;
    // The resolved channel; null when it does not resolve.
    Object channel() const;
    int format() const;
    int defaultFormat() const;
    bool hasUserName() const;
    // The user name, else the translated long label of the type.
    QString label() const;
    // The user name's first six characters in lower case, else the translated short label.
    QString shortLabel() const;
    QString typeLabel() const;
    // The user name, else the type's identifier.
    QString identifier() const;
    bool isUserChannel() const;
    // 0 for user0 ... 7 for user7; -1 for any other type.
    int userChannelIndex() const;

private:
    ChannelPresenter();
    QString userName() const;

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

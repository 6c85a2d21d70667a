#pragma once

#include "data/src/Object.h"

#include <QList>
#include <QString>

namespace Qvx {

// The presenter of one stack of a texture set (a DataMaterialStack): its label and display name, its channels
// and their formats, whether it is in use, and the way up from any object to its stack.
// `channel` and `channelFormat` catch the data framework's failures and log them on "Material Stack
// Presenter"; `label`, `isDefault`, `displayName`, `channels`, `channelTypes`, `isMaskStack` and `isUsed` let
// them through: test `isValid` first. GUI thread only.
class MaterialStackPresenter
{
public:
    explicit MaterialStackPresenter(const Object& stack);

    // Exactly a DataMaterialStack.
    bool isValid() const;
    const Object& object() const { return stack_; }

    QString label() const;
    // The texture set's main stack: an empty label.
    bool isDefault() const;
    // The texture set's name, followed by `separator` and the label for a labelled stack.
    QString displayName(const QString& separator) const;
    QString materialName() const;
    quint64 materialUid() const;

    // The DataChannel elements of "channels", in array order.
    QList<Object> channels() const;
    int channelTypes() const;
    // The first channel whose type shares a bit with `types`; null when none does.
    Object channel(int types) const;
    // That channel's format; 9 when there is none.
    int channelFormat(int types) const;
    // A single channel of a one-component format.
    bool isMaskStack() const;

    // The texture set is used and so is the stack (an absent "used" flag counts as used).
    bool isUsed() const;
    // A runtime flag: not saved, not undoable, not notified.
    void setUsed(bool used);

    // The object itself when it is exactly a DataMaterialStack, else its nearest such parent; null when none.
    static Object findStack(const Object& object);

private:
    Object stack_;
};

} // namespace Qvx

#pragma once

#include "data/src/Object.h"

#include <QUndoCommand>
#include <QVariant>

namespace Qvx {

// Assigns a runtime (unsaved) property of an object, with notification, by the same swap rule as the member
// setters. Consecutive assignments of one key of one object merge into the first.
class AdditionalDataSetValue : public QUndoCommand
{
public:
    static constexpr int CommandId = 2;

    AdditionalDataSetValue(const Object& target, const QString& key, const QVariant& value, const QString& text,
        QUndoCommand* parent = nullptr);

    void undo() override { swap(); }
    void redo() override { swap(); }
    int id() const override { return CommandId; }
    bool mergeWith(const QUndoCommand* other) override;

    const QString& key() const { return key_; }
    const QVariant& storedValue() const { return stored_; }

private:
    void swap();

    QString key_;
    QVariant stored_;
    Object target_;
};

} // namespace Qvx

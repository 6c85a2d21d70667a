#pragma once

#include "data/src/Object.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>
#include <string>

namespace Qvx {

class ObjectWatcher;

// Tells whether the user is editing right now: set when the stacks of the used texture sets change, cleared
// 300 ms after the last change. The watched set is fixed at construction. Main thread only.
class RealTimeEditionTracker : public QObject
{
    Q_OBJECT

public:
    explicit RealTimeEditionTracker(const Object& root);
    ~RealTimeEditionTracker() override;

    // Every DataMaterial member but "stacks", in declaration order.
    static const QList<std::string>& materialIgnoredMembers();

    QTimer quietTimer;
    bool editing = false;

public slots:
    void onTimeout();
    void onDataChanged(const Qvx::Object& object);

private:
    QList<QSharedPointer<ObjectWatcher>> watchers_;
};

} // namespace Qvx

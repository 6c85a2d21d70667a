#pragma once

// The base of every baker: it names its kind. Bakers live on the thread that bakes them.

#include <QObject>
#include <QString>

namespace Qvx::Baking {

class Baker : public QObject
{
    Q_OBJECT

public:
    Baker() = default;

    // A short lower-case word for the kind of baker ("aofrommesh", "position").
    virtual QString identifier() const = 0;
};

} // namespace Qvx::Baking

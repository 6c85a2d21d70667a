#pragma once

#include <QString>
#include <QStringList>

namespace Qvx {

// One bitmap format as FreeImage describes it.
struct ImageFileFormat
{
    QString name; // FreeImage's short name, "PNG"
    QString description;
    QStringList extensions; // first extension first

    bool isEmpty() const { return name.isEmpty(); }
};

} // namespace Qvx

#pragma once

// The path-tracer service as the display settings reach it: its settings document keeps one path-tracer
// material per shader instance ("mdls", at the instance's index) and the dome environment. The path tracer
// installs its service; until then instance() is null and every path-tracer step of the display settings is
// skipped (a null material is passed on).
//
// Main thread only.
#include "data/src/Object.h"

#include <QObject>

namespace Qvx {

class IRayService_ : public QObject
{
    Q_OBJECT

public:
    // Null while no path tracer is installed.
    static IRayService_* instance();
    // Not owned; the service unsets itself before it goes.
    static void setInstance(IRayService_* service);

    // The root of the path-tracer settings document; null without one.
    virtual Object settingsRoot() const = 0;
    // Appends a copy of "mdls"[index] and answers its index; 0 when that fails (logged on "Iray Service").
    virtual int copyMdlMaterial(int index) = 0;
    // Removes "mdls"[index]; a failure is logged on "Iray Service".
    virtual void removeMdlMaterial(int index) = 0;

signals:
    // The path-tracer settings of the open project were (re)loaded.
    void settingsLoaded();
};

} // namespace Qvx

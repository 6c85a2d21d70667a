#pragma once

#include "k7script/src/NameChooser.h"

#include <QString>

namespace Qvx {

class MemorySettings;

// What the project keeps for plug-ins: one settings store per plug-in name, loaded from the project on first
// use and saved with it; a change to a store makes the project report unsaved changes.
//
// Main thread only.
class PluginsDocument
{
public:
    virtual ~PluginsDocument() = default;

    // The store of `name`, never null. When the project holds nothing under `name` and `chooser` is set, the
    // data of the name it picks is loaded instead.
    virtual MemorySettings* pluginSettings(const QString& name, const NameChooser& chooser) = 0;
};

} // namespace Qvx

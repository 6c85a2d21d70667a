#pragma once

// From a preset URL to output maps, and the resource lookups the presets use: stored presets by URL (with
// their restore from the project's cache) and the project's mesh scene.
//
// Threads: any thread; the resources manager locks its own tables and a stored preset is read under its
// resource read lock.

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"
#include "export/src/ExportMaps.h"

#include <QUrl>

namespace Qvx {

class ResourceContext;
class ResourceExportPreset;
class ResourceScene;
class ResourceUrl;

// The output maps of the preset `presetUrl` for `stack`: a stored preset's maps as stored (no overrides), else
// what the registered virtual preset makes. An unknown URL or a damaged preset is logged on "ExportPreset"
// and gives the maps gathered so far.
PresetOutputMaps presetOutputMaps(const QUrl& presetUrl, const Object& stack, const ExportConfig& config);

// The stored preset of `url`, restored from the project's cache when its version is gone; failing that, the
// preset of the same path without version. Null for other URLs.
ResourceExportPreset* findExportPreset(const QUrl& url);

// The first export-preset resource of `url` (the resources manager's search with `mode`); with mode 1 a
// versioned URL that matches nothing is restored from the project's cache.
ResourceExportPreset* findExportPresetByUrl(const ResourceUrl& url, int mode);
// The same search without restoring, for callers that must not create resources.
ResourceExportPreset* findExportPresetByUrlWithoutRestore(const ResourceUrl& url, int mode);
// As above for a URL read in `context` (relative URLs) or absolute.
ResourceExportPreset* findExportPresetByUrlWithoutRestore(const QUrl& url, ResourceContext* context, int mode);

// The copy of a versioned preset kept by the orphanage, rebuilt from the version data a project archive
// carries when there is none yet. Null without version, orphanage or data.
ResourceExportPreset* restoreExportPresetFromCache(const ResourceUrl& url);

// The mesh-scene resource of `url`; null when none.
ResourceScene* findSceneResourceByUrl(const ResourceUrl& url, int mode = 0);

} // namespace Qvx

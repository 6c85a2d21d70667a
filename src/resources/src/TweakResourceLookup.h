#pragma once

// The resources a shader tweak, a shader definition or a texture-set definition names by text: an image, a
// procedural material or a tool preset. The three kinds are told apart by their class names, so this module
// links none of the preset modules; the preset module installs its own lookup for its file extension.
//
// Threads: the calling thread (the GUI thread in practice); the registry locks itself. The preset lookup is
// installed once at start-up, before any lookup runs.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace Qvx {

class AbstractResource;
class ResourceUrl;

// An image ("Qvx::ResourceImage"), procedural material ("Qvx::ResourceTavrel") or preset
// ("Qvx::ResourcePreset").
bool isTweakResourceKind(const QObject* resource);

// The resource named by `text`: a resource URL that findResourceAmongTweakKinds answers, else the first
// registered resource of the three kinds whose name, else whose label, equals the text; a match without usage
// flags wins over earlier ones that have some. Null when nothing matches; nothing is logged.
AbstractResource* findTweakResource(const QString& text);

// The resources of any context with the URL's path and version (outdated ones too), of the three kinds: the
// first, unless a later one lies in the context the URL's authority names. Null when there is none.
AbstractResource* findResourceAmongTweakKinds(const ResourceUrl& url);

// The lookup of a versioned tweak URL: any registered resource of the URL (outdated ones too); failing that,
// by the suffix of its version (case-sensitive), the preset lookup for the preset extensions, the procedural
// lookup for "tvar", the image lookup for the readable image suffixes, each allowed to restore a missing
// resource from the orphanage. Null otherwise.
AbstractResource* findVersionedTweakResource(const ResourceUrl& url);

// The typed preset lookup (mode 1 restores a missing versioned preset) and the preset file extensions; until
// the preset module installs them a preset URL finds nothing. An empty function uninstalls it.
using PresetUrlLookup = std::function<AbstractResource*(const ResourceUrl& url, int mode)>;
void setPresetUrlLookup(PresetUrlLookup lookup, const QStringList& extensions);
AbstractResource* findPresetResourceByUrl(const ResourceUrl& url, int mode);
QStringList presetFileExtensions();

} // namespace Qvx

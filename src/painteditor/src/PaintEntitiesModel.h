#pragma once

// A read-only tree of the paint editor's entities for the developer's explorer: the records from the
// application down (project, scene and its meshes, texture sets and their UV tiles, shaders), each entity's id
// and the type names of its components and tags, and the references between records as "ref: id( N )".
// A snapshot: it does not follow later changes. GUI thread only; the component and tag type tables are read
// under their own mutexes.

#include <QStandardItemModel>
#include <memory>

namespace Qvx {

struct ApplicationEntity;

// A new model of the application's entities; nothing is left behind when building fails.
std::unique_ptr<QStandardItemModel> buildEntityModel(const ApplicationEntity& application);

} // namespace Qvx

#pragma once

#include "resourcesdb/src/Database.h"

namespace Qvx::ResourcesDB {

// The one database behind every resource list of the program, made on first use and destroyed at exit. It
// indexes the resources of shelf and project contexts (kind 1) that are not outdated, have a usage and are
// no export preset. Each call makes it follow the current registry, so that a registry made after an
// earlier one was destroyed is the one listed.
//
// The creation is thread-safe; the database itself, like every database, is for the main thread only.
Database& sharedDatabase();

// The indexing rule of the shared database.
bool isListedResource(AbstractResource& resource);

} // namespace Qvx::ResourcesDB

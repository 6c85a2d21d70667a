#pragma once

// The lift shared by the preset documents that embed paint data under one member of their root (smart
// materials their layer group, smart masks their mask actions): the embedded tree goes through the paint-data
// chain from the version the root records, and the root then records the current one.

namespace Qvx {

class DynamicValue;

namespace PaintDataMigration {

// Lifts root[member] from the root's "preset_dataversion" (0 when missing or not a UInt) to the current
// paint-data version and stores that version as a UInt; answers whether a paint-data step ran. No user data
// reaches the paint-data steps. DataException `tooRecent` when the recorded version is newer than this software;
// the paint-data steps' own errors pass through. A root that is not a dictionary (a stored null document) is
// left for the binding to refuse.
bool liftEmbeddedPaintData(DynamicValue& root, const char* member, const char* tooRecent);

} // namespace PaintDataMigration
} // namespace Qvx

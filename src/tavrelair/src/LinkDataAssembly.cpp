/*
 * Hands a compiled assembly to the linker, wrapped in a record with the graph state's uid.
 */
#include "tavrelair/src/LinkDataAssembly.h"

#include "engines/materialengine/src/TavrelLinker.h"
#include "tavrelair/src/LinkTables.h"

namespace TavrelAir {
namespace Details {

bool LinkDataAssembly::push(LinkContext& context) const
{
    static_assert(sizeof(TavrelAssemblyRecord) == 32, "the linker's assembly record is 32 bytes");
    TavrelAssemblyRecord record {};
    record.kind = 0;
    // The record carries the address of the assembly's own bytes, not a copy, so they must stay in
    // place during the call.
    record.data = assembly.data();
    record.size = assembly.size();
    record.graphStateUid = context.graphStateUid;
    return tavrelLinkerHandlePushAssemblyEx(static_cast<TavrelLinkerHandle*>(context.linkerHandle), &record) == 0;
}

} // namespace Details
} // namespace TavrelAir

#include "iray/src/MDLTypeEnumMgr.h"

#include <string>
#include <unordered_map>

namespace Qvx {
namespace IRay {

class MDLTypeEnum;

struct MDLTypeEnumMgr::Impl_
{
    Context* context;
    // The MDL enumeration types met so far, by database name.
    std::unordered_map<std::string, std::weak_ptr<MDLTypeEnum>> enums;
};

MDLTypeEnumMgr::MDLTypeEnumMgr(Context* context)
    : impl_(new Impl_ { context, {} })
{
}

MDLTypeEnumMgr::~MDLTypeEnumMgr() = default;

} // namespace IRay
} // namespace Qvx

#include "iray/src/LightProfileMgr.h"

#include <string>
#include <unordered_map>

namespace Qvx {
namespace IRay {

class LightProfile;

struct LightProfileMgr::Impl_
{
    Context* context;
    // The light-profile elements the integration made, by database name.
    std::unordered_map<std::string, std::weak_ptr<LightProfile>> lightProfiles;
};

LightProfileMgr::LightProfileMgr(Context* context)
    : impl_(new Impl_ { context, {} })
{
}

LightProfileMgr::~LightProfileMgr() = default;

} // namespace IRay
} // namespace Qvx

#include "iray/src/MaterialInstanceMgr.h"

#include <QObject>
#include <string>
#include <unordered_map>

namespace Qvx {
namespace IRay {

class MaterialInstanceProxy;

// A QObject without parent: it watches the destruction of the proxies it hands out.
class MaterialInstanceMgr::Impl_ : public QObject
{
public:
    // The proxies handed out, by key, held weakly.
    std::unordered_map<std::string, std::weak_ptr<MaterialInstanceProxy>> proxies;
};

MaterialInstanceMgr::MaterialInstanceMgr(Context* context)
    : context_(context)
    , impl_(std::make_unique<Impl_>())
{
}

MaterialInstanceMgr::~MaterialInstanceMgr() = default;

} // namespace IRay
} // namespace Qvx

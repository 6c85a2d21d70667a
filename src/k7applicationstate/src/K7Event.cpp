#include "k7applicationstate/src/K7Event.h"

namespace Qvx {

K7Event::~K7Event() = default;

} // namespace Qvx

#pragma once

#include <QString>

namespace Qvx {

// The product's name as the user sees it in window and message-box titles.
QString productDisplayName();

} // namespace Qvx

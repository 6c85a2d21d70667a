#pragma once

namespace Qvx {
// Makes the shelf module's icons reachable under ":/shelf/icons/" (and so "style:shelf/icons/"); once per
// process, any thread.
void initShelfResources();
} // namespace Qvx

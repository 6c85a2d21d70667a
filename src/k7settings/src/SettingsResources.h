#pragma once

namespace Qvx {
// Makes the settings module's icons reachable under ":/k7settings/icons/" (and the banner's warning picture);
// once per process, any thread.
void initSettingsResources();
} // namespace Qvx

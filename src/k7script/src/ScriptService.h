#pragma once

namespace Qvx {

// A process-wide object that the native script objects of every plug-in share, kept once by the registry
// (ScriptServices) under its type.
class ScriptService
{
public:
    ScriptService() = default;
    virtual ~ScriptService();
    ScriptService(const ScriptService&) = delete;
    ScriptService& operator=(const ScriptService&) = delete;
};

} // namespace Qvx

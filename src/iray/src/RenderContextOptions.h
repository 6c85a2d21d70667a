#pragma once

// The named options of one render context of the path tracer, each with a typed getter and a setter that
// writes only a changed value (a value that cannot be read is written). Every read and write runs in its own
// transaction of the context; refused writes are logged. Made for one use on the thread that owns the scene
// renderer; no lock.

#include "ptsdk/Handle.h"
#include "ptsdk/IElements.h"

#include <string>

namespace Qvx {
namespace IRay {

class Context;
class IRayContext;

class RenderContextOptions
{
public:
    // Takes one more reference to the render context.
    RenderContextOptions(Context* context, ptsdk::IRender_context* renderContext);

    bool batchUpdateInterval(float& value) const;
    bool interactiveUpdateInterval(float& value) const;
    bool minSamplesPerUpdate(ptsdk::Uint32& value) const;
    // Enumerations: false also for a name outside the table; `value` then holds the table's "other" number.
    bool schedulerMode(int& value) const;
    bool uiResponsiveness(float& value) const;
    bool videoBitrate(ptsdk::Uint32& value) const;
    bool videoFormat(int& value) const;
    bool videoFramerate(ptsdk::Uint32& value) const;
    bool videoMaxLag(ptsdk::Uint32& value) const;
    bool videoMode(int& value) const;

    void setBatchUpdateInterval(float value);
    void setInteractiveUpdateInterval(float value);
    void setMinSamplesPerUpdate(ptsdk::Uint32 value);
    void setSchedulerMode(int value);
    void setUiResponsiveness(float value);
    void setVideoBitrate(ptsdk::Uint32 value);
    void setVideoFormat(int value);
    void setVideoFramerate(ptsdk::Uint32 value);
    void setVideoMaxLag(ptsdk::Uint32 value);
    void setVideoMode(int value);
    void setBridgeAddress(const std::string& value);
    void setBridgeSecurityToken(const std::string& value);

    bool getUint32Option(const char* name, ptsdk::Uint32& value) const;
    bool getFloat32Option(const char* name, float& value) const;
    bool getStringOption(const char* name, std::string& value) const;
    // True when the render context took the value.
    bool setUint32Option(const char* name, ptsdk::Uint32 value);
    bool setFloat32Option(const char* name, float value);
    bool setStringOption(const char* name, const std::string& value);
    bool setStringOption(const char* name, const char* value);
    bool setStringOptionIfChanged(const char* name, const std::string& value);

private:
    template <class V> bool getOption(const char* name, V& value) const;
    template <class V> bool setOption(const char* name, const char* typeName, const V& value, const std::string& text);
    bool getEnumOption(const char* name, int (*fromName)(const std::string&), int size, int& value) const;
    void setEnumOption(
        const char* name, int (*fromName)(const std::string&), const char* (*toName)(int), int size, int value);

    IRayContext* context_;
    ptsdk::Handle<ptsdk::IRender_context> renderContext_;
};

} // namespace IRay
} // namespace Qvx

/*
 * Reads and writes single named options of a render context, with a transaction guard held around
 * each access. The typed getters and setters end in two templates: getOption unpacks the stored
 * value, setOption builds a new typed value and hands it over. The setters bound to a fixed option
 * name first read the option and write only when the read fails or the values differ. Enumerations
 * travel as strings and pass through the name tables in both directions. Without a render context,
 * reads and writes return false before a transaction is opened.
 */
#include "iray/src/RenderContextOptions.h"

#include "iray/src/IRayContext.h"
#include "iray/src/LogMgr.h"
#include "iray/src/RemoteRenderingNames.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/Values.h"

#include <cstdio>

namespace Qvx {
namespace IRay {

namespace {

// Used both as the option's name and by setOption to recognise the option whose value must stay
// out of the log. Both uses have to compare equal, so keep the one constant.
constexpr const char* securityToken = "bridge_security_token";

// The sizes of the enumerations: a name outside reads as this number.
constexpr int schedulerModes = 2;
// Has to grow together with the name table: if a fifth format got number 4 while this stayed 4,
// getEnumOption would reject it because 4 < 4 is false.
constexpr int videoFormats = 4;
constexpr int videoModes = 3;

std::string floatText(float value)
{
    // The longest finite float needs a sign, 39 digits, the point and 6 decimals, 47 characters
    // plus the terminator, so 64 are enough.
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(value));
    return text;
}

} // namespace

RenderContextOptions::RenderContextOptions(Context* context, ptsdk::IRender_context* renderContext)
    : context_(toIRayContext(context))
{
    // The handle gives up one reference when it is destroyed. Taking one here balances that and
    // leaves the caller's own reference untouched.
    if (renderContext != nullptr)
        renderContext->retain();
    renderContext_ = renderContext;
}

// V is deduced from the caller's variable and selects how the stored data is unpacked. An option
// that is absent or does not unpack as V gives false.
template <class V> bool RenderContextOptions::getOption(const char* name, V& value) const
{
    if (!renderContext_)
        return false;
    // Declared before the option handle, so the handle is destroyed first, while the guard still
    // exists.
    TransactionGuard guard = TransactionGuard::read(context_);
    const ptsdk::Handle<const ptsdk::IData> option(renderContext_->get_option(name));
    // Reading into a local keeps the caller's variable unchanged on failure.
    V read {};
    if (!option || ptsdk::get_value(option.get(), read) != 0)
        return false;
    value = read;
    return true;
}

// `typeName` creates the value and V fills it, so the two must describe the same type. `text`
// serves only the log message.
template <class V>
bool RenderContextOptions::setOption(const char* name, const char* typeName, const V& value, const std::string& text)
{
    if (!renderContext_)
        return false;
    TransactionGuard guard = TransactionGuard::change(context_);
    const ptsdk::Handle<ptsdk::IData> made(
        guard.transaction() != nullptr ? guard->create<ptsdk::IData>(typeName) : nullptr);
    // A value that cannot be made or filled ends here without a message; only a refusal by the
    // render context is logged below.
    if (!made || ptsdk::set_value(made.get(), value) != 0)
        return false;
    if (renderContext_->set_option(name, made.get()) == 0)
        return true;
    // The token is a secret: the message names the option only.
    const std::string message = std::string("Fail to set option '") + name
        + (std::string(name) == securityToken ? "'" : "' to '" + text + "'");
    // The context pointer may be null here, because the constructor stores whatever toIRayContext
    // returns.
    if (context_ != nullptr && context_->logMgr())
        context_->logMgr()->warning(message);
    return false;
}

bool RenderContextOptions::getUint32Option(const char* name, ptsdk::Uint32& value) const
{
    return getOption(name, value);
}

bool RenderContextOptions::getFloat32Option(const char* name, float& value) const
{
    return getOption(name, value);
}

bool RenderContextOptions::getStringOption(const char* name, std::string& value) const
{
    return getOption(name, value);
}

bool RenderContextOptions::setUint32Option(const char* name, ptsdk::Uint32 value)
{
    return setOption(name, "Uint32", value, std::to_string(value));
}

bool RenderContextOptions::setFloat32Option(const char* name, float value)
{
    return setOption(name, "Float32", value, floatText(value));
}

bool RenderContextOptions::setStringOption(const char* name, const std::string& value)
{
    // Passed as a C string, so V is `const char*` here, while getStringOption reads back into a
    // std::string.
    return setOption(name, "String", value.c_str(), value);
}

// String literals select this overload. A null pointer is written as an empty string.
bool RenderContextOptions::setStringOption(const char* name, const char* value)
{
    return setStringOption(name, std::string(value != nullptr ? value : ""));
}

// True means that the option already held the value or that the write was accepted. An unreadable
// option is written even when `value` is empty.
bool RenderContextOptions::setStringOptionIfChanged(const char* name, const std::string& value)
{
    std::string current;
    if (getStringOption(name, current) && current == value)
        return true;
    return setStringOption(name, value);
}

bool RenderContextOptions::getEnumOption(
    const char* name, int (*fromName)(const std::string&), int size, int& value) const
{
    std::string text;
    if (!getStringOption(name, text))
        return false;
    // Assigned before the range check, so `value` changes even when the result is false. For the
    // video mode, "batch" gives 2 and true, an unknown name 3 and false.
    value = fromName(text);
    return value < size;
}

void RenderContextOptions::setEnumOption(
    const char* name, int (*fromName)(const std::string&), const char* (*toName)(int), int size, int value)
{
    int current = size;
    // A stored name outside the table never counts as equal, so it gets replaced. A number outside
    // the table is written as the table's fallback name: video mode 9 writes "streaming".
    if (getEnumOption(name, fromName, size, current) && current == value)
        return;
    setStringOption(name, toName(value));
}

namespace {

// Floats equal only when ordered and the same: a NaN is always written.
template <class V> bool same(bool read, const V& current, const V& value)
{
    return read && current == value;
}

} // namespace

// Defines a getter and its write-if-changed setter; KIND picks the typed accessors by token
// pasting. `same` takes `current` by reference, so it compares what the read stored, whatever
// order the arguments are evaluated in. The read flag matters for zero: with an unreadable option
// `current` is still 0, and setting 0 must write.
#define LIMNEX_NUMBER_OPTION(GET, SET, TYPE, KIND, NAME)                                                               \
    bool RenderContextOptions::GET(TYPE& value) const                                                                  \
    {                                                                                                                  \
        return get##KIND##Option(NAME, value);                                                                         \
    }                                                                                                                  \
    void RenderContextOptions::SET(TYPE value)                                                                         \
    {                                                                                                                  \
        TYPE current {};                                                                                               \
        if (!same(get##KIND##Option(NAME, current), current, value))                                                   \
            set##KIND##Option(NAME, value);                                                                            \
    }
LIMNEX_NUMBER_OPTION(batchUpdateInterval, setBatchUpdateInterval, float, Float32, "batch_update_interval")
LIMNEX_NUMBER_OPTION(
    interactiveUpdateInterval, setInteractiveUpdateInterval, float, Float32, "interactive_update_interval")
LIMNEX_NUMBER_OPTION(minSamplesPerUpdate, setMinSamplesPerUpdate, ptsdk::Uint32, Uint32, "min_samples_per_update")
LIMNEX_NUMBER_OPTION(uiResponsiveness, setUiResponsiveness, float, Float32, "ui_responsiveness")
LIMNEX_NUMBER_OPTION(videoBitrate, setVideoBitrate, ptsdk::Uint32, Uint32, "video_bitrate")
LIMNEX_NUMBER_OPTION(videoFramerate, setVideoFramerate, ptsdk::Uint32, Uint32, "video_framerate")
LIMNEX_NUMBER_OPTION(videoMaxLag, setVideoMaxLag, ptsdk::Uint32, Uint32, "video_maxlag")
#undef LIMNEX_NUMBER_OPTION

#define LIMNEX_ENUM_OPTION(GET, SET, TABLE, SIZE, NAME)                                                                \
    bool RenderContextOptions::GET(int& value) const                                                                   \
    {                                                                                                                  \
        return getEnumOption(NAME, TABLE##FromName, SIZE, value);                                                      \
    }                                                                                                                  \
    void RenderContextOptions::SET(int value)                                                                          \
    {                                                                                                                  \
        setEnumOption(NAME, TABLE##FromName, TABLE##Name, SIZE, value);                                                \
    }
LIMNEX_ENUM_OPTION(schedulerMode, setSchedulerMode, schedulerMode, schedulerModes, "scheduler_mode")
LIMNEX_ENUM_OPTION(videoFormat, setVideoFormat, videoFormat, videoFormats, "video_format")
LIMNEX_ENUM_OPTION(videoMode, setVideoMode, videoMode, videoModes, "video_mode")
#undef LIMNEX_ENUM_OPTION

void RenderContextOptions::setBridgeAddress(const std::string& value)
{
    // The result is dropped; a refused write shows only as the logged warning.
    setStringOptionIfChanged("bridge_address", value);
}

void RenderContextOptions::setBridgeSecurityToken(const std::string& value)
{
    setStringOptionIfChanged(securityToken, value);
}

} // namespace IRay
} // namespace Qvx

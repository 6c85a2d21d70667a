#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/ValueTraits.h"

#include <cstdint>

namespace TavrelAir {

class InputInstanceBase;
class OutputInvalidation;

// GUI widget codes of an input, the position of the `widget` text in this list.
enum GuiWidget : int
{
    WidgetNone = 0,
    WidgetSlider = 1,
    WidgetAngle = 2,
    WidgetColor = 3,
    WidgetToggleButton = 4,
    WidgetComboBox = 5,
    WidgetImage = 6,
};

// Channel usage names; a name's code is its position, 30 ("UNKNOWN") for any name not in the list.
constexpr int channelUsageCount = 31;
constexpr int unknownChannel = 30;
extern const char* const channelUsageNames[channelUsageCount];
int channelUsageCode(const char* name);

// What a package says of one input of a graph. Owned by its graph description, never changed after the
// description has been read; descriptions live in framework blocks (see `frameworkNew`).
class InputDescBase
{
public:
    InputDescBase() = default;
    InputDescBase(const InputDescBase&) = default;
    InputDescBase& operator=(const InputDescBase&) = delete;
    virtual ~InputDescBase();

    virtual bool isNumerical() const { return false; }
    virtual bool isImage() const { return false; }
    virtual bool isString() const { return false; }
    // Address of the default value of a numerical input; null for the others.
    virtual const void* getRawDefault() const { return nullptr; }
    virtual InputDescBase* clone() const = 0;
    // A new value holder for a graph instance; null when the block is not there.
    virtual InputInstanceBase* instantiate(OutputInvalidation* graphInstance) const = 0;

    int defaultChannel() const;
    string defaultChannelName() const;

    const void* defaultValueBytes() const { return getRawDefault(); }

    string identifier;
    std::uint32_t uid = 0;
    std::int32_t type = -1;
    string label;
    vector<std::uint32_t> alteredOutputUids;
    bool isSystem = false;
    string guiGroup;
    string guiDescription;
    bool showAsPin = false;
    std::int32_t guiWidget = WidgetNone;
    string guiVisibleIf;
    string userTag;
    vector<string> channelNames;
    vector<std::int32_t> channelUsages;
};

} // namespace TavrelAir

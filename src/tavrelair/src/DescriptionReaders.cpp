/*
 * Turns TinyXML elements of a package description into input, output and preset records. Order
 * matters across the calls: outputs have to be in the graph before inputs are parsed, because an
 * input looks up the outputs it alters and writes its uid into them, and inputs have to be there
 * before presets, which take type and identifier from them. Numerical inputs share one template
 * for their value fields, while parseInputElement adds the fields common to every kind.
 */
#include "tavrelair/src/DescriptionReaders.h"

#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputDescNumerical.h"
#include "tavrelair/src/InputDescString.h"
#include "tavrelair/src/ValueText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <tinyxml.h>

namespace TavrelAir {
namespace {

// The position of a name is the code widgetCode returns, so "color" gives 3. Reordering the table
// changes the codes stored in guiWidget.
const char* const widgetNames[] = { "", "slider", "angle", "color", "togglebutton", "combobox", "image" };

// A missing attribute counts as no match, and the comparison is exact and case-sensitive.
bool attributeIs(const TiXmlElement* element, const char* name, const char* text)
{
    const char* value = element->Attribute(name);
    return value && std::strcmp(value, text) == 0;
}

std::int32_t widgetCode(const char* text)
{
    if (!text)
        return WidgetNone;
    for (int i = 0; i < int(sizeof(widgetNames) / sizeof(widgetNames[0])); ++i) {
        if (std::strcmp(text, widgetNames[i]) == 0)
            return i;
    }
    return WidgetNone;
}

// Floor of the base-2 logarithm; 0 for 0 and 1.
std::int32_t log2Floor(std::uint32_t size)
{
    std::int32_t exponent = 0;
    // Each halving drops the remainder, so sizes between powers of two round down: 300 takes 8
    // halvings to reach 1 and gives 8, as 256 does.
    while (size > 1) {
        size /= 2;
        ++exponent;
    }
    return exponent;
}

template <class T> FrameworkPtr<InputDescBase> numerical(const TiXmlElement* input)
{
    return parseNumericalInput<T>(input);
}

} // namespace

// Text after the digits is ignored: "12px" reads as 12, while "px12" gives the preset.
std::int32_t readXmlInteger(const TiXmlElement* element, const char* name, std::int32_t preset)
{
    const char* text = element->Attribute(name);
    if (!text)
        return preset;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    bool negative = false;
    // The sign is consumed whichever it is. Only one is accepted, so "+-5" fails the digit test
    // below and gives the preset.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (*text < '0' || *text > '9')
        return preset;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Capping at 2147483648 keeps long digit strings from overflowing the accumulator, yet
        // leaves room for INT_MIN, whose magnitude is one above INT_MAX. "99999999999" thus ends
        // as 2147483647 after the final clamp, and with a minus sign as -2147483648.
        if (value > 1LL + INT_MAX)
            value = 1LL + INT_MAX;
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void readAttribute(string& target, const TiXmlElement* element, const char* name)
{
    if (const char* text = element->Attribute(name))
        target = text;
}

void parseChannels(vector<std::int32_t>& usages, vector<string>& names, const TiXmlElement* element)
{
    // Cleared before the lookup, so an element without channels leaves both lists empty instead of
    // keeping earlier entries.
    usages.clear();
    names.clear();
    const TiXmlElement* channels = element->FirstChildElement("channels");
    if (!channels)
        return;
    for (const TiXmlElement* channel = channels->FirstChildElement("channel"); channel;
         channel = channel->NextSiblingElement("channel")) {
        const char* text = channel->Attribute("names");
        // Both lists grow together, so one index addresses the name and the usage of the same
        // channel. A channel without names still takes a place, with an empty name.
        names.emplace_back(text ? text : "");
        usages.push_back(channelUsageCode(text ? text : ""));
    }
}

template <class T> FrameworkPtr<InputDescBase> parseNumericalInput(const TiXmlElement* input)
{
    FrameworkPtr<InputDescNumerical<T>> desc(frameworkNew<InputDescNumerical<T>>());
    if (!desc)
        return nullptr;
    desc->defaultValue = textToValue<T>(input->Attribute("default"));
    // Without a widget element every component keeps the range 0 to 1, whatever the value type.
    for (int i = 0; i < ValueTraits<T>::componentCount; ++i) {
        component(desc->minValue, i) = 0;
        component(desc->maxValue, i) = 1;
    }
    desc->sliderStep = 0.01f;
    desc->clamp = false;

    const TiXmlElement* gui = input->FirstChildElement("inputgui");
    // The first child element of inputgui is taken as the widget whatever its tag is. An inputgui
    // without children keeps the values set above.
    const TiXmlElement* widget = gui ? gui->FirstChildElement() : nullptr;
    if (widget) {
        // With a widget element its attributes rule, missing ones included.
        desc->maxValue = textToValue<T>(widget->Attribute("max"));
        desc->minValue = textToValue<T>(widget->Attribute("min"));
        desc->sliderStep = textToValue<float>(widget->Attribute("step"));
        desc->clamp = attributeIs(widget, "clamp", "on");
        for (const TiXmlElement* item = widget->FirstChildElement("guicomboboxitem"); item;
             item = item->NextSiblingElement("guicomboboxitem")) {
            ComboBoxItem<T> entry;
            readAttribute(entry.text, item, "text");
            entry.value = textToValue<T>(item->Attribute("value"));
            desc->comboItems.push_back(std::move(entry));
        }
        static const char* const labelNames[] = { "label0", "label1", "label2", "label3" };
        for (int i = 0; i < 4; ++i) {
            const char* text = widget->Attribute(labelNames[i]);
            if (text && *text) {
                // The list grows only up to the last non-empty label, and gaps before it stay as
                // empty strings. With only label0 and label2 given it has three entries, the
                // middle one empty.
                desc->sliderLabels.resize(i + 1);
                desc->sliderLabels[i] = text;
            }
        }
    }
    return FrameworkPtr<InputDescBase>(desc.release());
}

// The template body lives in this source file, so other files can link only against the types
// instantiated here. A new numerical type needs a line here as well as a case in
// parseInputElement.
template FrameworkPtr<InputDescBase> parseNumericalInput<float>(const TiXmlElement*);
template FrameworkPtr<InputDescBase> parseNumericalInput<Math::Vector2<float>>(const TiXmlElement*);
template FrameworkPtr<InputDescBase> parseNumericalInput<Math::Vector3<float>>(const TiXmlElement*);
template FrameworkPtr<InputDescBase> parseNumericalInput<Math::Vector4<float>>(const TiXmlElement*);
template FrameworkPtr<InputDescBase> parseNumericalInput<int>(const TiXmlElement*);
template FrameworkPtr<InputDescBase> parseNumericalInput<Math::Vector2<int>>(const TiXmlElement*);
template FrameworkPtr<InputDescBase> parseNumericalInput<Math::Vector3<int>>(const TiXmlElement*);
template FrameworkPtr<InputDescBase> parseNumericalInput<Math::Vector4<int>>(const TiXmlElement*);

FrameworkPtr<InputDescBase> parseInputElement(const TiXmlElement* input, GraphDesc& graph)
{
    // A missing type reads as -1, which has no case below and so yields null before the graph is
    // touched.
    const std::int32_t type = readXmlInteger(input, "type", -1);
    FrameworkPtr<InputDescBase> desc;
    switch (type) {
    case Float:
        desc = numerical<float>(input);
        break;
    case Float2:
        desc = numerical<Math::Vector2<float>>(input);
        break;
    case Float3:
        desc = numerical<Math::Vector3<float>>(input);
        break;
    case Float4:
        desc = numerical<Math::Vector4<float>>(input);
        break;
    case Integer:
        desc = numerical<int>(input);
        break;
    case Integer2:
        desc = numerical<Math::Vector2<int>>(input);
        break;
    case Integer3:
        desc = numerical<Math::Vector3<int>>(input);
        break;
    case Integer4:
        desc = numerical<Math::Vector4<int>>(input);
        break;
    case Image:
        desc.reset(frameworkNew<InputDescImage>());
        break;
    case String: {
        FrameworkPtr<InputDescString> text(frameworkNew<InputDescString>());
        if (text)
            readAttribute(text->defaultValue, input, "default");
        // A failed allocation passes null on, which the check after the switch catches.
        desc.reset(text.release());
        break;
    }
    default:
        return nullptr;
    }
    if (!desc)
        return nullptr;

    desc->type = type;
    readAttribute(desc->identifier, input, "identifier");
    // A leading '$' in the identifier marks a system input. The emptiness test comes first because
    // front() on an empty string is undefined.
    desc->isSystem = !desc->identifier.empty() && desc->identifier.front() == '$';
    // Read before the altered outputs, since this uid is what gets recorded in each of them.
    desc->uid = parseUnsigned(input->Attribute("uid"));
    readAttribute(desc->userTag, input, "usertag");

    // Altered outputs: uids that name no output of the graph are dropped, duplicates kept.
    // A missing or empty list alters nothing; within a list an empty piece reads as uid 0.
    const char* altered = input->Attribute("alteroutputs");
    if (altered && *altered) {
        const string list(altered);
        // The bound is inclusive so that a trailing comma still produces a last, empty piece: "5,"
        // gives "5" and then "". After the final piece start is size + 1, which ends the loop.
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = list.find(',', start);
            if (end == string::npos)
                end = list.size();
            const std::uint32_t outputUid = parseUnsigned(list.substr(start, end - start).c_str());
            start = end + 1;
            // The link is stored on both sides, and a uid listed twice is entered twice in both
            // lists.
            if (OutputDesc* output = graph.findOutput(outputUid)) {
                desc->alteredOutputUids.push_back(outputUid);
                output->alteringInputUids.push_back(desc->uid);
            }
        }
        // Only the input's own list is sorted here; the outputs collect input uids in the order
        // the inputs are parsed.
        std::sort(desc->alteredOutputUids.begin(), desc->alteredOutputUids.end());
    }

    const TiXmlElement* gui = input->FirstChildElement("inputgui");
    // Without an inputgui the identifier serves as label, and the group, description, visibility
    // and channel fields are not read.
    if (!gui) {
        desc->label = desc->identifier;
        desc->guiWidget = WidgetNone;
        desc->showAsPin = false;
        return desc;
    }
    // The identifier stands in only when inputgui is missing altogether; an inputgui without a
    // label attribute leaves the label empty.
    desc->label.clear();
    readAttribute(desc->label, gui, "label");
    const char* showAs = gui->Attribute("showas");
    // An explicit value decides, and anything but "pin" means no pin. When it is missing or empty,
    // images show as pins and other inputs do not.
    desc->showAsPin = (showAs && *showAs) ? std::strcmp(showAs, "pin") == 0 : desc->isImage();
    readAttribute(desc->guiVisibleIf, gui, "visibleif");
    parseChannels(desc->channelUsages, desc->channelNames, gui);
    desc->guiWidget = widgetCode(gui->Attribute("widget"));
    if (desc->isImage()) {
        if (const TiXmlElement* image = gui->FirstChildElement("guiimage")) {
            // The cast relies on isImage() holding only for objects created as InputDescImage in
            // the switch above.
            auto* imageDesc = static_cast<InputDescImage*>(desc.get());
            imageDesc->isColor = attributeIs(image, "colortype", "color");
            imageDesc->isFloat = attributeIs(image, "format", "float");
            // Channels directly under inputgui take precedence; those inside guiimage are read
            // only when the first call found none.
            if (desc->channelUsages.empty())
                parseChannels(desc->channelUsages, desc->channelNames, image);
        }
    }
    readAttribute(desc->guiGroup, gui, "group");
    readAttribute(desc->guiDescription, gui, "description");
    return desc;
}

bool parseOutputElement(const TiXmlElement* output, OutputDesc& out)
{
    out.uid = parseUnsigned(output->Attribute("uid"));
    readAttribute(out.identifier, output, "identifier");
    out.defaultFormat = readXmlInteger(output, "format", 0);
    // An output without a type is treated as an image.
    out.type = readXmlInteger(output, "type", Image);
    if (out.type == Image) {
        out.mipmaps = parseUnsigned(output->Attribute("mipmaps"));
        out.dynamicSize = attributeIs(output, "dynamicSize", "yes") ? 1 : 0;
        out.log2Width = log2Floor(parseUnsigned(output->Attribute("width")));
        out.log2Height = log2Floor(parseUnsigned(output->Attribute("height")));
        // For dynamic sizes the exponents are stored relative to 256: a width of 1024 gives 10 - 8
        // = 2, and 128 gives -1.
        if (out.dynamicSize) {
            out.log2Width -= 8;
            out.log2Height -= 8;
        }
        out.valueKind = ValueKindImage;
    } else {
        out.mipmaps = 0;
        out.dynamicSize = 0;
        // Replaces the format read above, so a format attribute on an output that is not an image
        // has no effect.
        out.defaultFormat = -1;
        out.log2Width = 1;
        out.log2Height = 1;
        const bool integer
            = out.type == Integer || out.type == Integer2 || out.type == Integer3 || out.type == Integer4;
        // Every remaining type that is not an image, a string included, gets the float kind.
        out.valueKind = integer ? ValueKindInteger : ValueKindFloat;
    }
    readAttribute(out.userTag, output, "usertag");
    if (const TiXmlElement* gui = output->FirstChildElement("outputgui")) {
        readAttribute(out.label, gui, "label");
        readAttribute(out.guiVisibleIf, gui, "visibleif");
        readAttribute(out.guiGroup, gui, "group");
        parseChannels(out.channelUsages, out.channelNames, gui);
        // Has to follow the choice of valueKind above, which it overrides. Only the scalar Integer
        // type can become boolean; the vector types stay integer.
        if (out.type == Integer && attributeIs(gui, "typegui", "boolean"))
            out.valueKind = ValueKindBoolean;
    }
    return true;
}

void parsePresetsElement(vector<Preset>& presets, const TiXmlElement* element, const GraphDesc& graph)
{
    std::size_t count = 0;
    for (const TiXmlElement* child = element->FirstChildElement("tvspreset"); child;
         child = child->NextSiblingElement("tvspreset"))
        ++count;
    presets.reserve(presets.size() + count);
    for (const TiXmlElement* child = element->FirstChildElement("tvspreset"); child;
         child = child->NextSiblingElement("tvspreset")) {
        // The preset is built in place and filled through a reference, which stays valid because
        // parsePresetElement does not grow this vector.
        presets.emplace_back();
        parsePresetElement(presets.back(), child, graph);
    }
}

void parsePresetElement(Preset& preset, const TiXmlElement* element, const GraphDesc& graph)
{
    // A preset always carries the URL of the graph it was read with.
    preset.packageUrl = graph.packageUrl;
    readAttribute(preset.label, element, "label");
    readAttribute(preset.description, element, "description");
    for (const TiXmlElement* child = element->FirstChildElement("presetinput"); child;
         child = child->NextSiblingElement("presetinput")) {
        Preset::InputValue value;
        value.uid = parseUnsigned(child->Attribute("uid"));
        if (const InputDescBase* input = graph.findInput(value.uid)) {
            value.type = input->type;
            value.identifier = input->identifier;
        } else {
            // A value whose uid matches no input is kept, with this marker as type and an empty
            // identifier.
            value.type = 0xFFFF;
        }
        // Depends on the type found above: image inputs carry their value in "filepath", all
        // others, unknown ones included, in "value".
        readAttribute(value.value, child, value.type == Image ? "filepath" : "value");
        preset.inputValues.push_back(std::move(value));
    }
}

} // namespace TavrelAir

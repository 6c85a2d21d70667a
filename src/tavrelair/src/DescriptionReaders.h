#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/GraphDesc.h"

#include <cstdint>

class TiXmlElement;

namespace TavrelAir {

// Readers of the elements of a package description that describe inputs, outputs and presets. They never
// fail on a missing or malformed attribute: every attribute has a default, numbers that do not parse read
// as 0, texts outside a table map to a fixed fallback. They report and log nothing.

// The description of one `input` element, of the class its type selects; null for a type without one (7,
// negative, above 10 or missing). Needs the graph's outputs and their index: each altered output records
// the input's uid.
FrameworkPtr<InputDescBase> parseInputElement(const TiXmlElement* input, GraphDesc& graph);

// A numerical description with its value fields read (default, range, step, clamp, combo items, labels).
template <class T> FrameworkPtr<InputDescBase> parseNumericalInput(const TiXmlElement* input);

// Replaces both lists with the channels under the element's first `channels` child.
void parseChannels(vector<std::int32_t>& usages, vector<string>& names, const TiXmlElement* element);

// When the element has the attribute its text (possibly empty) replaces `target`; otherwise `target` stays.
void readAttribute(string& target, const TiXmlElement* element, const char* name);

// Fills one output description from an `output` element; never rejects one.
bool parseOutputElement(const TiXmlElement* output, OutputDesc& out);

// Appends one preset per "tvspreset" child, reserving room for all of them first.
void parsePresetsElement(vector<Preset>& presets, const TiXmlElement* element, const GraphDesc& graph);
void parsePresetElement(Preset& preset, const TiXmlElement* element, const GraphDesc& graph);

// The attribute read as the XML library reads integers: a leading decimal integer (blanks skipped, optional
// sign); `preset` when the attribute is missing or does not begin with one.
std::int32_t readXmlInteger(const TiXmlElement* element, const char* name, std::int32_t preset);

// The names the package-description readers go by elsewhere.
inline FrameworkPtr<InputDescBase> readInputDescription(const TiXmlElement* input, GraphDesc& graph)
{
    return parseInputElement(input, graph);
}
inline bool readOutputDescription(const TiXmlElement* output, OutputDesc& out)
{
    return parseOutputElement(output, out);
}
inline void readPresets(vector<Preset>& presets, const TiXmlElement* element, const GraphDesc& graph)
{
    parsePresetsElement(presets, element, graph);
}
inline void readChannels(vector<std::int32_t>& usages, vector<string>& names, const TiXmlElement* element)
{
    parseChannels(usages, names, element);
}
inline void readStringAttribute(string& target, const TiXmlElement* element, const char* name)
{
    readAttribute(target, element, name);
}

} // namespace TavrelAir

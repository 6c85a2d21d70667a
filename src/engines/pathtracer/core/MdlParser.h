#pragma once

#include <string>
#include <vector>

namespace ptsdk::core {

// What the library reads of an MDL module: its version, imports and the declarations' signatures. Bodies are
// skipped; defaults and annotation arguments keep their text. Types are named as written ("float",
// "::base::texture_return", "color[3]").
struct MdlParameter
{
    std::string frequency; // "uniform", "varying" or empty
    std::string type;
    std::string name;
    std::string defaultText; // empty: no default
    std::vector<std::string> annotations;
};

struct MdlFunction
{
    bool exported = false;
    bool material = false;
    std::string frequency;
    std::string returnType; // "material" for materials
    std::string name;
    std::vector<MdlParameter> parameters;
    std::vector<std::string> annotations;
    std::vector<std::string> returnAnnotations;
};

struct MdlStruct
{
    bool exported = false;
    std::string name;
    std::vector<MdlParameter> fields;
    std::vector<std::string> annotations;
};

struct MdlEnumerator
{
    std::string name;
    int code = 0;
    // False when the code is not a literal the library can read (the enumerator has no known code).
    bool known = true;
};

struct MdlEnum
{
    bool exported = false;
    std::string name;
    std::vector<MdlEnumerator> values;
    std::vector<std::string> annotations;
};

struct MdlModuleText
{
    std::string version;
    // Absolute module names ("::base"), in the order of the text, each once.
    std::vector<std::string> imports;
    std::vector<MdlStruct> structs;
    std::vector<MdlEnum> enums;
    std::vector<MdlFunction> functions; // materials included, in the order of the text
    std::vector<MdlFunction> annotationDeclarations;
};

struct MdlSyntaxError
{
    int line = 0;
    std::string message;
};

// False with the line and the fault in `error` when the text is not a module of the subset the library reads.
bool parseMdl(const std::string& text, MdlModuleText& module, MdlSyntaxError& error);

} // namespace ptsdk::core

#pragma once

// The annotations of one annotation block of an MDL element of the database: a definition's own block, its
// return value's, or one parameter's. An instance or a call reads its definition's blocks. Besides the
// database's block, the controller keeps annotations the program adds on its own side. Every query opens its
// own transaction and finds the block again; only `hasAnnotation` remembers its answers, for the controller's
// life. Held by shared pointer by the definitions and parameters that own the block; used on the thread that
// drives the integration.

#include "ptsdk/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ptsdk {
class IAnnotation_block;
class ITransaction;
} // namespace ptsdk

namespace Qvx {
namespace IRay {

class Context;
class Data;

class AnnotationsController
{
public:
    using SPtr = std::shared_ptr<AnnotationsController>;

    // Which block of the element the controller reads.
    enum Kind
    {
        DefinitionBlock = 0,
        ReturnBlock = 1,
        ParameterBlock = 2
    };

    // What `created`, `modified` and `version` read: year, month, day and a note, or major, minor, patch and
    // a pre-release text.
    struct Stamp
    {
        std::int32_t first = 0;
        std::int32_t second = 0;
        std::int32_t third = 0;
        std::string text;
    };

    AnnotationsController(Context* context, Kind kind, std::string elementName, std::string parameterName);
    ~AnnotationsController();
    AnnotationsController(const AnnotationsController&) = delete;
    AnnotationsController& operator=(const AnnotationsController&) = delete;

    static SPtr createForDefinition(Context* context, const std::string& elementName);
    static SPtr createForReturn(Context* context, const std::string& elementName);
    static SPtr createForParameter(Context* context, const std::string& elementName, const std::string& parameterName);
    // The same, with the block given by its kind (the parameter name is read for the parameter block only).
    static SPtr create(Context* context, Kind kind, const std::string& elementName, const std::string& parameterName)
    {
        return std::make_shared<AnnotationsController>(
            context, kind, elementName, kind == ParameterBlock ? parameterName : std::string());
    }

    Context* context() const;
    Kind kind() const;
    const std::string& elementName() const;
    // Empty unless the controller reads a parameter's block.
    const std::string& parameterName() const;

    // Whether an added annotation or one of the block has exactly this full name ("::anno::hidden()"). The
    // block's answer is remembered: later changes of the block are not seen here.
    bool hasAnnotation(const std::string& name) const;
    // Adds an annotation without arguments on the program's side; false for an empty name or one that
    // `hasAnnotation` reports.
    bool addAnnotation(const std::string& name);
    // Stores an argument of an added annotation (replacing an earlier one); false when no added annotation has
    // the name. The argument readers below read the block only, never these.
    bool setArgument(const std::string& annotation, const std::string& argument, const std::shared_ptr<Data>& value);
    bool setAnnotationArgument(
        const std::string& annotation, const std::string& argument, const std::shared_ptr<Data>& value)
    {
        return setArgument(annotation, argument, value);
    }
    // Appends the added annotations' names, then the block's in block order.
    void annotationNames(std::vector<std::string>& names) const;
    // Appends the full names of the block's annotations that start with the prefix, a "(" added to a prefix
    // that does not end in one ("::anno::hard_range" finds every overload, never "::anno::hard_range_x");
    // an empty prefix finds all. False, the list unchanged, when there is no block.
    bool findAnnotations(std::vector<std::string>& names, const std::string& prefix) const;

    // The arguments of the block's first annotation of exactly that name.
    int argumentCount(const std::string& annotation) const;
    // -1 when the annotation or the argument is missing.
    int argumentIndex(const std::string& annotation, const std::string& argument) const;
    // Empty when the annotation is missing or the index out of range.
    std::string argumentName(const std::string& annotation, int index) const;
    // Empty when the annotation or the argument is missing or its value converts to nothing.
    std::shared_ptr<Data> argumentValue(const std::string& annotation, const std::string& argument) const;
    std::shared_ptr<Data> argumentValue(const std::string& annotation, int index) const;
    std::shared_ptr<Data> annotationArgument(const std::string& annotation, const std::string& argument) const
    {
        return argumentValue(annotation, argument);
    }
    // True, and the output set, when the argument is of that kind; else the output is left as it is. The array
    // reader replaces the list by the array's strings (other elements skipped).
    bool intArgument(std::int32_t& value, const std::string& annotation, int index) const;
    bool stringArgument(std::string& value, const std::string& annotation, int index) const;
    bool stringArrayArgument(std::vector<std::string>& values, const std::string& annotation, int index) const;
    // The block this controller reads, for a caller's own transaction; null when there is none.
    ptsdk::Handle<const ptsdk::IAnnotation_block> annotationBlock(ptsdk::ITransaction* transaction) const;

    // The standard annotations. Each gives false and leaves its outputs as they are when the annotation is
    // missing or its arguments are of other kinds, but where said otherwise.
    bool displayName(std::string& value) const;
    bool description(std::string& value) const;
    bool author(std::string& value) const;
    bool contributor(std::string& value) const;
    bool copyrightNotice(std::string& value) const;
    bool created(Stamp& value) const;
    bool modified(Stamp& value) const;
    // The fourth argument is read when it is a string and left empty otherwise.
    bool version(Stamp& value) const;
    bool keyWords(std::vector<std::string>& values) const;
    // The first "::anno::in_group" overload's strings, all of its arguments being strings.
    bool inGroup(std::vector<std::string>& groups) const;
    // Both outputs are set from the first overload's arguments (empty where one is missing); true when both
    // are there.
    bool hardRange(std::shared_ptr<Data>& minimum, std::shared_ptr<Data>& maximum) const;
    bool softRange(std::shared_ptr<Data>& minimum, std::shared_ptr<Data>& maximum) const;
    // Sets the flag only when the parameter is hidden.
    bool hidden(bool& flag) const;
    // "::anno::unused()" or "::anno::unused(string)" with its message (empty when it is no string).
    bool unused(bool& flag, std::string& message) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx

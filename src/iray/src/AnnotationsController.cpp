/*
 * Reads the annotations of one MDL definition block and hands them out as typed values. Block
 * queries run through `withBlock`, which opens a read transaction, lets `block` go from the
 * element to its definition and pick the block by kind, and passes that to a lambda which takes
 * out what it needs. The typed readers build on `value`, which turns an argument expression into
 * `Data`, and the standard annotations build on those readers. Annotations added by the program
 * are kept apart in `added`: `hasAnnotation` and `annotationNames` see them, the argument readers
 * do not.
 */
#include "iray/src/AnnotationsController.h"

#include "iray/src/ExpressionConversion.h"
#include "iray/src/IRayContext.h"
#include "iray/src/MDLArray.h"
#include "iray/src/MDLInteger.h"
#include "iray/src/MDLString.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IModule.h"

#include <unordered_map>

namespace Qvx {
namespace IRay {

namespace {

using Block = ptsdk::Handle<const ptsdk::IAnnotation_block>;
using Arguments = ptsdk::Handle<const ptsdk::IExpression_list>;

const char* const hiddenName = "::anno::hidden()";
const char* const unusedName = "::anno::unused()";
const char* const unusedWithMessageName = "::anno::unused(string)";
// The two ranges and the group carry no parameter list because they go to `find` as prefixes and
// match whichever overload the block holds. The names with a list are compared whole.
const char* const softRangeName = "::anno::soft_range";
const char* const hardRangeName = "::anno::hard_range";
const char* const inGroupName = "::anno::in_group";
const char* const displayNameName = "::anno::display_name(string)";
const char* const descriptionName = "::anno::description(string)";
const char* const authorName = "::anno::author(string)";
const char* const contributorName = "::anno::contributor(string)";
const char* const copyrightNoticeName = "::anno::copyright_notice(string)";
const char* const createdName = "::anno::created(int,int,int,string)";
const char* const modifiedName = "::anno::modified(int,int,int,string)";
const char* const versionName = "::anno::version(int,int,int,string)";
const char* const keyWordsName = "::anno::key_words(string[])";

// The definition's block of that kind, for a definition of either sort.
template <class D> Block blockOf(const D& definition, int kind, const std::string& parameter, bool material)
{
    // `material` is a run-time flag, so this code is compiled in full for both definition types:
    // each needs a `get_return_annotations`, though it is not called for a material.
    switch (kind) {
    case AnnotationsController::DefinitionBlock:
        return Block(definition.get_annotations());
    case AnnotationsController::ReturnBlock:
        // Materials carry no annotations of their return value.
        return material ? Block() : Block(definition.get_return_annotations());
    case AnnotationsController::ParameterBlock: {
        const ptsdk::Handle<const ptsdk::IAnnotation_list> list(definition.get_parameter_annotations());
        return list ? Block(list->get_annotation_block(parameter.c_str())) : Block();
    }
    default:
        return Block();
    }
}

// The arguments of the block's first annotation of exactly that name.
Arguments argumentsOf(const Block& block, const std::string& name)
{
    // The block is tested before its size is asked for, so a null block skips the loop and ends in
    // the same null result as a name that is not found.
    for (ptsdk::Size i = 0; block && i < block->get_size(); ++i) {
        const ptsdk::Handle<const ptsdk::IAnnotation> annotation(block->get_annotation(i));
        if (annotation && name == annotation->get_name())
            return Arguments(annotation->get_arguments());
    }
    return Arguments();
}

} // namespace

// Keeps the element by name rather than by database handle, so each query looks it up afresh in
// its own transaction. The context is a plain pointer that is not deleted here and has to outlive
// the controller.
struct AnnotationsController::Impl_
{
    struct Argument
    {
        std::string name;
        std::shared_ptr<Data> value;
    };
    struct AddedAnnotation
    {
        std::string name;
        // Keyed by argument name, so setting the same argument twice leaves one entry with the
        // later value.
        std::unordered_map<std::string, Argument> arguments;
    };

    Context* context = nullptr;
    Kind kind = DefinitionBlock;
    std::string elementName;
    std::string parameterName;
    // Keyed by full name with signature. `addAnnotation` refuses names already known, so an entry
    // is not overwritten.
    std::unordered_map<std::string, AddedAnnotation> added;
    // Answers about the block, both true and false, with no entry ever dropped. It is mutable
    // because the const `hasAnnotation` fills it, so even const calls change state and must not
    // run on two threads at once.
    mutable std::unordered_map<std::string, bool> present;

    Block block(ptsdk::ITransaction* transaction) const
    {
        if (transaction == nullptr)
            return Block();
        ptsdk::Handle<const ptsdk::IInterface> element(transaction->access(elementName.c_str()));
        // An instance or a call reads its definition's blocks.
        if (const ptsdk::Handle<const ptsdk::IDefinition_use> use
            = element.get_interface<const ptsdk::IDefinition_use>())
            element = ptsdk::Handle<const ptsdk::IInterface>(transaction->access(use->get_definition()));
        // Tested after the step to the definition, so that a use whose definition cannot be
        // accessed also ends here.
        if (!element)
            return Block();
        if (const ptsdk::Handle<const ptsdk::IMaterial_definition> material
            = element.get_interface<const ptsdk::IMaterial_definition>())
            return blockOf(*material, kind, parameterName, true);
        if (const ptsdk::Handle<const ptsdk::IFunction_definition> function
            = element.get_interface<const ptsdk::IFunction_definition>())
            return blockOf(*function, kind, parameterName, false);
        // The element is neither a material nor a function definition; callers get the same null
        // block as for a missing element.
        return Block();
    }

    // Calls `read` with the block in a transaction of its own, committed whatever the outcome.
    template <class F> auto withBlock(F read) const
    {
        const TransactionGuard guard = TransactionGuard::read(context);
        // `read` runs even when there is no block, so each lambda has to cope with a null one. The
        // block handle is a temporary that ends with this statement, before `guard` closes the
        // transaction; the lambdas therefore return plain values or converted `Data`, not handles
        // into the block.
        return read(block(guard.transaction()));
    }

    std::shared_ptr<Data> value(const std::string& annotation, int index) const
    {
        return withBlock([&](const Block& found) -> std::shared_ptr<Data> {
            const Arguments arguments = argumentsOf(found, annotation);
            // With two arguments, indices 0 and 1 pass while 2 and -1 give null. A missing
            // annotation takes the same way out, so callers cannot tell the cases apart.
            if (!arguments || index < 0 || static_cast<ptsdk::Size>(index) >= arguments->get_size())
                return nullptr;
            const ptsdk::Handle<const ptsdk::IExpression> expression(
                arguments->get_expression(static_cast<ptsdk::Size>(index)));
            // Converted inside the lambda, while the transaction that supplied the expression is
            // still open.
            return dataFromExpression(context, expression.get());
        });
    }

    bool range(const char* prefix, std::shared_ptr<Data>& minimum, std::shared_ptr<Data>& maximum) const
    {
        std::vector<std::string> found;
        // `find` is also true for a block without a match, so the list has to be checked before
        // `front()` is used.
        if (!find(found, prefix) || found.empty())
            return false;
        // Each value is read in a transaction of its own, after the one used by `find`. From here
        // on both outputs are overwritten, even if one of them comes back null and the result is
        // false; the earlier return leaves them alone.
        minimum = value(found.front(), 0);
        maximum = value(found.front(), 1);
        return minimum && maximum;
    }

    // The prefix is taken by value because the lambda extends it. "::anno::in_group" becomes
    // "::anno::in_group(" and matches "::anno::in_group(string)". A complete name such as
    // "::anno::hidden()" would become "::anno::hidden()(" and match nothing, so pass the bare name
    // or one that ends in "(".
    bool find(std::vector<std::string>& names, std::string prefix) const
    {
        return withBlock([&](const Block& found) {
            if (!found)
                return false;
            if (!prefix.empty() && prefix.back() != '(')
                prefix += '(';
            for (ptsdk::Size i = 0; i < found->get_size(); ++i) {
                const ptsdk::Handle<const ptsdk::IAnnotation> annotation(found->get_annotation(i));
                const std::string name = annotation ? annotation->get_name() : "";
                // `compare` stops at the end of a name shorter than the prefix, which then simply
                // differs. An empty prefix compares equal to any name, and the test of
                // `annotation` keeps a null entry from being listed as an empty name.
                if (annotation && name.compare(0, prefix.size(), prefix) == 0)
                    names.push_back(name);
            }
            // True says that there was a block, not that something matched.
            return true;
        });
    }

    bool stamp(const char* name, Stamp& out, bool textRequired, const AnnotationsController& self) const
    {
        // Filled locally and copied out at the end, so a failure at the second or third number
        // leaves the caller's stamp whole.
        Stamp read;
        if (!self.intArgument(read.first, name, 0) || !self.intArgument(read.second, name, 1)
            || !self.intArgument(read.third, name, 2))
            return false;
        // The text is read first and `textRequired` only decides whether a failure counts. With
        // the operands swapped, an optional text would never be read.
        if (!self.stringArgument(read.text, name, 3) && textRequired)
            return false;
        out = read;
        return true;
    }
};

// Stores the parameter name whatever the kind; it is `create` that blanks it for the other kinds,
// and `blockOf` uses it for a parameter block only.
AnnotationsController::AnnotationsController(
    Context* context, Kind kind, std::string elementName, std::string parameterName)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    impl_->kind = kind;
    impl_->elementName = std::move(elementName);
    impl_->parameterName = std::move(parameterName);
}

// Defaulted here rather than in the header because `unique_ptr` needs the complete `Impl_` to
// delete it.
AnnotationsController::~AnnotationsController() = default;

AnnotationsController::SPtr AnnotationsController::createForDefinition(Context* context, const std::string& elementName)
{
    return create(context, DefinitionBlock, elementName, std::string());
}

AnnotationsController::SPtr AnnotationsController::createForReturn(Context* context, const std::string& elementName)
{
    return create(context, ReturnBlock, elementName, std::string());
}

AnnotationsController::SPtr AnnotationsController::createForParameter(
    Context* context, const std::string& elementName, const std::string& parameterName)
{
    return create(context, ParameterBlock, elementName, parameterName);
}

Context* AnnotationsController::context() const
{
    return impl_->context;
}

AnnotationsController::Kind AnnotationsController::kind() const
{
    return impl_->kind;
}

const std::string& AnnotationsController::elementName() const
{
    return impl_->elementName;
}

const std::string& AnnotationsController::parameterName() const
{
    return impl_->parameterName;
}

bool AnnotationsController::hasAnnotation(const std::string& name) const
{
    // Added names are looked up before the remembered answers, and the order matters:
    // `addAnnotation` calls this function first, which stores false in `present`, and the name
    // must still be reported once it has been added.
    if (impl_->added.count(name) != 0)
        return true;
    const auto known = impl_->present.find(name);
    if (known != impl_->present.end())
        return known->second;
    const bool found = impl_->withBlock([&](const Block& block) { return bool(argumentsOf(block, name)); });
    // The answer is stored even when no block was found, so asking before the element is in the
    // database fixes the answer at false for this controller.
    impl_->present.emplace(name, found);
    return found;
}

bool AnnotationsController::addAnnotation(const std::string& name)
{
    // `hasAnnotation` covers both the added names and the block, so the `emplace` below always
    // meets a free key.
    if (name.empty() || hasAnnotation(name))
        return false;
    impl_->added.emplace(name, Impl_::AddedAnnotation { name, {} });
    return true;
}

bool AnnotationsController::setArgument(
    const std::string& annotation, const std::string& argument, const std::shared_ptr<Data>& value)
{
    const auto found = impl_->added.find(annotation);
    if (found == impl_->added.end())
        return false;
    // Inserts or replaces. A null value is stored as it comes.
    found->second.arguments[argument] = Impl_::Argument { argument, value };
    return true;
}

void AnnotationsController::annotationNames(std::vector<std::string>& names) const
{
    // The map is unordered, so the order among added names is unspecified. Names are appended
    // without a check for repeats: two block annotations of one name give two entries.
    for (const auto& entry : impl_->added)
        names.push_back(entry.first);
    impl_->withBlock([&](const Block& block) {
        for (ptsdk::Size i = 0; block && i < block->get_size(); ++i)
            if (const ptsdk::Handle<const ptsdk::IAnnotation> annotation { block->get_annotation(i) })
                names.push_back(annotation->get_name());
        return true;
    });
}

bool AnnotationsController::findAnnotations(std::vector<std::string>& names, const std::string& prefix) const
{
    return impl_->find(names, prefix);
}

// Gives 0 both for a missing annotation and for one without arguments; `hasAnnotation` tells the
// two apart.
int AnnotationsController::argumentCount(const std::string& annotation) const
{
    return impl_->withBlock([&](const Block& block) {
        const Arguments arguments = argumentsOf(block, annotation);
        return arguments ? static_cast<int>(arguments->get_size()) : 0;
    });
}

int AnnotationsController::argumentIndex(const std::string& annotation, const std::string& argument) const
{
    return impl_->withBlock([&](const Block& block) {
        const Arguments arguments = argumentsOf(block, annotation);
        // `Size(-1)` stands for "not found", whether the annotation or the argument is missing,
        // and becomes the -1 that `argumentValue` tests for.
        const ptsdk::Size index = arguments ? arguments->get_index(argument.c_str()) : ptsdk::Size(-1);
        return index == ptsdk::Size(-1) ? -1 : static_cast<int>(index);
    });
}

std::string AnnotationsController::argumentName(const std::string& annotation, int index) const
{
    return impl_->withBlock([&](const Block& block) {
        const Arguments arguments = argumentsOf(block, annotation);
        // Only a negative index is stopped here; one past the end is left to `get_name`. A null
        // name has to be replaced, since a `std::string` must not be built from a null pointer.
        const char* name = arguments && index >= 0 ? arguments->get_name(static_cast<ptsdk::Size>(index)) : nullptr;
        return std::string(name != nullptr ? name : "");
    });
}

std::shared_ptr<Data> AnnotationsController::argumentValue(
    const std::string& annotation, const std::string& argument) const
{
    // Looks the name up as an index and then reads by index, in two separate transactions.
    const int index = argumentIndex(annotation, argument);
    return index < 0 ? nullptr : impl_->value(annotation, index);
}

std::shared_ptr<Data> AnnotationsController::argumentValue(const std::string& annotation, int index) const
{
    return impl_->value(annotation, index);
}

bool AnnotationsController::intArgument(std::int32_t& value, const std::string& annotation, int index) const
{
    // The cast of a null pointer is null, so a missing annotation, a bad index and a value of
    // another type all end in false with the output untouched.
    const auto read = std::dynamic_pointer_cast<MDLInteger>(impl_->value(annotation, index));
    if (read)
        value = read->value();
    return bool(read);
}

bool AnnotationsController::stringArgument(std::string& value, const std::string& annotation, int index) const
{
    const auto read = std::dynamic_pointer_cast<MDLString>(impl_->value(annotation, index));
    if (read)
        value = read->value();
    return bool(read);
}

bool AnnotationsController::stringArrayArgument(
    std::vector<std::string>& values, const std::string& annotation, int index) const
{
    const auto read = std::dynamic_pointer_cast<MDLArray>(impl_->value(annotation, index));
    if (!read)
        return false;
    // Cleared only once the argument is known to be an array. An empty array therefore gives true
    // with an empty list, and an array with one non-string among three elements gives two entries.
    values.clear();
    for (std::uint64_t i = 0; i < read->componentCount(); ++i)
        if (const auto text = std::dynamic_pointer_cast<MDLString>(read->component(i)))
            values.push_back(text->value());
    return true;
}

ptsdk::Handle<const ptsdk::IAnnotation_block> AnnotationsController::annotationBlock(
    ptsdk::ITransaction* transaction) const
{
    // The same lookup as in `withBlock` but without a guard: ending the transaction is up to the
    // caller.
    return impl_->block(transaction);
}

// This and the next four readers take argument 0 of an annotation with a single string parameter,
// matched by its full signature.
bool AnnotationsController::displayName(std::string& value) const
{
    return stringArgument(value, displayNameName, 0);
}

bool AnnotationsController::description(std::string& value) const
{
    return stringArgument(value, descriptionName, 0);
}

bool AnnotationsController::author(std::string& value) const
{
    return stringArgument(value, authorName, 0);
}

bool AnnotationsController::contributor(std::string& value) const
{
    return stringArgument(value, contributorName, 0);
}

bool AnnotationsController::copyrightNotice(std::string& value) const
{
    return stringArgument(value, copyrightNoticeName, 0);
}

bool AnnotationsController::created(Stamp& value) const
{
    return impl_->stamp(createdName, value, true, *this);
}

bool AnnotationsController::modified(Stamp& value) const
{
    return impl_->stamp(modifiedName, value, true, *this);
}

// Unlike the two dates, a version is accepted when its fourth argument does not read as a string.
bool AnnotationsController::version(Stamp& value) const
{
    return impl_->stamp(versionName, value, false, *this);
}

bool AnnotationsController::keyWords(std::vector<std::string>& values) const
{
    // The words are one argument that is itself an array, whereas a group has a separate string
    // argument for each entry.
    return stringArrayArgument(values, keyWordsName, 0);
}

bool AnnotationsController::inGroup(std::vector<std::string>& groups) const
{
    std::vector<std::string> found;
    if (!findAnnotations(found, inGroupName) || found.empty())
        return false;
    const int count = argumentCount(found.front());
    if (count == 0)
        return false;
    // Collected apart, so that a non-string argument halfway leaves `groups` as it was.
    std::vector<std::string> read;
    for (int i = 0; i < count; ++i) {
        // Each pass opens its own transaction: a group of three strings takes five, one to find
        // it, one to count and three to read.
        const auto text = std::dynamic_pointer_cast<MDLString>(argumentValue(found.front(), i));
        if (!text)
            return false;
        read.push_back(text->value());
    }
    groups = std::move(read);
    return true;
}

bool AnnotationsController::hardRange(std::shared_ptr<Data>& minimum, std::shared_ptr<Data>& maximum) const
{
    return impl_->range(hardRangeName, minimum, maximum);
}

bool AnnotationsController::softRange(std::shared_ptr<Data>& minimum, std::shared_ptr<Data>& maximum) const
{
    return impl_->range(softRangeName, minimum, maximum);
}

bool AnnotationsController::hidden(bool& flag) const
{
    // Goes through `hasAnnotation`, so an annotation added by the program hides too, and the
    // block's answer is the remembered one.
    if (!hasAnnotation(hiddenName))
        return false;
    flag = true;
    return true;
}

bool AnnotationsController::unused(bool& flag, std::string& message) const
{
    // When both forms are present, the one without a message wins and the message comes back
    // empty.
    if (hasAnnotation(unusedName)) {
        flag = true;
        message.clear();
        return true;
    }
    if (!hasAnnotation(unusedWithMessageName))
        return false;
    flag = true;
    message.clear();
    // The result is ignored, as the annotation counts without its text. The message is cleared
    // beforehand because a failed read leaves it alone, for instance when the annotation was only
    // added by the program and the block has no such argument.
    stringArgument(message, unusedWithMessageName, 0);
    return true;
}

} // namespace IRay
} // namespace Qvx

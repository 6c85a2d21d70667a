/*
 * Reads the declarations of an MDL module by recursive descent over the token list from lexMdl.
 * Signatures, types, defaults and annotations are kept, expressions as text, while function and
 * material bodies are only passed over by matching brackets. The methods share one position in the
 * list and consume from it in grammar order, looking up to two tokens ahead. A syntax error at any
 * depth is thrown and turned into a line and a message at the entry point, which hands over the
 * result only after a complete parse.
 */
#include "MdlParser.h"

#include "MdlLexer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace ptsdk::core {

namespace {

// Carries the line from wherever the parse stopped up to parseMdl, which catches it, so the
// methods between need no error returns.
struct SyntaxFault : std::runtime_error
{
    SyntaxFault(int where, const std::string& what)
        : std::runtime_error(what)
        , line(where)
    {
    }
    int line;
};

class Parser
{
public:
    // The list must end in an End token followed by two more, because look-ahead reads up to
    // position_ + 2 without checking the size.
    explicit Parser(std::vector<MdlToken> tokens)
        : tokens_(std::move(tokens))
    {
    }

    void module(MdlModuleText& out)
    {
        expectWord("mdl");
        if (peek().kind != MdlToken::Number)
            fault("a version number expected after 'mdl'");
        out.version = next().text;
        expect(";");
        while (peek().kind != MdlToken::End) {
            // Read ahead of the keyword because it may stand before any kind of declaration;
            // structs, enums, materials and functions record it.
            const bool exported = acceptWord("export");
            if (acceptWord("import")) {
                imports(out);
            } else if (acceptWord("using")) {
                usingImport(out);
            } else if (acceptWord("struct")) {
                out.structs.push_back(structure(exported));
            } else if (acceptWord("enum")) {
                out.enums.push_back(enumeration(exported));
            } else if (acceptWord("annotation")) {
                MdlFunction declaration;
                declaration.name = name();
                declaration.parameters = parameters();
                declaration.annotations = annotations();
                expect(";");
                out.annotationDeclarations.push_back(std::move(declaration));
            } else if (peekWord("material") && tokens_[position_ + 1].kind == MdlToken::Word
                && tokens_[position_ + 2].text == "(") {
                // The word was only peeked at: without a name and "(" after it, as in "material[2]
                // f(", it is a return type and must be left for function().
                next();
                out.functions.push_back(material(exported));
            } else if (acceptWord("typedef") || acceptWord("const")) {
                // Nothing of these is recorded, so a name they declare stays plain text wherever a
                // type or default uses it.
                skipTo(";");
            } else {
                // Whatever matches no keyword is tried as a function, so a misplaced token is
                // reported by one of that method's checks.
                out.functions.push_back(function(exported));
            }
        }
        // An End token with text is the lexer's message about an open string or comment; a regular
        // end has none.
        if (!peek().text.empty())
            fault(peek().text);
    }

private:
    const MdlToken& peek() const { return tokens_[position_]; }
    // Stays put at End, so repeated calls cannot run off the list. The returned reference remains
    // valid after advancing because the list does not change once the parser is built.
    const MdlToken& next() { return tokens_[peek().kind == MdlToken::End ? position_ : position_++]; }
    bool peekWord(const char* word) const { return peek().kind == MdlToken::Word && peek().text == word; }
    // The kind is compared too, so a string whose contents are ";" is not taken for the
    // punctuation.
    bool peekPunct(const char* punct) const { return peek().kind == MdlToken::Punct && peek().text == punct; }

    // Reports the line of the token not yet consumed, so check before calling next().
    [[noreturn]] void fault(const std::string& what) const { throw SyntaxFault(peek().line, what); }

    bool acceptWord(const char* word)
    {
        if (!peekWord(word))
            return false;
        next();
        return true;
    }

    bool accept(const char* punct)
    {
        if (!peekPunct(punct))
            return false;
        next();
        return true;
    }

    void expectWord(const char* word)
    {
        if (!acceptWord(word))
            fault(std::string("'") + word + "' expected");
    }

    void expect(const char* punct)
    {
        if (!accept(punct))
            fault(
                std::string("'") + punct + "' expected" + (peek().text.empty() ? "" : " before '" + peek().text + "'"));
    }

    std::string name()
    {
        if (peek().kind != MdlToken::Word)
            fault("a name expected" + (peek().text.empty() ? std::string() : " before '" + peek().text + "'"));
        return next().text;
    }

    // "::a::b", "a::b" or "a".
    std::string qualifiedName()
    {
        std::string text;
        if (accept("::"))
            text = "::";
        text += name();
        // Goes on only if a word follows the "::". In "::a::b::*" it stops after "::a::b" and
        // leaves the last "::" for imports() to find.
        while (peekPunct("::") && tokens_[position_ + 1].kind == MdlToken::Word) {
            next();
            text += "::" + next().text;
        }
        return text;
    }

    static std::string absolute(const std::string& module)
    {
        return module.rfind("::", 0) == 0 ? module : "::" + module;
    }

    static void addImport(MdlModuleText& out, const std::string& module)
    {
        // A module named by several imports is listed once, at the place of its first mention.
        if (std::find(out.imports.begin(), out.imports.end(), module) == out.imports.end())
            out.imports.push_back(module);
    }

    // import ::a::b::*, a::b::name;  (the module is everything before the last segment)
    void imports(MdlModuleText& out)
    {
        do {
            std::string path = qualifiedName();
            if (accept("::")) {
                expect("*");
            } else {
                // For "a::b::name" the cut leaves "a::b", recorded as "::a::b". A "::" at position
                // 0 is just the leading one, so "::name" has no module and is refused.
                const std::size_t last = path.rfind("::");
                if (last == std::string::npos || last == 0)
                    fault("an imported declaration needs its module");
                path.erase(last);
            }
            addImport(out, absolute(path));
        } while (accept(","));
        expect(";");
    }

    // using ::a::b import *;  using a import x, y;
    void usingImport(MdlModuleText& out)
    {
        addImport(out, absolute(qualifiedName()));
        expectWord("import");
        if (!accept("*")) {
            // The names are checked for syntax and dropped; the import is recorded for the module
            // as a whole.
            do
                name();
            while (accept(","));
        }
        expect(";");
    }

    // Leaves out untouched when neither word is there, so an empty string means no frequency was
    // written.
    bool frequency(std::string& out)
    {
        if (peekWord("uniform") || peekWord("varying")) {
            out = next().text;
            return true;
        }
        return false;
    }

    // A type name with an optional array suffix ("float[3]", "int[N]", "color[]").
    std::string type()
    {
        std::string text = qualifiedName();
        // "float[3]" has an array suffix, but two brackets with nothing between them open an
        // annotation block, which is left for annotations().
        if (peekPunct("[") && !(tokens_[position_ + 1].text == "[" && tokens_[position_ + 1].joined)) {
            next();
            text += "[";
            while (!peekPunct("]")) {
                if (peek().kind == MdlToken::End)
                    fault("']' expected");
                // Joined without spaces, so "int[ N ]" and "int[N]" give the same text.
                text += next().text;
            }
            next();
            text += "]";
        }
        return text;
    }

    // The text of an expression up to one of the stop characters at depth 0 (not consumed); with `keep`
    // false the expression is only passed over.
    std::string expression(const std::string& stops, bool keep = true)
    {
        std::string text;
        int depth = 0;
        const std::size_t start = position_;
        while (true) {
            const MdlToken& token = peek();
            if (token.kind == MdlToken::End)
                fault("unexpected end of the module");
            if (token.kind == MdlToken::Punct) {
                // Only single characters can be stops or brackets; "::" becomes 0 and passes as
                // ordinary text.
                const char c = token.text.size() == 1 ? token.text[0] : 0;
                // Tested before the depth changes, so a closing bracket that is also a stop ends
                // the expression instead of counting as unbalanced. With stops ",)" the text "f(a,
                // b), c" yields "f(a, b)": the first comma is at depth 1, the second at depth 0.
                if (depth == 0 && c != 0 && stops.find(c) != std::string::npos)
                    break;
                if (depth == 0 && c == '[' && tokens_[position_ + 1].text == "[" && tokens_[position_ + 1].joined)
                    break; // annotations follow
                if (c == '(' || c == '[' || c == '{')
                    ++depth;
                if (c == ')' || c == ']' || c == '}')
                    --depth;
                if (depth < 0)
                    fault("unbalanced '" + token.text + "'");
            }
            if (keep) {
                // Any run of white space and comments shrinks to one space, while joined tokens
                // stay together.
                if (!text.empty() && !token.joined)
                    text += ' ';
                // The lexer took the quotes off but left the escapes, so putting the quotes back
                // restores the literal as written.
                if (token.kind == MdlToken::String)
                    text += '"' + token.text + '"';
                else
                    text += token.text;
            }
            next();
        }
        // Something must have been consumed; this catches "x = ," and also an empty stretch passed
        // over by skipTo().
        if (position_ == start)
            fault("an expression expected before '" + peek().text + "'");
        return text;
    }

    // [[ a(…), b(…) ]] as the texts of its annotations; none without a block.
    std::vector<std::string> annotations()
    {
        std::vector<std::string> result;
        if (!(peekPunct("[") && tokens_[position_ + 1].text == "[" && tokens_[position_ + 1].joined))
            return result;
        position_ += 2;
        // Both brackets must be joined to close the block. An empty block, or a comma just before
        // the end, is accepted.
        while (!(peekPunct("]") && tokens_[position_ + 1].text == "]" && tokens_[position_ + 1].joined)) {
            // Commas inside an annotation's own parentheses are at depth 1, so "a(1, 2), b()"
            // gives two texts, not three.
            result.push_back(expression(",]"));
            if (!accept(",") && !peekPunct("]"))
                fault("',' or ']]' expected in annotations");
            if (peekPunct("]") && tokens_[position_ + 1].text != "]")
                fault("']]' expected");
        }
        position_ += 2;
        return result;
    }

    // A parameter or a struct field: [frequency] type name [= default] [annotations].
    MdlParameter declarator(const char* defaultStops)
    {
        MdlParameter result;
        frequency(result.frequency);
        result.type = type();
        result.name = name();
        // The stops depend on the caller, "," and ")" for a parameter and ";" for a struct field.
        // The default also ends at "[[", so "float x = 0.5 [[ a() ]]" keeps "0.5" and leaves the
        // block for the next step.
        if (accept("="))
            result.defaultText = expression(defaultStops);
        result.annotations = annotations();
        return result;
    }

    std::vector<MdlParameter> parameters()
    {
        std::vector<MdlParameter> result;
        result.reserve(8);
        expect("(");
        // An empty list must be handled here, since declarator() insists on a type and a name.
        if (accept(")"))
            return result;
        do
            result.push_back(declarator(",)"));
        while (accept(","));
        expect(")");
        return result;
    }

    MdlStruct structure(bool exported)
    {
        MdlStruct result;
        result.exported = exported;
        result.name = name();
        result.annotations = annotations();
        expect("{");
        while (!accept("}")) {
            result.fields.push_back(declarator(";"));
            expect(";");
        }
        expect(";");
        return result;
    }

    MdlEnum enumeration(bool exported)
    {
        MdlEnum result;
        result.exported = exported;
        result.name = name();
        result.annotations = annotations();
        expect("{");
        // A value without "=" takes the previous code plus one: { a, b = 5, c } gives 0, 5 and 6.
        int code = 0;
        bool known = true;
        while (!accept("}")) {
            MdlEnumerator value;
            value.name = name();
            if (accept("=")) {
                const std::string text = expression(",}");
                char* end = nullptr;
                errno = 0;
                const long number = std::strtol(text.c_str(), &end, 0);
                // The whole text must be one integer in the range of int; long may be wider. For
                // "1 << 2" conversion stops early, so the value is marked unknown with code 0, as
                // are those after it until the next plain number.
                known = end != text.c_str() && *end == 0 && errno == 0 && number >= -2147483647 - 1
                    && number <= 2147483647;
                code = known ? static_cast<int>(number) : 0;
            }
            value.code = code;
            value.known = known;
            ++code;
            // Read only to move past them; annotations of single enum values are not kept.
            annotations();
            result.values.push_back(std::move(value));
            if (!accept(",") && !peekPunct("}"))
                fault("',' or '}' expected in enum '" + result.name + "'");
        }
        expect(";");
        return result;
    }

    MdlFunction material(bool exported)
    {
        MdlFunction result;
        result.exported = exported;
        result.material = true;
        result.returnType = "material";
        result.name = name();
        result.parameters = parameters();
        result.annotations = annotations();
        expect("=");
        // Semicolons within braces or parentheses are below depth 0, so a body with inner
        // statements is passed over up to its final ";".
        skipTo(";");
        return result;
    }

    MdlFunction function(bool exported)
    {
        MdlFunction result;
        result.exported = exported;
        frequency(result.frequency);
        result.returnType = type();
        // Annotations here, between the type and the name, belong to the return value; those after
        // the parameters belong to the function.
        result.returnAnnotations = annotations();
        result.name = name();
        result.parameters = parameters();
        std::string ignored;
        // A frequency after the parameter list is allowed but not kept.
        frequency(ignored);
        result.annotations = annotations();
        if (accept("=")) {
            skipTo(";");
        } else if (peekPunct("{")) {
            skipBlock();
        } else {
            expect(";");
        }
        return result;
    }

    // Past the next `end` at depth 0.
    void skipTo(const char* end)
    {
        // The string serves both as the set of stop characters and as the token then expected, so
        // it must be a single character.
        expression(end, false);
        expect(end);
    }

    void skipBlock()
    {
        expect("{");
        int depth = 1;
        while (depth > 0) {
            // Must come before next(), which does not move at End; without it an unclosed block
            // would loop forever.
            if (peek().kind == MdlToken::End)
                fault("'}' expected at the end of the module");
            const MdlToken& token = next();
            // Only braces are counted, and only as punctuation, so one inside a string has no
            // effect. For "{ a { b } }" the depth goes 1, 2, 1, 0.
            if (token.kind == MdlToken::Punct)
                depth += token.text == "{" ? 1 : token.text == "}" ? -1 : 0;
        }
    }

    std::vector<MdlToken> tokens_;
    std::size_t position_ = 0;
};

} // namespace

bool parseMdl(const std::string& text, MdlModuleText& module, MdlSyntaxError& error)
{
    std::vector<MdlToken> tokens = lexMdl(text);
    // Room to look two tokens ahead of the end.
    tokens.push_back(tokens.back());
    tokens.push_back(tokens.back());
    Parser parser(std::move(tokens));
    // Parsed into a local, so a fault halfway leaves the caller's module as it was; error is
    // written only on failure.
    MdlModuleText result;
    try {
        parser.module(result);
    } catch (const SyntaxFault& fault) {
        error.line = fault.line;
        error.message = fault.what();
        return false;
    }
    module = std::move(result);
    return true;
}

} // namespace ptsdk::core

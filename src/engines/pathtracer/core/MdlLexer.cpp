/*
 * Cuts MDL text into tokens in one left-to-right pass, choosing the kind by the first character or
 * two. The scan carries the current line and whether white space or a comment has come since the
 * last token, which each pushed token records as joined. Brackets come out singly, so that flag is
 * how a reader tells "[[" from "[ [". The list ends with an End token on success and failure
 * alike.
 */
#include "MdlLexer.h"

#include <cctype>

namespace ptsdk::core {

namespace {

bool wordStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool wordPart(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

std::vector<MdlToken> lexMdl(const std::string& text)
{
    std::vector<MdlToken> tokens;
    // Dense declarations hold about one token in three characters; two more for the parser's look-ahead.
    tokens.reserve(text.size() / 3 + 3);
    std::size_t i = 0;
    int line = 1;
    bool joined = false;
    const std::size_t n = text.size();
    const auto push = [&](MdlToken::Kind kind, std::string value) {
        tokens.push_back({ kind, std::move(value), line, joined });
        joined = true;
    };
    const auto fail = [&](const char* fault) {
        tokens.push_back({ MdlToken::End, fault, line, false });
        return tokens;
    };
    while (i < n) {
        const char c = text[i];
        if (c == '\n' || c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            line += c == '\n';
            joined = false;
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n')
                ++i;
            joined = false;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            // The loop below counts the newlines inside the comment, so the opening line is kept
            // for a fault to name where the comment began.
            const int opened = line;
            i += 2;
            while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'))
                line += text[i++] == '\n';
            if (i + 1 >= n) {
                line = opened;
                return fail("unterminated comment");
            }
            i += 2;
            joined = false;
        } else if (wordStart(c)) {
            const std::size_t start = i;
            while (i < n && wordPart(text[i]))
                ++i;
            push(MdlToken::Word, text.substr(start, i - start));
        } else if (std::isdigit(static_cast<unsigned char>(c))
            || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            // A sign belongs to the number only right after an e: "1.5e-3f" is one token, "1-2" is
            // three.
            const std::size_t start = i;
            while (i < n
                && (wordPart(text[i]) || text[i] == '.'
                    || ((text[i] == '+' || text[i] == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                ++i;
            push(MdlToken::Number, text.substr(start, i - start));
        } else if (c == '"') {
            std::string value;
            ++i;
            while (i < n && text[i] != '"' && text[i] != '\n') {
                // The character after a backslash is copied along with it, so an escaped quote
                // does not end the string.
                if (text[i] == '\\' && i + 1 < n)
                    value += text[i++];
                value += text[i++];
            }
            if (i >= n || text[i] != '"')
                return fail("unterminated string");
            ++i;
            push(MdlToken::String, std::move(value));
        } else if (c == ':' && i + 1 < n && text[i + 1] == ':') {
            push(MdlToken::Punct, "::");
            i += 2;
        } else {
            push(MdlToken::Punct, std::string(1, c));
            ++i;
        }
    }
    tokens.push_back({ MdlToken::End, std::string(), line, false });
    return tokens;
}

} // namespace ptsdk::core

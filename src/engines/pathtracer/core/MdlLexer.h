#pragma once

#include <string>
#include <vector>

namespace ptsdk::core {

// One token of an MDL text. Words are identifiers and keywords; "::" is one punctuation token, every other
// punctuation character one of its own; numbers keep their text (suffixes included); strings their contents
// without the quotes (escapes kept as written).
struct MdlToken
{
    enum Kind
    {
        Word,
        Number,
        String,
        Punct,
        End
    };

    Kind kind = End;
    std::string text;
    int line = 1;
    // No white space or comment between this token and the one before it.
    bool joined = false;
};

// The tokens of the text, ending with one End token. Comments ("//", "/* */") and white space are dropped. A
// string or comment left open ends the list early with an End token whose text names the fault.
std::vector<MdlToken> lexMdl(const std::string& text);

} // namespace ptsdk::core

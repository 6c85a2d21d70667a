#pragma once

// UDIM tile numbers in the MARI notation: 1001 is the UV square [0, 1] x [0, 1], the last digit counts
// columns 1 to 10 and the tens count rows (1010 is column 9, 1011 column 0 of row 1).

#include <QString>

namespace Qvx::Baking {

// Zero-based column and row of a tile number; a text that is not a decimal number above 1000 gives (0, 0)
// and false.
bool parseUdimTile(const QString& text, int& column, int& row);
inline bool parseUdimNumber(const QString& text, int& column, int& row)
{
    return parseUdimTile(text, column, row);
}

} // namespace Qvx::Baking

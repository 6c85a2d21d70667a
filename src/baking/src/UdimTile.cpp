#include "baking/src/UdimTile.h"

namespace Qvx::Baking {

bool parseUdimTile(const QString& text, int& column, int& row)
{
    column = 0;
    row = 0;
    bool isNumber = false;
    const qlonglong n = text.toLongLong(&isNumber, 10);
    // A leading zero ("0999") reads as a number but is no tile; numbers this large are no tile either.
    if (!isNumber || n <= 1000 || n > 1000000000)
        return false;
    int u = int(n % 10);
    if (u == 0)
        u = 10;
    row = int((n - u - 1000) / 10);
    column = u - 1;
    return true;
}

} // namespace Qvx::Baking

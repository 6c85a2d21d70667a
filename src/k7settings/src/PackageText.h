#pragma once

#include "k7settings/src/Language.h"

namespace Qvx {

// The older name of translateProceduralText.
inline QString translatePackageText(const QString& text)
{
    return translateProceduralText(text);
}

} // namespace Qvx

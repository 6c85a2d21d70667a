#pragma once

#include "data/src/DataObjectModel.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Qvx::DataPresetTest {

// The smallest preset kind: the root of every preset with one member of its own.
class TestPresetRoot : public PaintData::DataObjectBase
{
public:
    QVX_DATA_CLASS(TestPresetRoot)
    PaintData::ByteArray uuid;
    int32_t preset_dataversion;
    PaintData::ByteArray name;
};

void registerTestPresetKind();

} // namespace Qvx::DataPresetTest

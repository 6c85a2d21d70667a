#pragma once

// A reflected document of the tests' own: a root with members b, a and uid, an Enum, an object array of
// three children, a struct array of two items, a struct member and an object member left null, edited under
// an undo stack. Plus the log capture of the debug streams.

#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"
#include "log/tests/RecordingDelegate.h"

#include <QStringList>
#include <QUndoStack>
#include <string>

namespace DataViewsTest {

using namespace Qvx::PaintData;

enum DvMode : int32_t
{
    DvMode_Off = 0,
    DvMode_On = 1,
    DvMode_Auto = 7,
};

class DvItem : public DataContentBase
{
public:
    QVX_DATA_CLASS(DvItem)
    float weight;
    ByteArray label;
};

class DvChild : public DataObjectBase
{
public:
    QVX_DATA_CLASS(DvChild)
    int32_t count;
    ByteArray name;
};

class DvRoot : public DataObjectBase
{
public:
    QVX_DATA_CLASS(DvRoot)
    int32_t b;
    ByteArray a;
    DvMode mode;
    DataPointerArray<DvChild> children;
    DataArray<DvItem> items;
    DvItem single;
    DataPointer<DvChild> nothing;
};

void registerViewFixtureClasses();

struct ViewDocument
{
    ViewDocument();
    Qvx::Object child(int i) const { return root.getObjectAt("children", i); }
    Qvx::Object makeChild(int count, const std::string& name);
    std::string childName(int i) const { return child(i).getByteArray("name"); }

    Qvx::DataContext context;
    Qvx::Object root;
    QUndoStack undo;
};

// The lines logged through the debug streams while it lives, as "channel message" text.
class CapturedLog
{
public:
    QStringList lines();
    // The lines that contain `text`.
    QStringList linesWith(const QString& text);

private:
    Qvx::ScopedMessageHandler handler_;
    Qvx::GlobalRecorder recorder_;
};

} // namespace DataViewsTest

#include <ostream>

// Readable failures of QStringList comparisons.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(" | ").toStdString() << ']';
}

/*
 * Answers the service's calls from a small settings tree held in a context of its own. The
 * constructor registers the record classes, builds the tree and only then installs the object as
 * the service. Copying and removing edit the same "mdls" array that mdlNames reads back, so a test
 * can check the result by name and order.
 */
#include "FakeIRayService.h"

#include "data/src/DataException.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataTypeRegistry.h"

namespace Qvx::test {

namespace {

using namespace PaintData;

class FakeMdlData : public DataObjectBase
{
public:
    QVX_DATA_CLASS(FakeMdlData)
    ByteArray mdlPath;
};

class FakeIraySettings : public DataObjectBase
{
public:
    QVX_DATA_CLASS(FakeIraySettings)
    DataPointerArray<FakeMdlData> mdls;
    DataPointer<FakeMdlData> environment;
};

QVX_DATA_DESCRIPTOR(FakeMdlData, DataObjectBase, QVX_DATA_FIELD(mdlPath))
QVX_DATA_DESCRIPTOR(FakeIraySettings, DataObjectBase, QVX_DATA_FIELD(mdls) QVX_DATA_FIELD(environment))

} // namespace

FakeIRayService::FakeIRayService(int count)
{
    // Must come before the createObject calls, which look the classes up by name.
    DataTypeRegistry::registerClass<FakeMdlData>();
    DataTypeRegistry::registerClass<FakeIraySettings>();
    root = context.createObject("FakeIraySettings");
    context.setRoot(root);
    for (int i = 0; i < count; ++i) {
        Object mdl = context.createObject("FakeMdlData");
        mdl.setPrimitive("mdlPath", Primitive("m" + std::to_string(i)));
        root.appendObject("mdls", mdl);
    }
    root.setObject("environment", context.createObject("FakeMdlData"));
    setInstance(this);
}

FakeIRayService::~FakeIRayService()
{
    // A service installed after this one stays in place.
    if (instance() == this)
        setInstance(nullptr);
}

Object FakeIRayService::settingsRoot() const
{
    return root;
}

int FakeIRayService::copyMdlMaterial(int index)
{
    try {
        Object copy = root.getObjectAt("mdls", index).clone(&context);
        // Read before the append, so it is the copy's index: with m0, m1 and m2, copying 1 returns
        // 3 and the names end in a second m1.
        const int made = int(root.arraySize("mdls"));
        root.appendObject("mdls", copy);
        return made;
    } catch (const DataException&) {
        return 0;
    }
}

void FakeIRayService::removeMdlMaterial(int index)
{
    try {
        root.removeAt("mdls", size_t(index));
    } catch (const DataException&) {
    }
}

QStringList FakeIRayService::mdlNames() const
{
    QStringList names;
    for (size_t i = 0, n = root.arraySize("mdls"); i < n; ++i)
        names << QString::fromStdString(root.getObjectAt("mdls", int32_t(i)).getByteArray("mdlPath"));
    return names;
}

} // namespace Qvx::test

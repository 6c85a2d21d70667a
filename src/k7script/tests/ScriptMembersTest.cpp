// The members scripts find on the native objects of `qvx_` by name: method names and indices, parameter names
// and types, result types. Wrapper scripts and plug-ins call them directly, so they are a contract.
#include "k7script/src/CoreAppWrapper.h"
#include "k7script/src/JsInstrumentation.h"
#include "k7script/src/JsMapExporter.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaObject>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {

// "result name(type name, ...)" for every method the class itself declares, in index order.
QStringList ownMethods(const QMetaObject& meta)
{
    // The meta object numbers inherited methods first, so starting at methodOffset() leaves out
    // QObject's own. An entry's place in this list plus that offset is the index a call by number
    // uses.
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QStringList parameters;
        for (int p = 0; p < method.parameterCount(); ++p)
            parameters << QString::fromLatin1(method.parameterTypes().at(p) + ' ' + method.parameterNames().at(p));
        // The three texts go in with a single arg() call, which fills all places in one pass, so a
        // percent sign in one text could not be taken for a place. A method with two parameters
        // reads "bool save(QString projectUrl, int mode)", one with none ends in "()".
        methods << QStringLiteral("%1 %2(%3)")
                       .arg(QString::fromLatin1(method.typeName()), QString::fromLatin1(method.name()),
                           parameters.join(QStringLiteral(", ")));
    }
    return methods;
}

} // namespace

TEST(ScriptMembers, NamesParametersAndResultsInDeclarationOrder)
{
    // The order of the names is part of what is checked: inserting or moving a method shifts the
    // index of those after it. The two save entries are separate overloads with their own indices,
    // told apart by their parameters. Renaming a parameter also breaks a row, since the names are
    // compared along with the types.
    const struct
    {
        const QMetaObject* meta;
        const char* className;
        QStringList methods;
    } classes[] = {
        { &JsMapExporter::staticMetaObject, "Qvx::JsMapExporter",
            {
                "QJSValue showExportDialog(QString path, QString format, QString presetName)",
                "QVariant textureSetResolution(QString materialName)",
                "QJSValue saveSync(QJSValue dataPathValue, QString filePath, QJSValue mapInfo)",
                "QJSValue saveSyncChannelMap(QStringList stackPath, QString channelId, QString filePath, "
                "QJSValue mapInfo)",
                "QJSValue saveSyncVirtualMap(QStringList stackPath, QString virtualMapId, QString filePath, "
                "QJSValue mapInfo)",
                "QJSValue saveSyncMeshMap(QString materialName, QString meshMapId, QString filePath, "
                "QJSValue mapInfo)",
                "QVariant dryRunExportDocumentMaps(QString preset, QString path, QString format, "
                "QVariantList stackPaths)",
                "QVariant exportDocumentMaps(QString preset, QString path, QString format, QJSValue mapInfo, "
                "QVariantList stackPaths, bool exportShaderParams)",
                "QVariant documentStructure()",
                "QVariant layerBlendingModes(QJSValue dataPathValue)",
                "QVariant channelFormat(QStringList stackPath, QString channelId)",
                "QJSValue exportPath()",
                "QVariant channelIdentifiers(QStringList stackPath)",
                "QVariantList virtualMapIdentifiers()",
                "QVariant meshMapIdentifiers(QString materialName)",
                "QVariant setProjectExportPreset(QString presetName)",
                "QVariant getProjectExportPreset()",
                "QVariant setProjectExportOptions(QJSValue options)",
                "QVariant getProjectExportOptions()",
            } },
        { &CoreAppWrapper::staticMetaObject, "Qvx::CoreAppWrapper",
            {
                "QJSValue projectArchiveUrl()",
                "QJSValue projectArchiveName()",
                "QJSValue needSaving()",
                "bool loadProject(QString projectUrl)",
                "bool save(int mode)",
                "bool save(QString projectUrl, int mode)",
                "bool saveCopy(QString projectUrl, int mode)",
                "QVariant saveTemplate(QString templateUrl, QString textureset)",
                "QVariant createProject(QString meshFile, QStringList meshMaps, QString templateFile, "
                "QJSValue projectSettings)",
                "QString originalMeshUrl()",
                "QString exportMesh(QString url)",
            } },
        { &JsInstrumentation::staticMetaObject, "Qvx::JsInstrumentation",
            {
                "QVariant memoryUsage()",
                "qlonglong applicationPid()",
            } },
    };
    for (const auto& row : classes) {
        EXPECT_STREQ(row.meta->className(), row.className);
        // Deriving straight from QObject means no class in between adds methods, so the class's
        // own indices start right after QObject's.
        EXPECT_EQ(row.meta->superClass(), &QObject::staticMetaObject) << row.className;
        // Joined by line breaks into one text, so a failure shows the differing line instead of
        // two whole lists.
        EXPECT_EQ(ownMethods(*row.meta).join('\n').toStdString(), row.methods.join('\n').toStdString())
            << row.className;
        EXPECT_EQ(row.meta->classInfoCount(), 0) << row.className;
        EXPECT_EQ(row.meta->constructorCount(), 0) << row.className;
        // The meta object can also hold protected and private methods, so being listed doesn't
        // make a method public; each one's access is checked apart.
        for (int i = row.meta->methodOffset(); i < row.meta->methodCount(); ++i)
            EXPECT_EQ(row.meta->method(i).access(), QMetaMethod::Public) << row.className;
    }
    // Only the project object carries an enumeration: its save modes.
    EXPECT_EQ(JsMapExporter::staticMetaObject.enumeratorCount(), 0);
    // Stops the test if the count is off, since the next line reads enumerator 0.
    ASSERT_EQ(CoreAppWrapper::staticMetaObject.enumeratorCount(), 1);
    const QMetaEnum modes = CoreAppWrapper::staticMetaObject.enumerator(0);
    EXPECT_STREQ(modes.name(), "SaveMode");
    // An unknown key gives -1, so 0 can only come from a real match. The save methods take the
    // mode as a plain int, so other numbers here would change what a caller passing 0 or 1 asks
    // for.
    EXPECT_EQ(modes.keyToValue("INCREMENTAL"), 0);
    EXPECT_EQ(modes.keyToValue("FULL"), 1);
}

TEST(ScriptMembers, CallsByIndexReachTheMethodOfThatIndex)
{
    JsMapExporter exporter;
    const QMetaObject& meta = JsMapExporter::staticMetaObject;
    // Must have the method's exact result type: invoke() returns false if the type named in
    // Q_RETURN_ARG doesn't match. Counting from 0 in the table above, showExportDialog is 0 and
    // virtualMapIdentifiers is 13.
    QVariantList identifiers;
    // Index 13 is virtualMapIdentifiers: the exporter's converted maps.
    ASSERT_TRUE(meta.method(meta.methodOffset() + 13).invoke(&exporter, Q_RETURN_ARG(QVariantList, identifiers)));
    // This 13 is the number of maps and only happens to equal the method's index.
    EXPECT_EQ(identifiers.size(), 13);
    // value(0) gives an empty variant for an empty list where at(0) would assert, so a failed size
    // check above still leaves a readable failure here.
    EXPECT_EQ(identifiers.value(0).toString(), "1/ior");
    // An index past the class's own is QObject's or nothing: the call changes nothing here.
    EXPECT_FALSE(meta.method(meta.methodCount()).isValid());
    JsInstrumentation instrumentation;
    // Starts at 0, which is not this process's id, so the comparison can't pass unless the call
    // wrote its result.
    qlonglong pid = 0;
    const QMetaObject& own = JsInstrumentation::staticMetaObject;
    // memoryUsage is 0 and applicationPid is 1, counted from the class's own offset.
    ASSERT_TRUE(own.method(own.methodOffset() + 1).invoke(&instrumentation, Q_RETURN_ARG(qlonglong, pid)));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
}

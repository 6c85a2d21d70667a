// The export statuses as scripts and plug-ins see them: through the meta object and through QML.

#include "export/src/QmlExportStatus.h"

#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

using namespace Qvx;

TEST(QmlExportStatus, TheMetaObjectListsTheFiveStatusesInOrder)
{
    const QMetaEnum e = QMetaEnum::fromType<QmlExportStatus::E>();
    ASSERT_EQ(e.keyCount(), 5);
    const char* keys[] = { "Status_Unknown", "Status_Ok", "Status_Warn", "Status_Error", "Status_Canceled" };
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(e.key(i), keys[i]);
        EXPECT_EQ(e.value(i), i);
    }
    EXPECT_EQ(QmlExportStatus::staticMetaObject.indexOfEnumerator("E"), 0);
}

TEST(QmlExportStatus, QmlCreatesAnExportAndReadsItsValues)
{
    registerQmlExportStatusType();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.0\n"
                      "import Limnex 1.0\n"
                      "Export {\n"
                      "  property var values: [Export.Status_Unknown, Export.Status_Ok, Export.Status_Warn,\n"
                      "                        Export.Status_Error, Export.Status_Canceled]\n"
                      "}\n",
        QUrl());
    std::unique_ptr<QObject> made(component.create());
    ASSERT_TRUE(made) << component.errorString().toStdString();
    EXPECT_NE(qobject_cast<QmlExportStatus*>(made.get()), nullptr);
    const QVariantList values = made->property("values").toList();
    ASSERT_EQ(values.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(values[i].toInt(), i);
}

#pragma once

// The property manager of every parameter bag: the property browser's variant manager plus two file-path types
// (one path, a table of paths) with their "filter", "defaultfilter" and "datatype" attributes, and free
// attributes on any other property (such as "dependencies") that the browser does not know.
//
// User-interface thread only (the bag's thread). Owned by its bag; it owns no property beyond what the base
// manager owns.

#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <QMap>
#include <QMetaType>
#include <QVariant>

struct FilePathPropertyType
{
};
struct FilePathTablePropertyType
{
};
Q_DECLARE_METATYPE(FilePathPropertyType)
Q_DECLARE_METATYPE(FilePathTablePropertyType)

namespace Qvx::Properties {

// The value and attributes of one file-path property.
struct FilePathData
{
    QVariant value;
    QString filter;
    QString defaultFilter;
    QString dataType;
};

class VariantManager : public QtVariantPropertyManager
{
    Q_OBJECT

public:
    explicit VariantManager(QObject* parent = nullptr);
    ~VariantManager() override;

    // The meta-type ids of the two marker types, registered on first use; properties of a path hold a string,
    // properties of a table a string list (a new one holds no value and reads as an empty list).
    static int filePathTypeId();
    static int filePathTableTypeId();

    bool isPropertyTypeSupported(int propertyType) const override;
    int valueType(int propertyType) const override;
    QStringList attributes(int propertyType) const override;
    int attributeType(int propertyType, const QString& attribute) const override;
    QVariant value(const QtProperty* property) const override;
    QVariant attributeValue(const QtProperty* property, const QString& attribute) const override;
    // A table's paths are joined with "<br>".
    QString valueText(const QtProperty* property) const override;

public slots:
    void setValue(QtProperty* property, const QVariant& value) override;
    void setAttribute(QtProperty* property, const QString& attribute, const QVariant& value) override;

protected:
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    static bool isFilePathType(int propertyType);
    QString* filePathField(FilePathData& data, const QString& attribute) const;

    QMap<const QtProperty*, FilePathData> filePathValues_;
    QMap<const QtProperty*, QMap<QString, QVariant>> extraAttributes_;
};

} // namespace Qvx::Properties

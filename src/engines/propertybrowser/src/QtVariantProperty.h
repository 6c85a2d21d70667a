#pragma once

#include "engines/propertybrowser/src/QtPropertyBrowser.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QtIntPropertyManager;
class QtSizePropertyManager;
class QtVariantPropertyManager;

// A property whose value is a QVariant of the type it was created with.
class QtVariantProperty : public QtProperty
{
public:
    QVariant value() const;
    void setValue(const QVariant& value);
    QVariant attributeValue(const QString& attribute) const;
    void setAttribute(const QString& attribute, const QVariant& value);
    int valueType() const;
    int propertyType() const;

protected:
    explicit QtVariantProperty(QtVariantPropertyManager* manager);

private:
    friend class QtVariantPropertyManager;
    QtVariantPropertyManager* variantManager_;
};

// Properties of several types behind one QVariant interface:
// - int (QVariant::Int: "minimum", "maximum", "singleStep") and size (QVariant::Size: "minimum", "maximum",
//   where an int n stands for the size n x n), whose values live in typed managers that are this manager's
//   children (editor factories edit those);
// - bool, double ("minimum", "maximum", "singleStep", "decimals"), string, enum (enumTypeId(): an index into
//   "enumNames") and group (groupTypeId(): no value), kept here.
// Values are clamped into their ranges, also when a range shrinks; valueChanged and attributeChanged are emitted
// only for real changes, each after propertyChanged. New "enumNames" reset the index to 0 (-1 when the list is
// empty) and signal it. Subclasses add types through the virtual functions.
class QtVariantPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT

public:
    explicit QtVariantPropertyManager(QObject* parent = nullptr);
    ~QtVariantPropertyManager() override;

    static int enumTypeId();
    static int groupTypeId();

    // Null for a type the manager does not support.
    QtVariantProperty* addProperty(int propertyType, const QString& name = QString());
    virtual bool isPropertyTypeSupported(int propertyType) const;
    QtVariantProperty* variantProperty(const QtProperty* property) const;
    int propertyType(const QtProperty* property) const;
    int valueType(const QtProperty* property) const { return valueType(propertyType(property)); }
    // The QVariant type of a property type's values (Int for enums, Invalid for groups and unknown types).
    virtual int valueType(int propertyType) const;
    // The attribute names of a property type and their value types (Invalid for an unknown one).
    virtual QStringList attributes(int propertyType) const;
    virtual int attributeType(int propertyType, const QString& attribute) const;
    virtual QVariant value(const QtProperty* property) const;
    virtual QVariant attributeValue(const QtProperty* property, const QString& attribute) const;
    QString valueText(const QtProperty* property) const override;
    // The typed manager's property that holds the value of an int or size `property`; editor factories edit
    // that one. Null for the types kept here.
    QtProperty* internalProperty(const QtProperty* property) const;

public slots:
    virtual void setValue(QtProperty* property, const QVariant& value);
    virtual void setAttribute(QtProperty* property, const QString& attribute, const QVariant& value);

signals:
    void valueChanged(QtProperty* property, const QVariant& value);
    void attributeChanged(QtProperty* property, const QString& attribute, const QVariant& value);

protected:
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;
    QtProperty* createProperty() override;

private:
    // The value and attributes of a property of a type kept here.
    struct Plain
    {
        QVariant value;
        QVariantMap attributes;
    };
    QtVariantProperty* wrap(QtProperty* internal, int type);
    void setPlainValue(QtProperty* property, Plain& plain, int type, QVariant value);
    void setPlainAttribute(QtProperty* property, Plain& plain, int type, const QString& attribute, QVariant value);
    QMap<const QtProperty*, Plain> plain_;
    // "singleStep" of int properties, which the typed manager does not keep.
    QMap<const QtProperty*, int> intSteps_;
    QtIntPropertyManager* intManager_;
    QtSizePropertyManager* sizeManager_;
    QMap<const QtProperty*, QtProperty*> toInternal_;
    QMap<const QtProperty*, QtVariantProperty*> toVariant_;
    QMap<const QtProperty*, int> types_;
    // The wrappers of a size's width and height, whose internal properties the size manager owns.
    QSet<const QtProperty*> subWrappers_;
    // Set while addProperty creates a property, so that initializeProperty knows its type.
    int pendingType_ = 0;
    QtProperty* pendingInternal_ = nullptr;
};

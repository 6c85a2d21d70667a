#pragma once

#include "engines/propertybrowser/src/QtPropertyBrowser.h"

#include <QVariant>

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

// Int (QVariant::Int) and size (QVariant::Size) properties behind one QVariant interface, each with the
// "minimum" and "maximum" attributes; the values live in typed managers that are this manager's children.
class QtVariantPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT

public:
    explicit QtVariantPropertyManager(QObject* parent = nullptr);
    ~QtVariantPropertyManager() override;

    // Null for a type other than int and size.
    QtVariantProperty* addProperty(int propertyType, const QString& name = QString());
    bool isPropertyTypeSupported(int propertyType) const;
    QtVariantProperty* variantProperty(const QtProperty* property) const;
    int propertyType(const QtProperty* property) const;
    int valueType(const QtProperty* property) const { return propertyType(property); }
    QVariant value(const QtProperty* property) const;
    QVariant attributeValue(const QtProperty* property, const QString& attribute) const;
    QString valueText(const QtProperty* property) const override;
    // The typed manager's property that holds the value of `property`; editor factories edit that one.
    QtProperty* internalProperty(const QtProperty* property) const;

public slots:
    void setValue(QtProperty* property, const QVariant& value);
    void setAttribute(QtProperty* property, const QString& attribute, const QVariant& value);

signals:
    void valueChanged(QtProperty* property, const QVariant& value);
    void attributeChanged(QtProperty* property, const QString& attribute, const QVariant& value);

protected:
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;
    QtProperty* createProperty() override;

private:
    QtVariantProperty* wrap(QtProperty* internal, int type);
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

/*
 * Declares managers that keep values in maps keyed by property, so that a property itself carries
 * none. Changes enter through the slots; the inherited propertyChanged then says that the shown
 * text is out of date, while valueChanged and rangeChanged carry the new data to editors. The size
 * manager builds on the int manager for its two components.
 */
#pragma once

#include "engines/propertybrowser/src/QtPropertyBrowser.h"

#include <QSize>

// Integer properties with a range; values are clamped into it.
class QtIntPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT

public:
    explicit QtIntPropertyManager(QObject* parent = nullptr);
    ~QtIntPropertyManager() override;

    // A property this manager does not hold yields the defaults of Data, here and in minimum and
    // maximum.
    int value(const QtProperty* property) const;
    int minimum(const QtProperty* property) const;
    int maximum(const QtProperty* property) const;
    QString valueText(const QtProperty* property) const override;

public slots:
    void setValue(QtProperty* property, int value);
    // Takes the limits in either order and clamps the stored value into them.
    void setRange(QtProperty* property, int minimum, int maximum);

signals:
    void valueChanged(QtProperty* property, int value);
    void rangeChanged(QtProperty* property, int minimum, int maximum);

protected:
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data
    {
        int value = 0;
        // Written as a subtraction because 2147483648, the number behind the minus sign, does not
        // fit an int.
        int minimum = -2147483647 - 1;
        int maximum = 2147483647;
    };
    QMap<const QtProperty*, Data> values_;
};

// Size properties with a range per component, and "Width" and "Height" integer sub-properties kept in step.
class QtSizePropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT

public:
    explicit QtSizePropertyManager(QObject* parent = nullptr);
    ~QtSizePropertyManager() override;

    // The manager of the width and height sub-properties.
    QtIntPropertyManager* subIntPropertyManager() const { return intManager_; }
    QSize value(const QtProperty* property) const;
    QSize minimum(const QtProperty* property) const;
    QSize maximum(const QtProperty* property) const;
    QString valueText(const QtProperty* property) const override;

public slots:
    void setValue(QtProperty* property, const QSize& value);
    void setRange(QtProperty* property, const QSize& minimum, const QSize& maximum);

signals:
    void valueChanged(QtProperty* property, const QSize& value);
    void rangeChanged(QtProperty* property, const QSize& minimum, const QSize& maximum);

protected:
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    struct Data
    {
        QSize value { 0, 0 };
        QSize minimum { 0, 0 };
        QSize maximum { 2147483647, 2147483647 };
        // Both sub-properties belong to the inner manager and are deleted along with the size
        // property by uninitializeProperty.
        QtProperty* width = nullptr;
        QtProperty* height = nullptr;
    };
    void onSubValueChanged(QtProperty* sub, int value);
    // A child object, so it is destroyed only after this class's destructor has run clear().
    QtIntPropertyManager* intManager_;
    QMap<const QtProperty*, Data> values_;
    // Leads from a sub-property back to its size property, since the int manager's signal names
    // only the sub-property.
    QMap<const QtProperty*, QtProperty*> parentOfSub_;
};

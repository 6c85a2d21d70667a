#pragma once

#include "engines/propertybrowser/src/QtPropertyManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <QSize>
#include <memory>

class QSpinBox;
class QtSizeEditFactoryPrivate;

// Spin boxes for the properties of int managers, kept in step with the manager both ways.
class QtSpinBoxFactory : public QtAbstractEditorFactory<QtIntPropertyManager>
{
    Q_OBJECT

public:
    explicit QtSpinBoxFactory(QObject* parent = nullptr);
    ~QtSpinBoxFactory() override;

protected:
    void connectPropertyManager(QtIntPropertyManager* manager) override;
    QWidget* createEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtIntPropertyManager* manager) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Power-of-two size editors for size properties whose values are exponents: a width list, an aspect lock
// and a height list on the property's own row. The width components of the manager's range bound both lists.
class QtSizeEditFactory : public QtAbstractEditorFactory<QtSizePropertyManager>
{
    Q_OBJECT

public:
    explicit QtSizeEditFactory(QObject* parent = nullptr);
    ~QtSizeEditFactory() override;

protected:
    QWidget* createEditor(QtSizePropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void connectPropertyManager(QtSizePropertyManager* manager) override;
    void disconnectPropertyManager(QtSizePropertyManager* manager) override;

private slots:
    void slotPropertyChanged(QtProperty* property, const QSize& value);
    void slotRangeChanged(QtProperty* property, const QSize& minimum, const QSize& maximum);
    void slotSetValue(const QSize& value);
    void slotEditorDestroyed(QObject* object);

private:
    QtSizeEditFactoryPrivate* d_ptr;
};

// The editors of a variant manager's properties: spin boxes for ints and the size editor for sizes. The width
// and height of a size get no editor of their own.
class QtVariantEditorFactory : public QtAbstractEditorFactory<QtVariantPropertyManager>
{
    Q_OBJECT

public:
    explicit QtVariantEditorFactory(QObject* parent = nullptr);
    ~QtVariantEditorFactory() override;

protected:
    void connectPropertyManager(QtVariantPropertyManager* manager) override;
    QWidget* createEditor(QtVariantPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtVariantPropertyManager* manager) override;

private:
    QtSpinBoxFactory* spinBoxFactory_;
    QtSizeEditFactory* sizeFactory_;
    QMap<QtAbstractEditorFactoryBase*, int> factoryToType_;
    QMap<int, QtAbstractEditorFactoryBase*> typeToFactory_;
};

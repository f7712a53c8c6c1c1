#pragma once
// Least custom-field model and scanners until their own work lands: a definition list that
// reads any list of maps, and two scanners that report nothing.

#include "core/inventory/InventoryScanner.h"

#include <QList>
#include <QSharedPointer>
#include <QVariant>

class CustomField {
public:
    QVariantMap m_map;
};

class CustomFieldList : public QList<QSharedPointer<CustomField>> {
public:
    static CustomFieldList fromVariant(const QVariant& list, bool* ok = nullptr)
    {
        CustomFieldList result;
        for (const QVariant& element : list.toList()) {
            if (element.typeId() != QMetaType::QVariantMap) {
                if (ok)
                    *ok = false;
                return CustomFieldList();
            }
            result.append(QSharedPointer<CustomField>::create(CustomField{element.toMap()}));
        }
        if (ok)
            *ok = true;
        return result;
    }
};

class CustomFieldCmdLineScanner : public InventoryScanner {
    Q_OBJECT
public:
    CustomFieldCmdLineScanner(QObject* parent, const QString& path)
        : InventoryScanner(parent)
        , m_path(path)
    {
    }
    ~CustomFieldCmdLineScanner() override { waitForScan(); }
    void setFieldList(const CustomFieldList& list) { m_list = list; }
    HXIMacOSClient runScanner() override { return HXIMacOSClient(); }

private:
    QString m_path;
    CustomFieldList m_list;
};

class CustomFieldScriptScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit CustomFieldScriptScanner(QObject* parent)
        : InventoryScanner(parent)
    {
    }
    ~CustomFieldScriptScanner() override { waitForScan(); }
    void setFieldList(const CustomFieldList& list) { m_list = list; }
    HXIMacOSClient runScanner() override { return HXIMacOSClient(); }

private:
    CustomFieldList m_list;
};

#pragma once
// Reports the custom fields of provider "Client Script": runs each field's macOS script through
// the fileset script runner and turns its standard output into the field's value, checked
// against the definition.

#include "core/inventory/CustomFieldList.h"
#include "core/inventory/InventoryScanner.h"

#include <QByteArray>
#include <QMutex>
#include <QVariant>
#include <QVariantMap>

class CustomFieldScriptScanner : public InventoryScanner {
public:
    explicit CustomFieldScriptScanner(QObject* parent = nullptr);
    ~CustomFieldScriptScanner() override;

    void setFieldList(const CustomFieldList& list);
    HXIMacOSClient runScanner() override;
    // The output as the field's value, checked; -1 when the record is already complete and
    // stored in records.
    int convertAndValidateValue(const CustomField& field, const QByteArray& output, QVariantMap& records,
                                ScriptPlatform platform, QVariantMap& record, QVariant& value) const;

    // The folder of the temporary script; "/private/var/Halvex" below the system root.
    static QString scriptFolder();
    // The extension the server gave, when it is a short run of letters and digits; else empty.
    static QString safeExtension(const QString& extension);

private:
    CustomFieldList m_fieldList;
    QMutex m_mutex;
};

#pragma once
// The name and description the server announces for each kind of scheduled report, in one
// process-wide table keyed by report type. The table has no lock: rebuild and read it on one
// thread (the thread that handles the inventory client's replies).

#include "model/HXIReportDefinition.h"

#include <QMap>
#include <QString>
#include <QVariant>

class InventoryReportMetadata {
public:
    HXIReportDefinition::EType type = HXIReportDefinition::EType(0);
    QString name;
    QString description;

    // Report type to its metadata; empty until the server's list has been read.
    static QMap<HXIReportDefinition::EType, InventoryReportMetadata> ms_reports;

    // Replaces the table by the entries of the server's list ("type", "name", "description");
    // of two entries of one type the later wins. Returns a copy of the new table.
    static QMap<HXIReportDefinition::EType, InventoryReportMetadata> buildListFromVariant(const QVariant& value);

    // A null text when the type is not in the table.
    static QString nameForType(HXIReportDefinition::EType type);
    static QString descriptionForType(HXIReportDefinition::EType type);
};

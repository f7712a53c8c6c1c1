#pragma once
// The application scanner's link to the application usage database: adds each installed
// application's usage figures to its record, and empties the database when the collection of
// user data is switched off. The scanner holds one while usage figures are wanted; the
// operations themselves are static, open a store of their own and close it before returning,
// so a scan on a pool thread never depends on the monitor object's life.

#include "model/HXIApplication.h"
#include "model/JsonObjectList.h"

#include <QObject>

class ProcessMonitor : public QObject {
    Q_OBJECT
public:
    explicit ProcessMonitor(QObject* parent);

    // Empties the tables of the database when its file exists; the file stays.
    static void clear();
    // Applies each application's statistics (looked up by its path) in place; false, with the
    // list unchanged, when the database cannot be used.
    static bool updateApplicationUsageInfo(JsonObjectList<HXIApplication>* applications);
};

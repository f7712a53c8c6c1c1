#pragma once
// One subscription to changes of the daemon's configuration; cancelled by destroying it.

#include "portal/src/services/HxcldAppConfiguration.h"

#include <QObject>

class ConfigurationWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void updated(const HxcldAppConfiguration& configuration);
};

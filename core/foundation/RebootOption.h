#pragma once
// How a restart that a fileset asks for is to happen: one signed byte, 0 a soft restart, any
// other value a hard one.

#include <QMetaType>
#include <QtGlobal>

enum RebootOption : qint8 {
    kSoftReboot = 0,
    kHardReboot = 1,
};

Q_DECLARE_METATYPE(RebootOption)

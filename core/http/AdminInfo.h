#pragma once
// The administrator on whose behalf a request is made; the daemon always passes an empty one.

#include <QString>

struct AdminInfo {
    QString adminId;
    QString adminName;
};

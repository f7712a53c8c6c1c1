#pragma once
// Points the daemon's data root (the configuration's dataRootPath, read once when the
// configuration object is made) at the current test's system root for the object's life, and
// puts the old value back after: tests that run in one process each see their own data folder.

#include <QString>

namespace hxtest {

class DataRoot {
public:
    DataRoot();
    ~DataRoot();
    DataRoot(const DataRoot&) = delete;
    DataRoot& operator=(const DataRoot&) = delete;

private:
    QString m_old;
};

} // namespace hxtest

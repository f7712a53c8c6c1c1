#pragma once
// Fixture bytes of the legacy records, built by testdata/make_records.py with python's struct.

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace hxtest {

inline QByteArray recordFixture(const char* name)
{
    QByteArray out, err;
    const int rc = runProgram(QStringLiteral(HX_PYTHON3),
                              {testDataPath(QStringLiteral("core/foundation/records/testdata/make_records.py")),
                               QString::fromLatin1(name)},
                              &out, &err, 30000);
    EXPECT_EQ(rc, 0) << name << ": " << err.constData();
    return out;
}

} // namespace hxtest

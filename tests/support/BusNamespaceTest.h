#pragma once
// A fixture for runs of the built daemon against the bus actor in a network namespace of their
// own (tests/peers/nats-daemon.py): skipped unless that can be made.

#include "support/RunProgram.h"

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

namespace hxtest {

class BusNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/bin/unshare")))
            GTEST_SKIP() << "needs root and unshare for a network namespace of its own";
        // The actor's packages come from the registry before the run, which may have no network.
        QByteArray err;
        ASSERT_EQ(runProgram(QStringLiteral(HX_PEERS_DIR "/nats-server-actor/start"), {QStringLiteral("--install-only")},
                             nullptr, &err, 300000),
                  0)
            << err.toStdString();
    }
};

} // namespace hxtest

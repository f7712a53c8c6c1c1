#pragma once
// The legacy status socket on a free port, served from a thread of its own as in the daemon,
// with the fake DNS-SD installed while it runs.

#include "QtClient/status/StatusServerSocket.h"

#include "core/platform/DnsServiceDiscovery.h"

#include "support/FakeDnsServiceDiscovery.h"

#include <QMetaObject>
#include <QThread>

#include <gtest/gtest.h>

namespace hxtest {

class StatusSocketFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::installDnsServiceDiscovery(&m_dnssd);
        m_socket = new HX::StatusServerSocket(0);
        ASSERT_TRUE(m_socket->isListening());
        m_port = m_socket->serverPort();
        m_thread.start();
        m_socket->moveToThread(&m_thread);
    }
    void TearDown() override
    {
        QMetaObject::invokeMethod(m_socket, "deleteLater");
        m_thread.quit();
        m_thread.wait();
        HX::installDnsServiceDiscovery(nullptr);
    }

    FakeDnsServiceDiscovery m_dnssd;
    QThread m_thread;
    HX::StatusServerSocket* m_socket = nullptr;
    quint16 m_port = 0;
};

} // namespace hxtest

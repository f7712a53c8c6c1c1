// JSON frames against python3-protobuf's json_format: what we write python parses to the
// same message, and what python sends over a loopback connection (either field-name style,
// in dribbles) we read back.
#include "support/Peer.h"
#include "support/TestRoot.h"

#include "core/transport/GPBUtilities.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

using HX::GPBUtilities;
namespace gp = google::protobuf;

namespace {

QString script()
{
    return hxtest::testDataPath(QStringLiteral("core/transport/testdata/json_frames.py"));
}

std::vector<gpb_kiosk::KioskCategoryResponse> categoryLists()
{
    std::vector<gpb_kiosk::KioskCategoryResponse> lists(3);
    auto* office = lists[0].add_categories();
    office->set_id(1);
    office->set_parent_id(0);
    office->set_name("Office \xe2\x9c\x93 \"quoted\"\n");
    office->set_icon_data(std::string("\x00\xff\x10", 3));
    auto* tools = lists[0].add_categories();
    tools->set_id(4294967295u);
    tools->set_parent_id(1);
    tools->set_name("");
    tools->set_description("tab\there");
    // lists[1] stays empty: a frame of "{}".
    for (unsigned i = 0; i < 40; ++i) {
        auto* c = lists[2].add_categories();
        c->set_id(i);
        c->set_parent_id(i / 4);
        c->set_name(std::string(size_t(i), 'n'));
    }
    return lists;
}

std::vector<gpb_client::TickleResponse> tickles()
{
    std::vector<gpb_client::TickleResponse> list(2);
    list[0].set_last_model_version(-3);
    list[0].set_user_locked(true);
    list[0].add_reinstall_filesets(7);
    list[0].add_reinstall_filesets(9);
    list[0].set_allow_user_data_collection(false);
    list[1].set_last_model_version(2147483647);
    list[1].set_user_locked(false);
    list[1].set_state(0);
    return list;
}

template <typename M>
void expectParsedByPython(const char* type, const std::vector<M>& messages)
{
    QByteArray frames;
    QBuffer out(&frames);
    out.open(QIODevice::WriteOnly);
    for (const M& m : messages)
        ASSERT_TRUE(GPBUtilities::writeJsonMessageNoWait(m, &out));

    qputenv("PYTHONPATH", QByteArrayLiteral(HX_GPB_PYTHONPATH));
    QByteArray parsed;
    QByteArray err;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral(HX_PYTHON3), {script(), QStringLiteral("parse"), QLatin1String(type)},
                                 &parsed, &err, 60000, frames),
              0)
        << err.toStdString();

    QBuffer in(&parsed);
    in.open(QIODevice::ReadOnly);
    for (const M& m : messages) {
        M back;
        ASSERT_EQ(GPBUtilities::readMessageFromDevice(&in, back, false, 0, GPBUtilities::kNoMaxSize),
                  GPBUtilities::MessageRead);
        EXPECT_TRUE(gp::util::MessageDifferencer::Equals(back, m)) << back.DebugString() << "\n!=\n" << m.DebugString();
    }
    EXPECT_TRUE(in.atEnd());
}

template <typename M>
void expectReadFromPython(const char* type, const std::vector<M>& messages)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray binary;
    QBuffer out(&binary);
    out.open(QIODevice::WriteOnly);
    for (const M& m : messages)
        ASSERT_TRUE(GPBUtilities::writeMessageNoWait(m, &out));

    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(HX_GPB_PYTHONPATH));
    peer.setProcessEnvironment(env);
    peer.start(QStringLiteral(HX_PYTHON3),
               {script(), QStringLiteral("send"), QLatin1String(type), QString::number(server.serverPort())});
    ASSERT_TRUE(peer.waitForStarted(10000));
    peer.write(binary);
    // No event loop runs here: push the input out before closing it.
    while (peer.bytesToWrite() > 0 && peer.waitForBytesWritten(10000)) {
    }
    peer.closeWriteChannel();
    ASSERT_TRUE(server.waitForNewConnection(30000)) << peer.readAllStandardError().toStdString();
    std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    for (const M& m : messages) {
        M read;
        ASSERT_EQ(GPBUtilities::readJsonMessageFromDevice(socket.get(), read, true, 10000, 1 << 20),
                  GPBUtilities::MessageRead);
        EXPECT_TRUE(gp::util::MessageDifferencer::Equals(read, m)) << read.DebugString() << "\n!=\n" << m.DebugString();
    }
    socket->close();
    EXPECT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
}

} // namespace

TEST(GPBJsonFrames, PythonParsesWhatWeWrite)
{
    expectParsedByPython("gpb_kiosk.KioskCategoryResponse", categoryLists());
    expectParsedByPython("gpb_client.TickleResponse", tickles());
}

TEST(GPBJsonFrames, WeReadWhatPythonSendsOverLoopback)
{
    expectReadFromPython("gpb_kiosk.KioskCategoryResponse", categoryLists());
    expectReadFromPython("gpb_client.TickleResponse", tickles());
}

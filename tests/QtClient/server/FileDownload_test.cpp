// The single-file download without a network: the request header it fills, the log forms, and
// the QA mocks that answer in its place.
#include "QtClient/server/Connector.h"
#include "QtClient/server/FileDownload.h"
#include "QtClient/server/FileDownloadMock.h"
#include "QtClient/server/RequestRouting.h"

#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

using HX::client::FileDownload;
using HX::client::FileDownloadMock;
using HX::client::FileDownloadRequest;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file number is split over two parameters: 0x0000000900000011 puts 0x11 in param1 and 9 in
// param4. What param2 holds depends on the extension, so each row states it outright.
TEST(FileDownloadRequest, FillsTheDownloadHeader)
{
    struct Row {
        quint64 number;
        quint32 version;
        char extension;
        quint32 crc;
        quint32 parameter;
        quint32 param2;
    };
    const Row rows[] = {
        {0x0000000900000011ULL, 4, 'D', 0xCAFE, 0, 0xCAFE}, // the crc in the second parameter
        {77, 3, 'F', 0xCAFE, 0, 3},                         // a container carries its version there
        {0xFFFFFFFF00000001ULL, 0, 'M', 0, 42, 0},          // a user id in both halves, parameter passed on
    };
    for (const Row& row : rows) {
        FileDownloadRequest request(row.number, row.version, row.extension);
        request.crc = row.crc;
        request.parameter = row.parameter;
        DravikRequest header;
        header << request;
        EXPECT_EQ(header.magic, HX::dravik::kMagic);
        EXPECT_EQ(header.requestCode, HX::dravik::DR_REQUEST_DOWNLOAD_FILE_2);
        EXPECT_EQ(header.subType, quint8(row.extension));
        EXPECT_EQ(header.param1, quint32(row.number));
        EXPECT_EQ(header.param2, row.param2);
        EXPECT_EQ(header.param3, row.parameter);
        EXPECT_EQ(header.param4, quint32(row.number >> 32));
        // Stays 0 although the first row has version 4: for a 'D' file the version appears in none
        // of the fields checked here.
        EXPECT_EQ(header.versionOrUserId, 0u);
        EXPECT_EQ(request.fileNumber(), row.number);
    }
}

TEST(FileDownloadRequest, LogForms)
{
    FileDownloadRequest request(12, 3, 'R');
    request.crc = 99;
    // The target path and the parameter are not part of the log form.
    EXPECT_EQ(HX::client::toArg(request), "FileDownloadRequest{fileNumber=12, version=3, extension=R, crc=99}");
    EXPECT_EQ(HX::client::toArg(FileDownload::connectionClosed), "connectionClosed");
    EXPECT_EQ(HX::client::toArg(FileDownload::askAgain), "askAgain");
    // A value without a named result gives an empty string, not its number.
    EXPECT_EQ(HX::client::toArg(static_cast<FileDownload::Result>(5)), "");
}

// Calls attempt() directly, without a ServerConnection around it, so a test sees the result of a
// single try; askAgain comes back as it is instead of leading to a retry.
class FileDownloadQa : public ::testing::Test {
protected:
    FileDownload::Result download(quint64 number, quint32 version, char extension, const QString& target)
    {
        FileDownloadRequest request(number, version, extension);
        request.targetFilePath = target;
        FileDownload download(request, m_routing, m_connector);
        return download.attempt();
    }

    HX::client::RequestRouting m_routing;
    HX::client::Connector m_connector{nullptr};
    QString m_dir = hxtest::tempPath(QStringLiteral("qa"));
};

TEST_F(FileDownloadQa, MocksAnswerByNumberVersionAndExtension)
{
    QDir().mkpath(m_dir);
    // Holds only while no mock has been constructed in this process. QA mode stays on after the
    // first one, so this test has to run before the others that create mocks.
    EXPECT_FALSE(FileDownload::qaMode());
    const QString content = m_dir + "/content";
    {
        // The inner scope closes the file, so its bytes are written out before a mock serves them.
        QFile file(content);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("container bytes");
    }
    FileDownloadMock container(7, 2, content); // 'F'
    FileDownloadMock refused(8, 1, 'D', FileDownload::askAgain);
    // Empty content stands for a file that cannot be had: the download below ends in
    // cannotLoadData, not in an empty target file.
    FileDownloadMock empty(FileDownloadRequest(9, 1, 'D'), FileDownloadMock::Content());
    EXPECT_TRUE(FileDownload::qaMode());

    EXPECT_EQ(download(7, 2, 'F', m_dir + "/out"), FileDownload::success);
    EXPECT_EQ(readAll(m_dir + "/out"), QByteArray("container bytes"));
    // The same content a second time.
    EXPECT_EQ(download(7, 2, 'F', m_dir + "/out2"), FileDownload::success);
    EXPECT_EQ(readAll(m_dir + "/out2"), QByteArray("container bytes"));
    EXPECT_EQ(container.useCount(), 2u);

    EXPECT_EQ(download(8, 1, 'D', m_dir + "/x"), FileDownload::askAgain);
    EXPECT_EQ(download(9, 1, 'D', m_dir + "/x"), FileDownload::cannotLoadData);
    // The mock matches, but the target's folder does not exist and is not created, so writing the
    // copy fails with minus7.
    EXPECT_EQ(download(7, 2, 'F', m_dir + "/missing/dir/x"), FileDownload::minus7);

    // (7, 2, 'D') is not the container's mock.
    EXPECT_EQ(download(7, 2, 'D', m_dir + "/x"), FileDownload::cannotLoadData);
    // The request for file 9 also gave cannotLoadData but had a mock, so it is not counted. The
    // counter tells an unmatched request from a mocked failure.
    EXPECT_EQ(FileDownload::qaUnknownMocks(), 1u);
    // Numbers differing only above 32 bits are different files.
    EXPECT_EQ(download((1ULL << 32) | 7, 2, 'F', m_dir + "/x"), FileDownload::cannotLoadData);
    // The number is 4294967303, whose low half is 7 like the container's; comparing only param1's
    // half would have matched the mock.
    EXPECT_EQ(FileDownload::qaUnknownMocks(), 2u);
}

TEST_F(FileDownloadQa, AGoneMockNoLongerAnswersButQaModeStays)
{
    {
        // A mock answers only while it lives; the closing brace withdraws it.
        FileDownloadMock mock(5, 1, 'D', FileDownload::minus9);
        EXPECT_EQ(download(5, 1, 'D', m_dir + "/x"), FileDownload::minus9);
    }
    EXPECT_TRUE(FileDownload::qaMode());
    // With QA mode still on, a request without a mock is answered with cannotLoadData instead of
    // going to the network.
    EXPECT_EQ(download(5, 1, 'D', m_dir + "/x"), FileDownload::cannotLoadData);
}

} // namespace

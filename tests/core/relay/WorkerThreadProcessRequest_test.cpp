// Request handling without a connection: only file numbers and known fork letters ever name
// a path, and nothing is answered without a socket.
#include "core/relay/WorkerThreadProcessRequest.h"

#include "core/foundation/ServingSettings.h"
#include "core/transport/DravikRequestCodes.h"

#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

// Each of the five letters must stop at forming the path: five log lines say so, one per pass, and
// the later "couldn't find file" message stays absent. The list holds upper-case P and M as well
// as the zero character, so no fallback letter is chosen for them.
TEST(WorkerThreadProcessRequest, ForksOtherThanDataResourceAndContainerNameNoFile)
{
    gDataFolderPath = hxtest::tempPath(QStringLiteral("data"));
    hxtest::LogFile log(10);
    for (char fork : {'.', '/', 'P', 'M', '\0'}) {
        HX::ServerWorkItem item;
        item.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_FILE_2;
        item.fileNumber = 12;
        item.fork = fork;
        workerThreadProcessRequest(&item);
    }
    EXPECT_EQ(log.containing(QStringLiteral("failed to form a path for the requested file")).size(), 5);
    EXPECT_TRUE(log.containing(QStringLiteral("couldn't find file")).isEmpty());
}

// One work item serves both requests and no socket is set on it. Between the two calls only
// requestCode changes, so each log line counted once belongs to its own request.
TEST(WorkerThreadProcessRequest, WithoutASocketNothingIsSent)
{
    gDataFolderPath = hxtest::tempPath(QStringLiteral("data"));
    hxtest::LogFile log(10);
    HX::ServerWorkItem item;
    item.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_FILE_2;
    item.fileNumber = 12;
    item.fork = 'D';
    workerThreadProcessRequest(&item);
    EXPECT_EQ(log.containing(QStringLiteral("error while trying to write reply. Client connection closed.")).size(), 1);
    item.requestCode = HX::dravik::DR_REQUEST_GET_FS_PROPERTIES_LIST;
    workerThreadProcessRequest(&item);
    EXPECT_EQ(log.containing(QStringLiteral("workerThreadSendAllFilesetProperties was called without a valid socket.")).size(), 1);
}

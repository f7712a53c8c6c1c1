// A script the revision runs as its files are activated, cut short by the daemon's own stop, is
// no failure of the script: nothing says so to the server, the revision is not marked failed,
// and the activation with its script runs again (here: as after the next start) and ends active.
// Real /bin/sh scripts through the real launcher, in the test's own system root, as root.
#include "support/DataRoot.h"
#include "support/FilesetContainerBytes.h"
#include "support/LogFile.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"
#include "support/CatalogTestAccess.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/FileSystemObject.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SystemRoot.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <unistd.h>
#include <zlib.h>

namespace {

using HX::Catalog;
using HX::FilesetContainer;

constexpr uint kRevision = 710;
constexpr uint kFileset = 71;
constexpr uint kScriptId = 1;

void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class ActivationScriptStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the activation gives owners, which needs root";
        HX::ServerConnection::QAsetRetriesInTests(false);
        HX::File::setQARootPath(hxtest::tempPath(QStringLiteral("logs")));
        m_trace = HX::systemPath(QStringLiteral("/private/var/tmp/trace"));
        m_started = HX::systemPath(QStringLiteral("/private/var/tmp/started"));
        m_seconds = HX::systemPath(QStringLiteral("/private/var/tmp/seconds"));
        QDir().mkpath(QFileInfo(m_trace).path());
    }

    // The script of the activation phase: notes that it started, waits as long as its seconds
    // file says, then notes that it ended.
    QByteArray script() const
    {
        return QStringLiteral("#!/bin/sh\ntouch '%1'\nsleep \"$(cat '%2')\"\necho ended >> '%3'\n")
            .arg(m_started, m_seconds, m_trace)
            .toUtf8();
    }
    // A downloaded revision (status 3): its container lists /Tools/run.sh as an executable that
    // runs at activation, and the file's passive copy holds body.
    QSharedPointer<FilesetContainer> holdDownloaded(const QByteArray& body)
    {
        PListDocument properties;
        properties.insert(QStringLiteral("name"), QStringLiteral("Tools"));
        gpb_client::FileToExecuteArray phase;
        gpb_client::FileToExecute* entry = phase.add_filestoexecute();
        entry->set_id(kScriptId);
        entry->set_wait(true);
        entry->set_wait_minutes(1);
        FilesetPropertyTools::setExecuteFilesForActivationState(kActivationStateActivation, properties, phase);

        hxtest::ContainerBytes c;
        c.revisionId = kRevision;
        c.version = 1;
        c.filesetId = kFileset;
        c.properties = properties.toData(false);
        hxtest::ContainerFolder folder;
        folder.folderId = 200;
        folder.name = QStringLiteral("Tools");
        folder.creationDate = folder.modificationDate = 1650000000;
        c.folders << folder;
        hxtest::ContainerFile file;
        file.fileId = kScriptId;
        file.folderId = 200;
        file.name = QStringLiteral("run.sh");
        file.dataSize = quint64(body.size());
        file.dataCrc = quint32(::crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
        file.creationDate = file.modificationDate = 1650000000;
        file.mode = 0100755;
        file.itemFlags = HX::FileSystemObject::kExecutableFlag;
        c.files << file;

        auto revision =
            QSharedPointer<FilesetContainer>::create(&m_catalog, kRevision, 1, kFileset, QStringLiteral("Tools"),
                                                     QStringLiteral("1.0"), FilesetStatusValue(3), 0L);
        write(revision->containerPath(), c.bytes());
        write(HX::PathTool::getPassivePathForFile(kScriptId), body);
        CatalogTestAccess::inventory(m_catalog).insert(kRevision, revision);
        HX::ProcessLauncher::allowInTests(HX::systemPath(QStringLiteral("/Tools/run.sh")));
        return revision;
    }
    static std::vector<int> sent(const hxtest::LogFile& log)
    {
        std::vector<int> out;
        for (const QString& line : log.containing(QStringLiteral("[sendFilesetStatusImpl] status = ")))
            out.push_back(line.section(QStringLiteral("status = "), 1).section(QLatin1Char(','), 0, 0).toInt());
        return out;
    }

    hxtest::DataRoot m_dataRoot;
    Catalog m_catalog{false};
    QString m_trace;
    QString m_started;
    QString m_seconds;
};

TEST_F(ActivationScriptStop, AScriptStoppedByTheShutdownIsNoFailureAndRunsAgainAtTheNextActivation)
{
    write(m_seconds, "30");
    const auto revision = holdDownloaded(script());
    std::thread stopper([this] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!QFile::exists(m_started) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        setShutdownRequested();
    });
    hxtest::LogFile log;
    const int stopped = int(m_catalog.actionActivateFileset(kRevision, false, 7));
    stopper.join();
    clearShutdownRequestedForTest();
    ASSERT_TRUE(QFile::exists(m_started)) << "the script never started";
    EXPECT_EQ(stopped, kFSClientAboutToClose) << "the activation is to be done again, not failed";
    EXPECT_NE(int(revision->status), 22) << "not marked as a script failure";
    for (const int status : sent(log))
        EXPECT_NE(status, 22) << "the server was told the script failed";
    EXPECT_TRUE(log.containing(QStringLiteral("was stopped because the daemon is shutting down")).size() == 1)
        << log.messages().join('\n').toStdString();
    EXPECT_TRUE(hxtest::fileContents(m_trace).isEmpty()) << "the script did not end";

    // The next start activates the revision again: the script runs to its end this time.
    QFile::remove(m_started);
    write(m_seconds, "0");
    hxtest::LogFile again;
    EXPECT_EQ(int(m_catalog.actionActivateFileset(kRevision, false, 7)), 0);
    EXPECT_EQ(hxtest::fileContents(m_trace), "ended\n");
    EXPECT_EQ(int(CatalogTestAccess::inventory(m_catalog).value(kRevision)->status), 4);
    for (const int status : sent(again))
        EXPECT_NE(status, 22);
}

} // namespace

// One fileset deployed from start to end by the built daemon as a process: the fake identity
// service, the fake management server with the sample assignment and the project's test relay
// on loopback (tests/peers/deployment.py starts them, waits for each step and stops them).
// Checked here: the files on disk, the statuses the server received, where the bytes came from
// when the relay or the daemon is stopped mid-download, and what another local account can do
// afterwards; what a portal, the inventory service and the server's bus actor see of the running
// daemon; files repaired by its checks; a revision whose file cannot be placed; a stop inside a
// script, a damaged private key, a dead relay and a full disk, each followed through to the
// active revision. After every run nothing in the root is writable by other accounts except the
// usage folder, and the daemon's log holds no FATAL line but those a variant provokes on purpose
// (deployment.py fails the run otherwise).
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

constexpr int kRevision = 100;
constexpr int kPayloadFile = 1002;
constexpr qint64 kMiB = 1 << 20;

struct Deployment {
    int exitCode = -1;
    QByteArray output;
    QString work;
};

Deployment deploy(const QStringList& extra, int stepTimeoutSeconds = 90)
{
    Deployment run;
    run.work = hxtest::tempPath(QStringLiteral("deployment"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(HX_GPB_PYTHONPATH));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral(HX_PEERS_DIR "/deployment.py"), QStringLiteral("--daemon"),
                          QStringLiteral(HX_HXCLD_ROOTED), QStringLiteral("--work"), run.work,
                          QStringLiteral("--step-timeout"), QString::number(stepTimeoutSeconds)};
    arguments += extra;
    if (::geteuid() == 0 && QFileInfo::exists(QStringLiteral("/usr/bin/unshare"))) {
        // Each run in a network namespace of its own, with its own loopback: the runs need the
        // same fixed port and can then go side by side.
        arguments.prepend(QStringLiteral("/usr/bin/python3"));
        arguments.append(QStringLiteral("--own-network"));
        // A run that mounts a small folder does it in a mount namespace of its own too, so the
        // mount goes with the run however it ends.
        const QStringList namespaces =
            extra.contains(QStringLiteral("--full-folder")) || extra.contains(QStringLiteral("--bus-guard-volume"))
                    || extra.contains(QStringLiteral("--frozen-config"))
            ? QStringList{QStringLiteral("--net"), QStringLiteral("--mount")}
            : QStringList{QStringLiteral("--net")};
        arguments = namespaces
                    + QStringList{QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                  QStringLiteral("ip link set lo up && exec \"$0\" \"$@\"")}
                    + arguments;
        process.start(QStringLiteral("/usr/bin/unshare"), arguments);
    } else {
        process.start(QStringLiteral("/usr/bin/python3"), arguments);
    }
    if (!process.waitForFinished(400000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAll();
    return run;
}

// The options that let a variant's provoked failures keep their FATAL lines: each text names
// the lines it allows.
QStringList allowFatal(std::initializer_list<const char*> texts)
{
    QStringList options;
    for (const char* text : texts)
        options << QStringLiteral("--allow-fatal") << QString::fromUtf8(text);
    return options;
}

// The entries of a JSON-lines file the run's peers wrote below its work folder, in order.
QList<QJsonObject> jsonLines(const Deployment& run, const QString& name)
{
    QList<QJsonObject> entries;
    for (const QByteArray& line : hxtest::fileContents(run.work + QLatin1Char('/') + name).split('\n'))
        if (!line.isEmpty())
            entries.append(QJsonDocument::fromJson(line).object());
    return entries;
}

QByteArray daemonLog(const Deployment& run)
{
    return hxtest::fileContents(run.work + QStringLiteral("/root/private/var/log/hxcld.log"));
}

QList<QJsonObject> requests(const Deployment& run, const QString& code)
{
    QList<QJsonObject> found;
    for (const QJsonObject& entry : jsonLines(run, QStringLiteral("server/requests.jsonl"))) {
        if (entry.value(QStringLiteral("event")).toString() == QLatin1String("request") &&
            entry.value(QStringLiteral("code")).toString() == code)
            found.append(entry);
    }
    return found;
}

// The device records the inventory service received (PATCH requests), in order.
QList<QJsonObject> inventoryUpdates(const Deployment& run)
{
    QList<QJsonObject> found;
    for (const QJsonObject& entry : jsonLines(run, QStringLiteral("inventory/requests.jsonl")))
        if (entry.value(QStringLiteral("method")).toString() == QLatin1String("PATCH"))
            found.append(entry);
    return found;
}

QList<int> statusesOf(const Deployment& run, int revision)
{
    QList<int> found;
    for (const QJsonObject& entry : requests(run, QStringLiteral("ssV2"))) {
        const QJsonObject status = entry.value(QStringLiteral("payload_json")).toObject();
        if (status.value(QStringLiteral("fs_revision_id")).toInt() == revision)
            found.append(status.value(QStringLiteral("status")).toInt());
    }
    return found;
}

// The payload fork's (offset) in each "dLAF" request the server answered.
QList<qint64> payloadOffsetsAskedOfTheServer(const Deployment& run)
{
    QList<qint64> offsets;
    for (const QJsonObject& entry : requests(run, QStringLiteral("dLAF"))) {
        const QByteArray items = QByteArray::fromHex(entry.value(QStringLiteral("payload_hex")).toString().toLatin1());
        for (qsizetype at = 0; at + 48 <= items.size(); at += 48) {
            const auto word = [&](qsizetype offset) {
                quint32 v = 0;
                for (int i = 0; i < 4; ++i)
                    v = (v << 8) | quint8(items[at + offset + i]);
                return v;
            };
            if (word(4) == quint32(kPayloadFile) && items[at + 12] == 'D')
                offsets.append((qint64(word(24)) << 32) | word(28));
        }
    }
    return offsets;
}

void expectTheFilesInPlace(const Deployment& run, qint64 payloadSize)
{
    const QString folder = run.work + QStringLiteral("/root/Library/Halvex Demo");
    EXPECT_EQ(hxtest::fileContents(folder + QStringLiteral("/readme.txt")), QByteArray("Delivered by the Halvex client demo.\n"));
    // The script appends a line each time it runs: it ran once.
    EXPECT_EQ(hxtest::fileContents(folder + QStringLiteral("/postflight-ran.txt")), QByteArray("postflight ran\n"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/postflight.sh")).isExecutable());
    // The script ran with the usual creation mask, not the daemon's own 0.
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/postflight-ran.txt")).permissions() & QFileDevice::WriteOther);
    const QByteArray payload = hxtest::fileContents(folder + QStringLiteral("/payload.bin"));
    ASSERT_EQ(payload.size(), payloadSize);
    // The sample's bytes: a 64 KiB block repeated; a shifted or cut fork shows here.
    for (qint64 at = 0; at < payloadSize; at += 65536 + 4093)
        ASSERT_EQ(quint8(payload[at]), quint8(((at % 65536) * 7 + 3) & 0xFF)) << "at " << at;
}

TEST(DeploymentPeer, TheFilesetComesThroughTheRelayIsActivatedAndReportedActive)
{
    const Deployment run = deploy({QStringLiteral("--relay"), QStringLiteral(HX_TEST_RELAY), QStringLiteral("--big-mib"),
                            QStringLiteral("8"), QStringLiteral("--quiet")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectTheFilesInPlace(run, 8 * kMiB);
    const QList<int> statuses = statusesOf(run, kRevision);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), 4) << "active last";
    EXPECT_TRUE(statuses.contains(2)) << "downloading reported on the way";
    // The postflight script's result travelled with a status of the revision.
    bool scriptReported = false;
    for (const QJsonObject& entry : requests(run, QStringLiteral("ssV2")))
        for (const QJsonValue script : entry["payload_json"].toObject()["scripts"].toArray())
            scriptReported = scriptReported || (script["file_id"].toInt() == 1003 && script["exit_code"].toInt() == 0 &&
                                                script["activation_state"].toInt() == 4);
    EXPECT_TRUE(scriptReported);
    // The relay served the files: the server was asked for none.
    EXPECT_TRUE(requests(run, QStringLiteral("dLAF")).isEmpty());
    // Asked to stop while its location request was still waiting for an answer, the daemon
    // ended by itself and cleanly, not killed after the wait.
    const QJsonObject ended =
        QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/daemon-exit.json"))).object();
    EXPECT_EQ(ended.value(QStringLiteral("ended")).toString(), QStringLiteral("by itself"));
    EXPECT_EQ(ended.value(QStringLiteral("code")).toInt(-1), 0);
}

// A Debian package in the revision: installed by dpkg into the root's own database, and known as
// installed through the full file checks of the running daemon and of the restarted one (which
// checks everything at start), with no FATAL line about a macOS program (the script checks both).
TEST(DeploymentPeer, ADebianPackageFilesetStaysInstalledThroughAFullFileCheck)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/dpkg-deb")).isExecutable())
        GTEST_SKIP() << "dpkg is not on this machine";
    const Deployment run = deploy({QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--debian-package"),
                                   QStringLiteral("--kill-daemon-after"), QStringLiteral("pass"), QStringLiteral("--quiet")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectTheFilesInPlace(run, kMiB);
    EXPECT_EQ(hxtest::fileContents(run.work + QStringLiteral("/root/opt/hx-demo/installed.txt")),
              QByteArray("installed by dpkg\n"));
    const QList<int> statuses = statusesOf(run, kRevision);
    EXPECT_TRUE(statuses.contains(10)) << "the installer ran";
    EXPECT_FALSE(statuses.contains(8));
    EXPECT_EQ(statuses.last(), 7);
    EXPECT_FALSE(QFileInfo::exists(run.work + QStringLiteral("/root/usr/local/etc/HalvexInstallers/hx-demo.deb/hx-demo_1.0-1_all.deb")))
        << "the package file goes after the install";
    // The daemon's own service unit, made at start like the launch job it stands for.
    EXPECT_TRUE(QFileInfo::exists(run.work + QStringLiteral("/root/etc/systemd/system/hxcld.service")));
}

TEST(DeploymentPeer, ARelayStoppedMidDownloadLeavesTheRestToTheServer)
{
    // Both send 256 KiB a second: the relay is stopped with a quarter of the payload on disk. The
    // daemon's first reconnect is refused, and the server sends the rest.
    const Deployment run = deploy({QStringLiteral("--relay"), QStringLiteral(HX_TEST_RELAY), QStringLiteral("--big-mib"),
                                   QStringLiteral("4"), QStringLiteral("--max-kbps"), QStringLiteral("256"),
                                   QStringLiteral("--kill-relay-at-bytes"), QString::number(kMiB),
                                   // The retry wait marks the catalog disconnected: the full status
                                   // follows the next check-in.
                                   QStringLiteral("--tickle-interval"), QStringLiteral("5"), QStringLiteral("--quiet")},
                                  230);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectTheFilesInPlace(run, 4 * kMiB);
    EXPECT_FALSE(requests(run, QStringLiteral("dLAF")).isEmpty()) << "the server sent what the relay did not";
    EXPECT_EQ(statusesOf(run, kRevision).last(), 4);
}

TEST(DeploymentPeer, ADaemonKilledMidDownloadResumesWhereItStoppedAfterRestart)
{
    const Deployment run = deploy({QStringLiteral("--big-mib"), QStringLiteral("4"), QStringLiteral("--max-kbps"),
                            QStringLiteral("512"), QStringLiteral("--kill-daemon-at-bytes"), QString::number(kMiB),
                            QStringLiteral("--quiet")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectTheFilesInPlace(run, 4 * kMiB);
    const QList<qint64> offsets = payloadOffsetsAskedOfTheServer(run);
    ASSERT_GE(offsets.size(), 2) << "one download before the kill, one after";
    EXPECT_EQ(offsets.first(), 0);
    EXPECT_GE(offsets.last(), kMiB) << "the second asks from the bytes already on disk";
    EXPECT_EQ(statusesOf(run, kRevision).last(), 4);
}

// Each SIGTERM the run sent: how long the daemon took to end and its exit code.
QList<QJsonObject> sigterms(const Deployment& run)
{
    return jsonLines(run, QStringLiteral("sigterm.json"));
}

TEST(DeploymentPeer, SigtermMidDownloadEndsTheDaemonAndTheRestartResumes)
{
    // deployment.py fails the run unless the daemon ends by itself with 0 within 5 s of the
    // signal; it is then started again and must finish the fileset.
    struct Case {
        const char* name;
        QStringList extra;
    };
    const QList<Case> cases = {
        {"from the server", {}},
        {"through the relay", {QStringLiteral("--relay"), QStringLiteral(HX_TEST_RELAY)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The signal may cut a request under way.
        const Deployment run = deploy(allowFatal({"Couldn't read gpb response from server",
                                                  "Error while getting Kiosk categories."})
                                      + c.extra + QStringList{QStringLiteral("--big-mib"), QStringLiteral("8"),
                                                            QStringLiteral("--max-kbps"), QStringLiteral("1024"),
                                                            QStringLiteral("--sigterm-daemon-at-bytes"),
                                                            QString::number(kMiB), QStringLiteral("--quiet")});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QList<QJsonObject> ended = sigterms(run);
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended[0].value(QStringLiteral("code")).toInt(-1), 0);
        EXPECT_LT(ended[0].value(QStringLiteral("seconds")).toDouble(), 5.0);
        expectTheFilesInPlace(run, 8 * kMiB);
        const QList<int> statuses = statusesOf(run, kRevision);
        EXPECT_EQ(statuses.last(), 4);
        EXPECT_FALSE(statuses.contains(30)) << "the cut download was not reported as failed";
        const QByteArray log = daemonLog(run);
        // One line per SIGTERM: the one mid-download and the run's stop of the second daemon.
        EXPECT_EQ(log.count("Received signal (15): triggering process termination."), 2);
        EXPECT_EQ(log.count("The client is about to exit: sending remaining data to inventory..."), 2);
        if (c.extra.isEmpty()) {
            const QList<qint64> offsets = payloadOffsetsAskedOfTheServer(run);
            ASSERT_GE(offsets.size(), 2) << "one download before the signal, one after";
            EXPECT_EQ(offsets.first(), 0);
            EXPECT_GE(offsets.last(), kMiB) << "the second asks from the bytes already on disk";
            EXPECT_LT(offsets.last(), 8 * kMiB) << "the first download was abandoned, not run to its end";
        }
    }
}

TEST(DeploymentPeer, SigtermDuringABlackHoledFallBackEndsTheDaemon)
{
    // The only relay is dead: its handshake is never answered ("tls") or its packets are
    // dropped ("drop", which also swallows the bus connects to it). SIGTERM comes right after
    // the log line that marks the point; deployment.py fails the run unless the daemon ends by
    // itself with 0 within 5 s.
    struct Case {
        const char* point;
        const char* hole;
        const char* line;
    };
    const QList<Case> cases = {
        {"a handshake wait", "tls", "|main|TRACE|CLIENT|Attempting to connect to server (direct TLS) - {relay}"},
        {"a retry sleep", "tls", "and retry (1/20) - {relay}"},
        {"a probe", "tls", "Checking the status of all servers."},
        {"a connect wait, packets dropped", "drop", "|main|TRACE|CLIENT|Attempting to connect to server (direct TLS) - {relay}"},
        {"a bus reconnect, packets dropped", "drop", "[NATS] Trying to connect again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        if (QLatin1String(c.hole) == QLatin1String("drop") && ::geteuid() != 0) {
            ADD_FAILURE() << "the dropping black hole needs root";
            continue;
        }
        // The dead relay never gives the container; the stop cuts what is under way.
        const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"),
                                                  QStringLiteral("--relay-blackhole"), QString::fromLatin1(c.hole),
                                                  QStringLiteral("--sigterm-at-log"), QString::fromLatin1(c.line),
                                                  QStringLiteral("--quiet")}
                                      + allowFatal({"Unable to download fs container",
                                                    "Cannot open fileset container for reading",
                                                    "Couldn't read gpb response from server",
                                                    "Error while getting Kiosk categories.",
                                                    "Can't get payload with restrictions from server"}));
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QList<QJsonObject> ended = sigterms(run);
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended[0].value(QStringLiteral("code")).toInt(-1), 0);
        const QByteArray log = daemonLog(run);
        EXPECT_EQ(log.count("Received signal (15): triggering process termination."), 1);
        EXPECT_EQ(log.count("The client is about to exit: sending remaining data to inventory..."), 1);
        // The bus connects on its own thread: the main thread never waits for one.
        for (const QByteArray& line : log.split('\n')) {
            EXPECT_FALSE(line.contains("|main|") && (line.contains("[applyConnectAttempt]") ||
                                                     line.contains("[NATS] Trying to connect again")))
                << line.toStdString();
        }
        if (QLatin1String(c.hole) == QLatin1String("drop")) {
            // The first bus attempt on the dropped relay lasts its whole 20 s time-out; the
            // logon did not wait for it.
            const qsizetype logon = log.indexOf("Login succeeded");
            const qsizetype busGaveUp = log.indexOf("[applyConnectAttempt] Not yet connected");
            ASSERT_GE(logon, 0);
            if (busGaveUp >= 0) {
                EXPECT_LT(logon, busGaveUp);
            }
        }
    }
}

TEST(DeploymentPeer, ADaemonThatIgnoresSigtermFailsTheRunInsteadOfBeingKilledQuietly)
{
    // A stand-in daemon that ignores SIGTERM: the run fails at its first step, and the stop
    // must say that SIGTERM was not enough rather than hide it behind the kill.
    const QString fake = hxtest::writeTempFile(QStringLiteral("deaf-daemon.sh"),
                                               "#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 1; done\n");
    QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const Deployment run = deploy({QStringLiteral("--daemon"), fake, QStringLiteral("--big-mib"), QStringLiteral("1")}, 2);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("== FAILED: the daemon did not end within 10 s of SIGTERM: killed"))
        << run.output.toStdString();
    const QJsonObject ended =
        QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/daemon-exit.json"))).object();
    EXPECT_EQ(ended.value(QStringLiteral("ended")).toString(), QStringLiteral("killed"));
}

// The inventory service of --inventory refuses the first update.
const QStringList kRefusedUpdate =
    allowFatal({"Failed to update inventory.", "Retrying on next scan or after a configuration change..."});

TEST(DeploymentPeer, TheInventoryUpdateSentAtQuitReachesTheInventoryService)
{
    // The service refuses the first update, so the data stays pending without a resend timer;
    // the stop's SIGTERM then sends it, before the network thread stops.
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"),
                                              QStringLiteral("--inventory"), QStringLiteral("--quiet")}
                                  + kRefusedUpdate);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QList<QJsonObject> patches = inventoryUpdates(run);
    ASSERT_EQ(patches.size(), 2) << "the refused update and the one sent at quit";
    const QJsonObject body = QJsonDocument::fromJson(
        QByteArray::fromBase64(patches[1].value(QStringLiteral("body_b64")).toString().toLatin1())).object();
    EXPECT_FALSE(body.value(QStringLiteral("device_id")).toString().isEmpty());
    const QByteArray log = daemonLog(run);
    EXPECT_TRUE(log.contains("Data sent to inventory successfully.")) << log.right(3000).toStdString();
    EXPECT_FALSE(log.contains("the network thread has stopped"));
}

TEST(DeploymentPeer, AStopWhileTheInventoryServiceDoesNotAnswerIsNoFailure)
{
    // The service answers nothing to the update the stop sends: the stop cuts that request
    // short, and what its own stop cut short is no failure (the run fails on any FATAL line).
    const Deployment run =
        deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--inventory"),
                           QStringLiteral("--inventory-silent-at-stop"), QStringLiteral("--quiet")}
               + kRefusedUpdate);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    ASSERT_EQ(inventoryUpdates(run).size(), 2) << "the refused update and the one the stop cut short";
    const QJsonObject ended =
        QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/daemon-exit.json"))).object();
    EXPECT_EQ(ended.value(QStringLiteral("ended")).toString(), QStringLiteral("by itself"));
    EXPECT_EQ(ended.value(QStringLiteral("code")).toInt(-1), 0);
    const QByteArray log = daemonLog(run);
    EXPECT_FALSE(log.contains("Failed to wait for result on URL")) << log.right(3000).toStdString();
    QList<QByteArray> cutShort;
    for (const QByteArray& line : log.split('\n'))
        if (line.contains("[NetworkManager] The request to https://127.0.0.1:")
            && line.contains("was cut short: the daemon is stopping"))
            cutShort.append(line);
    ASSERT_EQ(cutShort.size(), 1) << log.right(3000).toStdString();
    EXPECT_TRUE(cutShort.first().contains("|INFO|")) << cutShort.first().toStdString();
    EXPECT_TRUE(log.contains("The inventory update was cut short: the daemon is stopping"));
    EXPECT_FALSE(log.contains("Inventory update at the inventory server"));
}

TEST(DeploymentPeer, KilledAfterEachStepTheRestartedDaemonEndsInTheSameState)
{
    // Killed between actions: after the manifest, after the container, after the pass that
    // activated the revision (the saved catalog then holds it as active).
    for (const char* step : {"manifest", "container", "pass"}) {
        SCOPED_TRACE(step);
        // Sent slowly, so the kills after the manifest and the container come before the
        // download ends.
        const Deployment run = deploy({QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--max-kbps"),
                                       QStringLiteral("256"), QStringLiteral("--kill-daemon-after"), QString::fromLatin1(step),
                                       QStringLiteral("--quiet")});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        expectTheFilesInPlace(run, kMiB);
        const QList<int> statuses = statusesOf(run, kRevision);
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_EQ(statuses.last(), 4);
        EXPECT_EQ(statuses.count(21), 1) << "activated once, not again after the restart";
        EXPECT_EQ(requests(run, QStringLiteral("F2BL")).size(), 2) << "the restarted daemon logged on again";
    }
}

// The portal states the python portal received, in order.
QList<QJsonObject> portalStates(const Deployment& run)
{
    QList<QJsonObject> states;
    for (const QJsonObject& event : jsonLines(run, QStringLiteral("portal.jsonl"))) {
        if (event.value(QStringLiteral("event")).toString() == QLatin1String("received")
            && event.value(QStringLiteral("msgType")).toString() == QLatin1String("controllerState"))
            states.append(event["message"].toObject()["controllerState"].toObject());
    }
    return states;
}

TEST(DeploymentPeer, ThePortalSeesTheDeviceEnrolledItsConnectionAndTheActivationsProgress)
{
    const Deployment run = deploy({QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--small-files"),
                                   QStringLiteral("24000"), QStringLiteral("--portal"),
                                   QStringLiteral("--server-outage"), QStringLiteral("--tickle-interval"),
                                   QStringLiteral("3"), QStringLiteral("--quiet")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QList<QJsonObject> states = portalStates(run);
    ASSERT_FALSE(states.isEmpty()) << "the portal received no state";
    bool enrolled = false;
    bool connected = false;
    bool rose = false;
    double lowest = 2.0;
    QStringList texts;
    for (const QJsonObject& state : states) {
        enrolled = enrolled || state.value(QStringLiteral("enrolled")).toBool();
        connected = connected || state.value(QStringLiteral("connected")).toBool();
        const double progress = state.value(QStringLiteral("progress")).toDouble();
        rose = rose || (progress > 0 && progress > lowest);
        lowest = std::min(lowest, progress);
        const QString text = state.value(QStringLiteral("statusText")).toString();
        if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text))
            texts.append(text);
    }
    EXPECT_TRUE(enrolled) << "the logon answered a user id";
    EXPECT_TRUE(connected);
    // Connected, then not while the server was away, then connected again.
    QList<bool> changes;
    for (const QJsonObject& state : states) {
        const bool now = state.value(QStringLiteral("connected")).toBool();
        if (changes.isEmpty() || changes.last() != now)
            changes.append(now);
    }
    const qsizetype firstUp = changes.indexOf(true);
    ASSERT_GE(firstUp, 0);
    // The list alternates: three entries from the first "connected" are up, down, up.
    EXPECT_GE(changes.size() - firstUp, 3) << "connected changes seen: " << changes.size();
    EXPECT_TRUE(rose) << "the progress rose while the files were put in place";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("Activating "); }))
        << texts.join(QStringLiteral(" | ")).toStdString();
    // The link sends the newest state at most every half second, so only texts that stand
    // that long are sure to arrive: the activation's, and the full file check's last.
    EXPECT_TRUE(texts.contains(QStringLiteral("Finished Verifying Files..."))) << texts.join(QStringLiteral(" | ")).toStdString();
    // The published lock matches the client's: no synchronisation is forced on every pass.
    EXPECT_FALSE(states.last().value(QStringLiteral("lockedStatus")).toBool());
}

// Restarted mid-download, the daemon logs on again at once and resumes the download: the portal
// is shown connected from that logon, not only once the resumed download and its pass are over.
TEST(DeploymentPeer, AfterARestartMidDownloadThePortalIsShownConnectedBeforeTheDownloadEnds)
{
    const Deployment run = deploy({QStringLiteral("--big-mib"), QStringLiteral("4"), QStringLiteral("--max-kbps"),
                                   QStringLiteral("256"), QStringLiteral("--kill-daemon-at-bytes"), QString::number(kMiB),
                                   QStringLiteral("--portal"), QStringLiteral("--quiet")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QList<QJsonObject> events = jsonLines(run, QStringLiteral("portal.jsonl"));
    qsizetype restarted = -1;
    for (qsizetype i = 0; i < events.size(); ++i)
        if (events[i].value(QStringLiteral("event")).toString() == QLatin1String("connected"))
            restarted = i;
    ASSERT_GT(restarted, 0) << "the portal connected to the restarted daemon";
    // What the restarted daemon's portal was shown, in order, until its pass ended.
    QStringList shown;
    bool connectedBeforeTheEnd = false;
    for (qsizetype i = restarted + 1; i < events.size(); ++i) {
        if (events[i].value(QStringLiteral("msgType")).toString() != QLatin1String("controllerState"))
            continue;
        const QJsonObject state = events[i]["message"].toObject()["controllerState"].toObject();
        const QString text = state.value(QStringLiteral("statusText")).toString();
        const bool connected = state.value(QStringLiteral("connected")).toBool();
        shown.append((connected ? QStringLiteral("connected: ") : QStringLiteral("not connected: ")) + text);
        if (text == QLatin1String("Finished Verifying Files..."))
            break;
        connectedBeforeTheEnd = connectedBeforeTheEnd || connected;
    }
    EXPECT_TRUE(connectedBeforeTheEnd) << shown.join(QStringLiteral(" | ")).toStdString();
}

// When a line of the daemon's log was written (its local time), in s since the epoch; the
// n-th line holding text (from 1), or 0.
double logTime(const Deployment& run, const QByteArray& text, int n = 1)
{
    for (const QByteArray& line : daemonLog(run).split('\n')) {
        if (!line.contains(text) || --n > 0)
            continue;
        // The daemon writes the hour without a leading zero (0:16:13.810).
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(line.split('|').value(0)).trimmed(),
                                                   QStringLiteral("yyyy-MM-dd H:mm:ss.zzz"));
        return at.isValid() ? at.toMSecsSinceEpoch() / 1000.0 : 0;
    }
    return 0;
}

// What the built portal's window showed, in order: (when, the visible texts).
QList<std::pair<double, QString>> screens(const Deployment& run)
{
    QList<std::pair<double, QString>> shown;
    for (const QByteArray& line : hxtest::fileContents(run.work + QStringLiteral("/screen.log")).split('\n')) {
        const qsizetype at = line.indexOf(" screen: ");
        if (at > 0)
            shown.append({line.left(at).toDouble(), QString::fromUtf8(line.mid(at + 9))});
    }
    return shown;
}

// Restarted mid-download with a fileset offered in the portal: from the logon on, the portals
// are shown the offer and the connection, not an empty catalogue of a server out of reach
// until the resumed download ends. The independent portal reads every state; the portal's own
// code (its window) shows the offered fileset through the resumed download, with no "no
// results" and no connection notice.
TEST(DeploymentPeer, AfterARestartMidDownloadThePortalsShowTheOfferAndTheConnection)
{
#ifndef HX_PORTAL_PROBE
    GTEST_SKIP() << "built without the portal";
#else
    const Deployment run = deploy({QStringLiteral("--big-mib"), QStringLiteral("4"), QStringLiteral("--max-kbps"),
                                   QStringLiteral("256"), QStringLiteral("--kill-daemon-at-bytes"), QString::number(kMiB),
                                   QStringLiteral("--portal"), QStringLiteral("--portal-offer"),
                                   QStringLiteral("--built-portal"), QStringLiteral(HX_PORTAL_PROBE),
                                   QStringLiteral("--quiet")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // Every state that says the daemon reaches its server carries the offer, before the
    // restart and after it; one that also says the device is enrolled comes before the
    // restarted daemon's download ends.
    const QList<QJsonObject> events = jsonLines(run, QStringLiteral("portal.jsonl"));
    int connects = 0;
    QStringList shown;
    bool enrolledBeforeTheEnd = false;
    bool ended = false;
    for (const QJsonObject& event : events) {
        if (event.value(QStringLiteral("event")).toString() == QLatin1String("connected"))
            ++connects;
        if (event.value(QStringLiteral("msgType")).toString() != QLatin1String("controllerState"))
            continue;
        const QJsonObject state = event["message"].toObject()["controllerState"].toObject();
        if (!state.value(QStringLiteral("connected")).toBool())
            continue;
        QStringList offered;
        for (const QJsonValue& f : state.value(QStringLiteral("fileset")).toArray())
            offered.append(f.toObject().value(QStringLiteral("filesetRevisionId")).toVariant().toString());
        shown.append(QString::number(connects) + QStringLiteral(": [") + offered.join(QLatin1Char(','))
                     + QStringLiteral("] ") + state.value(QStringLiteral("statusText")).toString());
        EXPECT_TRUE(offered.contains(QStringLiteral("200"))) << shown.join(QStringLiteral(" | ")).toStdString();
        if (connects < 2 || ended)
            continue;
        ended = state.value(QStringLiteral("statusText")).toString() == QLatin1String("Finished Verifying Files...");
        enrolledBeforeTheEnd = enrolledBeforeTheEnd || (!ended && state.value(QStringLiteral("enrolled")).toBool());
    }
    ASSERT_GE(connects, 2) << "the portal connected to the restarted daemon";
    EXPECT_TRUE(enrolledBeforeTheEnd) << shown.join(QStringLiteral(" | ")).toStdString();

    // The restarted daemon's resumed download: from a moment after it began (the portal
    // connects again and asks) to its end.
    const QByteArray download = "Processing: start action: ActionContainer: type 1/downloadFiles";
    const QByteArray activation = "Processing: start action: ActionContainer: type 2/activateFiles";
    const double from = logTime(run, download, 2) + 4;
    const double to = logTime(run, activation);
    ASSERT_GT(from, 4) << daemonLog(run).right(4000).toStdString();
    ASSERT_GT(to, from) << "the download resumed for long enough to be seen";
    const QList<std::pair<double, QString>> window = screens(run);
    ASSERT_FALSE(window.isEmpty()) << "the built portal showed nothing";
    QStringList seen;
    for (qsizetype i = 0; i < window.size(); ++i) {
        // Shown from its line to the next one.
        const double until = i + 1 < window.size() ? window[i + 1].first : 1e12;
        if (until < from || window[i].first > to)
            continue;
        const QString& texts = window[i].second;
        seen.append(texts);
        EXPECT_TRUE(texts.contains(QStringLiteral("Halvex Notes"))) << texts.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("No search results found"))) << texts.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Connection to the server failed"))) << texts.toStdString();
    }
    EXPECT_FALSE(seen.isEmpty());
#endif
}

TEST(DeploymentPeer, TheInventoryServiceReceivesTheDevicesRecordAfterTheLogon)
{
    // The first update leaves once every scanner is done and the send delay after it has passed.
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"),
                                              QStringLiteral("--inventory"), QStringLiteral("--quiet")}
                                      + kRefusedUpdate,
                                  240);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QList<QJsonObject> updates = inventoryUpdates(run);
    ASSERT_FALSE(updates.isEmpty());
    const QJsonObject body =
        QJsonDocument::fromJson(QByteArray::fromBase64(updates.first().value(QStringLiteral("body_b64")).toString().toLatin1()))
            .object();
    EXPECT_FALSE(body.value(QStringLiteral("device_id")).toString().isEmpty()) << QJsonDocument(body).toJson().toStdString();
    EXPECT_GT(body.size(), 1) << "the scanners' results travel with it";
}

TEST(DeploymentPeer, TheDaemonAnswersADeviceCommandFromTheServerOverTheBus)
{
    // The actor's packages come from the registry before the run, which may have no network.
    QProcess install;
    install.start(QStringLiteral(HX_PEERS_DIR "/nats-server-actor/start"), {QStringLiteral("--install-only")});
    ASSERT_TRUE(install.waitForFinished(300000) && install.exitCode() == 0) << install.readAllStandardError().toStdString();
    // The actor publishes the server's key only after the pass, and serves no stream; a first
    // get_status may come before the daemon has read that key.
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--bus"),
                                              QStringLiteral("--quiet")}
                                  + allowFatal({"DeviceMessageSecurityHandler::updateAESKey error",
                                                "Decryption for NATS failed because of bad iv/key/authtag length",
                                                "Error creating consumer in stream", "bad authentication tag"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QJsonObject answer;
    for (const QJsonObject& event : jsonLines(run, QStringLiteral("bus.jsonl"))) {
        if (event.value(QStringLiteral("event")).toString() == QLatin1String("sent")
            && event.value(QStringLiteral("result")).toString() == QLatin1String("ok"))
            answer = event;
    }
    ASSERT_FALSE(answer.isEmpty()) << "no answer to get_status";
    // The status record, decrypted by the actor with its own crypto.
    const QJsonObject status = QJsonDocument::fromJson(answer.value(QStringLiteral("plain")).toString().toUtf8()).object();
    EXPECT_EQ(status.value(QStringLiteral("clientName")).toString(), QStringLiteral("demo-mac"))
        << QJsonDocument(answer).toJson().toStdString();
    EXPECT_TRUE(status.value(QStringLiteral("connectedToServer")).toBool());
    EXPECT_FALSE(status.value(QStringLiteral("clientLock")).toBool()) << "the server allows this client";
    // What the record reads from above it, as the start-up handed it.
    EXPECT_EQ(status.value(QStringLiteral("machineFingerprint")).toString().size(), 40)
        << QJsonDocument(answer).toJson().toStdString();
    EXPECT_FALSE(status.value(QStringLiteral("isArchived")).toBool());
}

// A set_preferences whose write waits for a frozen disk delays only that write: the main
// thread's passes go on, the command is answered within its bound, a SIGTERM is handled at once
// and the stop runs to its end; once the disk is back the value is in the file and the daemon
// has ended by itself.
TEST(DeploymentPeer, AConfigurationWriteThatWaitsForAFrozenDiskHoldsNeitherTheTickNorTheStop)
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/sbin/fsfreeze")))
        GTEST_SKIP() << "needs root and fsfreeze to freeze a volume of its own";
    QProcess install;
    install.start(QStringLiteral(HX_PEERS_DIR "/nats-server-actor/start"), {QStringLiteral("--install-only")});
    ASSERT_TRUE(install.waitForFinished(300000) && install.exitCode() == 0)
        << install.readAllStandardError().toStdString();
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--bus"),
                                              QStringLiteral("--frozen-config"), QStringLiteral("--tickle-interval"),
                                              QStringLiteral("3"), QStringLiteral("--quiet")}
                                  + allowFatal({"DeviceMessageSecurityHandler::updateAESKey error",
                                                "Decryption for NATS failed because of bad iv/key/authtag length",
                                                "Error creating consumer in stream", "bad authentication tag"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QJsonObject found =
        QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/frozen.json"))).object();
    const QByteArray shown = QJsonDocument(found).toJson();
    EXPECT_GE(found.value(QStringLiteral("tickles_while_frozen")).toInt(), 2) << shown.toStdString();
    // The command is answered with the value in force while its write still waits.
    EXPECT_EQ(found.value(QStringLiteral("answered_value")).toInt(), 4242) << shown.toStdString();
    EXPECT_FALSE(found.value(QStringLiteral("written_while_frozen")).toBool(true)) << "the write did wait for the disk";
    // Bounds that show the behaviour, far from the 20 s a held lock cost.
    EXPECT_LT(found.value(QStringLiteral("sigterm_logged_s")).toDouble(99), 5.0) << shown.toStdString();
    EXPECT_LT(found.value(QStringLiteral("stop_ended_s")).toDouble(99), 15.0) << shown.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("threads_left_running")).toInt(-1), 0) << shown.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("code")).toInt(-1), 0) << shown.toStdString();
    EXPECT_TRUE(found.value(QStringLiteral("written")).toBool()) << shown.toStdString();
}

// What the daemon obeyed stays obeyed across its restart: the same key comes back, so only the
// kept record of obeyed commands refuses the captured one (and the reply IV it names).
TEST(DeploymentPeer, TheRestartedDaemonRefusesACommandCapturedBeforeItsRestart)
{
    QProcess install;
    install.start(QStringLiteral(HX_PEERS_DIR "/nats-server-actor/start"), {QStringLiteral("--install-only")});
    ASSERT_TRUE(install.waitForFinished(300000) && install.exitCode() == 0) << install.readAllStandardError().toStdString();
    // The refused replay is logged as such; the rest are the bus run's own (see above): the
    // restarted daemon too may meet a get_status before it has read the server's key again.
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--bus"),
                                              QStringLiteral("--bus-replay"), QStringLiteral("--quiet")}
                                  + allowFatal({"decryptRequest refused the request",
                                                "DeviceMessageSecurityHandler::updateAESKey error",
                                                "Decryption for NATS failed because of bad iv/key/authtag length",
                                                "Error creating consumer in stream",
                                                "Couldn't read gpb response from server", "bad authentication tag"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QJsonObject replay = QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/replay.json"))).object();
    // Refused before delivery: the fake no-responder reply.
    EXPECT_EQ(replay.value(QStringLiteral("result")).toString(), QStringLiteral("no-responders"))
        << QJsonDocument(replay).toJson().toStdString();
    EXPECT_TRUE(daemonLog(run).contains("decryptRequest refused the request: an IV of this request was already used"));
}

TEST(DeploymentPeer, DeletedAndChangedFilesAreRestoredByVerifyAndByTheFullCheckAfterAStart)
{
    const Deployment run = deploy({QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--repair"),
                                   QStringLiteral("--quiet")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QJsonObject verify =
        QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/verify-exit.json"))).object();
    EXPECT_TRUE(verify.value(QStringLiteral("restored")).toBool());
    expectTheFilesInPlace(run, kMiB);
    const QByteArray log = daemonLog(run);
    EXPECT_FALSE(log.contains("Can't start checking all files, because this client is locked"));
    EXPECT_TRUE(log.contains("Start checking all files..."));
    // The server has the statuses after the check: the revision still active.
    ASSERT_FALSE(requests(run, QStringLiteral("fsV2")).isEmpty());
    EXPECT_EQ(statusesOf(run, kRevision).last(), 4);
}

TEST(DeploymentPeer, AFileThatCannotBePlacedEndsTheWorkListWithAFailureTheServerReceives)
{
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"),
                                              QStringLiteral("--unplaceable"), QStringLiteral("--quiet")}
                                  + allowFatal({"is a directory - cannot activate"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QList<int> statuses = statusesOf(run, kRevision);
    EXPECT_TRUE(statuses.contains(13)) << "the failure reached the server";
    EXPECT_FALSE(statuses.contains(4)) << "never reported active";
    const QByteArray log = daemonLog(run);
    // Each plan of the revision (the manifest's, then the first full file check's) ends its
    // work list after one failed activation.
    const qsizetype ends = log.count("Installation(s) Completed.");
    EXPECT_GE(ends, 1);
    EXPECT_EQ(statuses.count(13), ends) << "one failed activation per plan, not one per pass";
    // The passes after the last end are idle: the activation is not tried again.
    const QByteArray after = log.mid(log.lastIndexOf("Installation(s) Completed."));
    EXPECT_GE(after.count("processWorkList()"), 3);
    EXPECT_FALSE(after.contains("Processing: start action:")) << "an action ran after the end";
}

} // namespace

namespace {

QJsonDocument jsonFile(const Deployment& run, const char* name)
{
    return QJsonDocument::fromJson(hxtest::fileContents(run.work + QLatin1Char('/') + QLatin1String(name)));
}

TEST(DeploymentPeer, AnotherLocalAccountGetsNoSecretsAndCannotSteerTheDaemon)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another account (nobody)";
    // The server's tickle carries the web services' secrets; after the deployment a portal
    // runs as root and one as nobody, and nobody tries the daemon's files.
    // The secrets name web services that are not run.
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"),
                                              QStringLiteral("--portal-as"), QStringLiteral("nobody"),
                                              QStringLiteral("--attack-as"), QStringLiteral("nobody"),
                                              QStringLiteral("--quiet")}
                                  + allowFatal({"error while getting the VPP license report"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectTheFilesInPlace(run, kMiB);

    const QJsonArray portals = jsonFile(run, "portals.json").array();
    ASSERT_EQ(portals.size(), 2);
    EXPECT_EQ(portals[0]["user"].toString(), "root");
    EXPECT_TRUE(portals[0]["secret_seen"].toBool()) << "root's portal gets the secrets: they are in the state";
    EXPECT_EQ(portals[1]["user"].toString(), "nobody");
    EXPECT_FALSE(portals[1]["secret_seen"].toBool()) << portals[1]["state"].toString().toStdString();
    EXPECT_TRUE(portals[1]["install_refused"].toBool());
    EXPECT_EQ(statusesOf(run, kRevision).last(), 4) << "nothing was installed again for nobody";

    const QJsonObject attack = jsonFile(run, "attack.json").object();
    EXPECT_EQ(attack["log_link"].toString(), "refused: Permission denied");
    EXPECT_EQ(attack["container"].toString(), "refused: Permission denied");
    const QString log = run.work + QStringLiteral("/root/private/var/log/hxcld/100/postflight.sh.log");
    EXPECT_FALSE(QFileInfo(log).isSymLink());
    EXPECT_TRUE(hxtest::fileContents(log).contains("HEADER"));
}

TEST(DeploymentPeer, AScriptAnotherAccountCanChangeIsNotRunAsRootAndItsFailureIsReported)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the script another owner (nobody)";
    // The server describes the postflight script as nobody's, writable by every account. The
    // default run (every other test here) shows the same script run when root owns it.
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--script-as"),
                                              QStringLiteral("nobody"), QStringLiteral("--quiet")}
                                  + allowFatal({"Refusing to run the script"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QJsonObject script = jsonFile(run, "script.json").object();
    EXPECT_FALSE(script["ran"].toBool()) << "root did not run it";
    EXPECT_EQ(script["owner"].toInt(), 65534) << "left as the server described it";
    EXPECT_EQ(script["mode"].toInt(), 0777);
    EXPECT_EQ(script["script_results"].toArray(), QJsonArray{-1003}) << "the script's failure reached the server";
    EXPECT_TRUE(daemonLog(run).contains("Refusing to run the script")) << daemonLog(run).right(3000).toStdString();
}

} // namespace

namespace {

// The script records of the revision's statuses that the server received, in order.
QList<QJsonObject> scriptRecords(const Deployment& run)
{
    QList<QJsonObject> found;
    for (const QJsonObject& entry : requests(run, QStringLiteral("ssV2"))) {
        const QJsonObject status = entry.value(QStringLiteral("payload_json")).toObject();
        if (status.value(QStringLiteral("fs_revision_id")).toInt() != kRevision)
            continue;
        for (const QJsonValue script : status.value(QStringLiteral("scripts")).toArray())
            found.append(script.toObject());
    }
    return found;
}

TEST(DeploymentPeer, SigtermWhileThePostflightScriptRunsIsNoFailureAndTheRestartEndsActive)
{
    // The script waits 8 s before it writes its line; SIGTERM comes as the postflight phase
    // starts, the daemon is started again and the run must end with the revision active.
    // The signal may cut a request under way.
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--script-seconds"),
                                              QStringLiteral("8"), QStringLiteral("--sigterm-restart-at-log"),
                                              QStringLiteral("state=Postflight Scripts"), QStringLiteral("--quiet")}
                                  + allowFatal({"Couldn't read gpb response from server",
                                                "Error while getting Kiosk categories.",
                                                "Can't get payload with restrictions from server to process"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QList<QJsonObject> ended = sigterms(run);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0].value(QStringLiteral("code")).toInt(-1), 0);
    EXPECT_LT(ended[0].value(QStringLiteral("seconds")).toDouble(), 5.0);
    // The stopped run wrote nothing; the run after the restart wrote its line once.
    expectTheFilesInPlace(run, kMiB);
    const QList<int> statuses = statusesOf(run, kRevision);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), 4);
    EXPECT_FALSE(statuses.contains(-1)) << "the stop was not stored as a failed script";
    EXPECT_FALSE(statuses.contains(22));
    const QList<QJsonObject> scripts = scriptRecords(run);
    ASSERT_FALSE(scripts.isEmpty());
    for (const QJsonObject& script : scripts)
        EXPECT_EQ(script.value(QStringLiteral("exit_code")).toInt(-1), 0) << "only the finished run is reported";
    EXPECT_EQ(scripts.last().value(QStringLiteral("activation_state")).toInt(), 4);
    const QByteArray log = daemonLog(run);
    EXPECT_TRUE(log.contains("was stopped because the daemon is shutting down; it runs again at the next start"));
    EXPECT_FALSE(log.contains("was executed but has not finished yet")) << "the stop is no time-out";
    EXPECT_FALSE(log.contains(", status: -1\n")) << "no revision was left with a failed script's status";
    const QByteArray scriptLog = hxtest::fileContents(run.work + QStringLiteral("/root/private/var/log/hxcld/100/postflight.sh.log"));
    EXPECT_EQ(scriptLog.count("Exit code: (stopped)"), 1) << scriptLog.toStdString();
    EXPECT_EQ(scriptLog.count("Exit code: (0)"), 1);
}

TEST(DeploymentPeer, ADamagedPrivateKeyIsSetAsideAndTheDeviceEnrolsAgainAndLogsOn)
{
    for (const char* damage : {"garbled", "truncated"}) {
        SCOPED_TRACE(damage);
        // The stop before the damage may cut a request under way.
        const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--damage-key"),
                                                  QString::fromLatin1(damage), QStringLiteral("--quiet")}
                                      + allowFatal({"Couldn't read gpb response from server",
                                                    "Error while getting Kiosk categories.",
                                                    "Can't get payload with restrictions from server to process"}));
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        int enrolments = 0;
        for (const QJsonObject& entry : jsonLines(run, QStringLiteral("auth/requests.log")))
            enrolments += entry.value(QStringLiteral("path")).toString() == QLatin1String("/auth/client/enrollment_request")
                && entry.value(QStringLiteral("status")).toInt() == 200;
        EXPECT_EQ(enrolments, 2) << "the first start's and the one after the damage";
        // The logon over TLS needs the new certificate with the new key.
        EXPECT_EQ(requests(run, QStringLiteral("F2BL")).size(), 2);
        const QString folder = run.work + QStringLiteral("/root/private/var/Halvex/");
        const QByteArray damaged = hxtest::fileContents(run.work + QStringLiteral("/damaged-key.pem"));
        EXPECT_EQ(hxtest::fileContents(folder + QStringLiteral("client.key.unusable")), damaged) << "kept aside as it was";
        const QByteArray key = hxtest::fileContents(folder + QStringLiteral("client.key"));
        EXPECT_NE(key, damaged);
        EXPECT_TRUE(key.startsWith("-----BEGIN")) << key.toStdString();
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther;
        EXPECT_FALSE(QFileInfo(folder + QStringLiteral("client.key")).permissions() & others) << "owner only";
        EXPECT_TRUE(daemonLog(run).contains("cannot be used (damaged or cut short): set aside as"));
    }
}

TEST(DeploymentPeer, ABlackHoledRelayFallsBackToTheServerWithinOneTimeOutAndOneProbe)
{
    for (const char* hole : {"tls", "drop"}) {
        SCOPED_TRACE(hole);
        if (QLatin1String(hole) == QLatin1String("drop") && ::geteuid() != 0) {
            ADD_FAILURE() << "the dropping black hole needs root";
            continue;
        }
        // The retry wait marks the catalog disconnected: the full status follows the next check-in.
        const Deployment run = deploy({QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--relay-blackhole"),
                                       QString::fromLatin1(hole), QStringLiteral("--tickle-interval"), QStringLiteral("5"),
                                       QStringLiteral("--quiet")});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        expectTheFilesInPlace(run, kMiB);
        EXPECT_EQ(statusesOf(run, kRevision).last(), 4);
        const QJsonObject fallback =
            QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/fallback.json"))).object();
        ASSERT_TRUE(fallback.contains(QStringLiteral("seconds"))) << QJsonDocument(fallback).toJson().toStdString();
        // One try's 30 s time-out and one probe's, with the retry wait between them.
        EXPECT_GT(fallback.value(QStringLiteral("seconds")).toDouble(), 0.0);
        EXPECT_LE(fallback.value(QStringLiteral("seconds")).toDouble(), 90.0);
        const QByteArray log = daemonLog(run);
        // The schedule stays: the failed try is followed by the first retry wait as before,
        // and the try after it goes to the server.
        EXPECT_TRUE(log.contains("and retry (1/20)")) << log.right(4000).toStdString();
        EXPECT_TRUE(log.contains("was found unreachable while this request tried it; the next try goes to the next upstream"));
    }
}

// Whether this process may mount a small tmpfs in a mount namespace of its own.
bool canMountSmallFolders()
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/bin/unshare")))
        return false;
    const QString folder = hxtest::tempPath(QStringLiteral("mount-probe"));
    QDir().mkpath(folder);
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/unshare"),
                {QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("mount"), QStringLiteral("-t"),
                 QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=64k"), QStringLiteral("tmpfs"), folder});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// A run whose target or data folder is a small tmpfs until the full disk has been reported, and
// what the run noted then (fullfolder.json).
Deployment deployWithAFullFolder(const char* folder, int mebibytes, QJsonObject& notes)
{
    // A file that finds no room in its target folder is a real failure, logged as such.
    Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QString::number(mebibytes), QStringLiteral("--full-folder"),
                                        QString::fromLatin1(folder), QStringLiteral("--quiet")}
                            + allowFatal({"No space left on device", "moveToTargetPath() renaming"}));
    notes = QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/fullfolder.json"))).object();
    return run;
}

TEST(DeploymentPeer, AFullTargetFolderRunsNoScriptAndTheRevisionIsActiveOnceThereIsRoom)
{
    if (!canMountSmallFolders())
        GTEST_SKIP() << "needs root and a mount namespace for a small tmpfs";
    QJsonObject full;
    const Deployment run = deployWithAFullFolder("target", 1, full);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(full.value(QStringLiteral("payload_in_place")).toBool());
    EXPECT_FALSE(full.value(QStringLiteral("postflight_ran")).toBool()) << "the script ran without its files";
    const QList<int> statuses = statusesOf(run, kRevision);
    EXPECT_TRUE(statuses.contains(9)) << "reported as a full disk";
    EXPECT_FALSE(statuses.contains(13)) << "not as a download error";
    EXPECT_EQ(statuses.last(), 4);
    // The folder went with the run's mount namespace; the run noted what it held at the end.
    EXPECT_EQ(full.value(QStringLiteral("payload_size_at_end")).toInteger(), kMiB);
    EXPECT_EQ(full.value(QStringLiteral("postflight_lines_at_end")).toInt(), 1) << "once, after its files were placed";
    const QByteArray log = daemonLog(run);
    EXPECT_FALSE(log.contains("going on with its installer and scripts"));
}

TEST(DeploymentPeer, AFullDataFolderIsDownloadedAtTheFirstTryAfterItsPostponement)
{
    if (!canMountSmallFolders())
        GTEST_SKIP() << "needs root and a mount namespace for a small tmpfs";
    QJsonObject full;
    const Deployment run = deployWithAFullFolder("data", 4, full);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(full.value(QStringLiteral("partial_left")).toBool()) << "the cut passive copy was removed";
    const QList<int> statuses = statusesOf(run, kRevision);
    EXPECT_TRUE(statuses.contains(9));
    EXPECT_EQ(statuses.last(), 4);
    expectTheFilesInPlace(run, 4 * kMiB);
    // Once past the postponement, with room again, one download request brought it.
    EXPECT_EQ(requests(run, QStringLiteral("dLAF")).size(), full.value(QStringLiteral("server_downloads")).toInt() + 1);
    const QByteArray log = daemonLog(run);
    const QByteArray afterRoom = log.mid(full.value(QStringLiteral("log_at_space")).toInt());
    EXPECT_FALSE(afterRoom.contains("disabled, status: 9")) << "refused after its postponement";
    // The line names the system's error: ENOSPC.
    EXPECT_TRUE(log.contains("Error 28 writing local datafile")) << log.right(4000).toStdString();
    EXPECT_FALSE(log.contains("Error 0 writing local datafile"));
}

// A damaged key whose usual set-aside name is taken by a folder or an immutable file: set aside
// under another free name, with nothing in the way touched; the device enrols again and logs on.
TEST(DeploymentPeer, ADamagedKeyIsSetAsideUnderAFreeNameWhenTheUsualOneIsTaken)
{
    for (const char* way : {"folder", "immutable"}) {
        SCOPED_TRACE(way);
        if (QLatin1String(way) == QLatin1String("immutable") && ::geteuid() != 0) {
            std::printf("skipped: an immutable file needs root\n");
            continue;
        }
        const Deployment run =
            deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--damage-key"),
                               QStringLiteral("garbled"), QStringLiteral("--unusable-in-the-way"),
                               QString::fromLatin1(way), QStringLiteral("--quiet")}
                   + allowFatal({"Couldn't read gpb response from server", "Error while getting Kiosk categories.",
                                 "Can't get payload with restrictions from server to process"}));
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        int enrolments = 0;
        for (const QJsonObject& entry : jsonLines(run, QStringLiteral("auth/requests.log")))
            enrolments +=
                entry.value(QStringLiteral("path")).toString() == QLatin1String("/auth/client/enrollment_request")
                && entry.value(QStringLiteral("status")).toInt() == 200;
        EXPECT_EQ(enrolments, 2) << "the first start's and the one after the damage";
        EXPECT_EQ(requests(run, QStringLiteral("F2BL")).size(), 2);
        const QString folder = run.work + QStringLiteral("/root/private/var/Halvex/");
        const QByteArray damaged = hxtest::fileContents(run.work + QStringLiteral("/damaged-key.pem"));
        EXPECT_EQ(hxtest::fileContents(folder + QStringLiteral("client.key.unusable.1")), damaged);
        if (QLatin1String(way) == QLatin1String("folder")) {
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("client.key.unusable/keep")))
                << "the folder untouched";
        } else {
            EXPECT_EQ(hxtest::fileContents(folder + QStringLiteral("client.key.unusable")),
                      QByteArray("an immutable file where the key is set aside\n"));
        }
        EXPECT_TRUE(hxtest::fileContents(folder + QStringLiteral("client.key")).startsWith("-----BEGIN"));
        EXPECT_TRUE(daemonLog(run).contains("cannot be used (damaged or cut short): set aside as"));
    }
}

// A relay that hangs mid-download (SIGSTOP: its sockets stay open, nothing is answered) is left
// as one the prober found dead once a read on it times out: the server sends the rest after one
// time-out, instead of the relay being tried again time-out after time-out until the next probe.
TEST(DeploymentPeer, ARelayThatHangsMidDownloadIsLeftWithinOneTimeOut)
{
    // 3 s of I/O time-out; the handshake time-outs stay at their 30 s, which a try of the hung
    // relay would cost each time.
    const Deployment run = deploy({QStringLiteral("--relay"), QStringLiteral(HX_TEST_RELAY),
                                   QStringLiteral("--big-mib"), QStringLiteral("4"), QStringLiteral("--max-kbps"),
                                   QStringLiteral("512"), QStringLiteral("--hang-relay-at-bytes"),
                                   QString::number(kMiB), QStringLiteral("--io-timeout-ms"), QStringLiteral("3000"),
                                   // The retry wait marks the catalog disconnected: the full status
                                   // follows the next check-in.
                                   QStringLiteral("--tickle-interval"), QStringLiteral("5"), QStringLiteral("--quiet")},
                                  60);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectTheFilesInPlace(run, 4 * kMiB);
    EXPECT_EQ(statusesOf(run, kRevision).last(), 4);
    const QJsonObject hang =
        QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/hang.json"))).object();
    ASSERT_TRUE(hang.contains(QStringLiteral("seconds"))) << QJsonDocument(hang).toJson().toStdString();
    // One time-out of 3 s and the first retry wait; a second try of the hung relay alone would
    // cost its 30 s handshake.
    EXPECT_LE(hang.value(QStringLiteral("seconds")).toDouble(), 20.0);
    // The server was asked only for what the relay had not sent.
    const QList<qint64> offsets = payloadOffsetsAskedOfTheServer(run);
    ASSERT_FALSE(offsets.isEmpty());
    EXPECT_GE(offsets.first(), kMiB / 2) << "resumed, not fetched again from the start";
    const QByteArray log = daemonLog(run);
    EXPECT_TRUE(log.contains("stopped answering in the middle of an exchange; taken as unreachable"))
        << log.right(4000).toStdString();
    EXPECT_TRUE(
        log.contains("was found unreachable while this request tried it; the next try goes to the next upstream"));
}

// A run whose relay sits behind tests/peers/fault-proxy.py, failing as `fault` says at `atByte`
// of a connection past the first `afterConnections`, at the daemon's own time-outs; what the
// run noted of the fault and the server's first download request after it (fault.json).
Deployment deployWithAFaultyRelay(const char* fault, qint64 atByte, int afterConnections, int mebibytes,
                                  QJsonObject& noted)
{
    Deployment run =
        deploy(QStringList{QStringLiteral("--relay"), QStringLiteral(HX_TEST_RELAY), QStringLiteral("--big-mib"),
                           QString::number(mebibytes), QStringLiteral("--relay-fault"), QString::fromLatin1(fault),
                           QStringLiteral("--relay-fault-at-byte"), QString::number(atByte),
                           QStringLiteral("--relay-fault-after-connections"), QString::number(afterConnections),
                           // The retry waits mark the catalog disconnected: the full
                           // status follows the next check-in.
                           QStringLiteral("--tickle-interval"), QStringLiteral("5"), QStringLiteral("--quiet")}
                   + allowFatal({"Couldn't read gpb response from server"}),
               150);
    noted = QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/fault.json"))).object();
    return run;
}

// What a run with a faulty relay must show: the files in place, the server's first download
// request (`code`) within `bound` seconds of the fault, resumed past `resumedPast` bytes of the
// payload (none: -1), and the daemon's log saying why it left the relay.
void expectTheServerTookOver(const Deployment& run, const QJsonObject& noted, qint64 payloadSize, const char* code,
                             double bound, qint64 resumedPast, const char* logLine)
{
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectTheFilesInPlace(run, payloadSize);
    ASSERT_TRUE(noted.contains(QStringLiteral("seconds"))) << QJsonDocument(noted).toJson().toStdString();
    EXPECT_EQ(noted.value(QStringLiteral("code")).toString(), QLatin1String(code));
    EXPECT_LE(noted.value(QStringLiteral("seconds")).toDouble(), bound);
    if (resumedPast >= 0) {
        const QList<qint64> offsets = payloadOffsetsAskedOfTheServer(run);
        ASSERT_FALSE(offsets.isEmpty());
        EXPECT_GT(offsets.first(), resumedPast) << "resumed, not fetched again from the start";
    }
    const QByteArray log = daemonLog(run);
    EXPECT_TRUE(log.contains(logLine)) << log.right(4000).toStdString();
}

// The relay answers the probe, then stops answering before the revision's container is asked
// of it: the single-file download leaves it after one handshake time-out (30 s) and a retry
// wait, and the server sends the container (a second try of the relay would be 60 s), instead
// of the relay being tried time-out after time-out until the next probe, five minutes on.
TEST(DeploymentPeer, ARelayThatStopsAnsweringIsLeftByTheContainerDownloadAfterOneTimeOut)
{
    QJsonObject noted;
    const Deployment run = deployWithAFaultyRelay("hang", 0, 1, 1, noted);
    expectTheServerTookOver(run, noted, kMiB, "dlFI", 55.0, -1,
                            "could not be connected; taken as unreachable until a probe reaches it again");
}

// The relay sends the payload at full speed, then 1 KiB/s: below the floor for two I/O waits
// (60 s) the transfer is left as a time-out is, and the server sends the rest from where it was
// (at 1 KiB/s the rest would take three hours).
TEST(DeploymentPeer, ARelayThatCrawlsMidDownloadIsLeftAndTheServerSendsTheRest)
{
    QJsonObject noted;
    const Deployment run = deployWithAFaultyRelay("slow", 5 * kMiB, 0, 16, noted);
    expectTheServerTookOver(run, noted, 16 * kMiB, "dLAF", 100.0, 4 * kMiB,
                            "below 8 KiB/s; taken as unreachable until a probe reaches it again");
}

// Mid-transfer the relay closes the connection, and every connection after it inside the TLS
// handshake: the reply it cut short is its failure, so it is left at once, with no reconnect
// to be refused (let alone twenty), and the server sends the rest.
TEST(DeploymentPeer, ARelayThatClosesMidDownloadAndRefusesToReconnectIsLeftAtTheCut)
{
    QJsonObject noted;
    const Deployment run = deployWithAFaultyRelay("close", 5 * kMiB, 0, 16, noted);
    expectTheServerTookOver(run, noted, 16 * kMiB, "dLAF", 30.0, 4 * kMiB,
                            "ended the connection in the middle of a reply");
}

// The relay hangs in the middle of a 512 KiB chunk, at the daemon's own 30 s I/O time-out: the
// part of the chunk that came is kept and that one wait is the time-out; the server sends the
// rest after it and a retry wait, not after a second wait for the rest of the chunk (60 s).
TEST(DeploymentPeer, ARelayThatHangsMidChunkIsLeftAfterOneWait)
{
    QJsonObject noted;
    const Deployment run = deployWithAFaultyRelay("hang", 5 * kMiB + 200 * 1024, 0, 8, noted);
    expectTheServerTookOver(run, noted, 8 * kMiB, "dLAF", 50.0, 5 * kMiB,
                            "stopped answering in the middle of an exchange; taken as unreachable");
}

// The relay ends the connection as its answer to the files' request begins (no answer, half of
// its header, a few kilobytes into the forks), on the large file's path and on the many small
// files' path: it has failed. It is left, and the server sends the rest at once: no status the
// server reads as a failed download, no FATAL line, no postponement.
TEST(DeploymentPeer, ARelayThatCutsTheFilesReplyShortIsLeftAndTheServerSendsTheRestAtOnce)
{
    struct Case {
        const char* name;
        int cutAt;
        QStringList options;
        qint64 payload;
    };
    const QList<Case> cases = {
        {"no answer, large file", 0, {QStringLiteral("--big-mib"), QStringLiteral("8")}, 8 * kMiB},
        {"half a header, large file", 20, {QStringLiteral("--big-mib"), QStringLiteral("8")}, 8 * kMiB},
        {"3.5 KB in, large file", 44 + 3500, {QStringLiteral("--big-mib"), QStringLiteral("8")}, 8 * kMiB},
        {"3.5 KB in, small files", 44 + 3500,
         {QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--small-files"), QStringLiteral("3000")},
         kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Deployment run = deploy(c.options + QStringList{QStringLiteral("--fake-relay-cut"), QString::number(c.cutAt),
                                                               QStringLiteral("--quiet")});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        expectTheFilesInPlace(run, c.payload);
        const QList<int> statuses = statusesOf(run, kRevision);
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_EQ(statuses.last(), 4);
        for (const int failure : {-32, -7, 13, -1})
            EXPECT_FALSE(statuses.contains(failure)) << "sent as a failed download: " << failure;
        const QJsonObject noted =
            QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/fault.json"))).object();
        ASSERT_TRUE(noted.contains(QStringLiteral("seconds"))) << QJsonDocument(noted).toJson().toStdString();
        EXPECT_EQ(noted.value(QStringLiteral("code")).toString(), QLatin1String("dLAF"));
        // At once: not after a postponement of two minutes, nor after a retry schedule.
        EXPECT_LE(noted.value(QStringLiteral("seconds")).toDouble(), 20.0);
        const QByteArray log = daemonLog(run);
        EXPECT_FALSE(log.contains("|FATAL|")) << "a relay failing is no failure someone must act on";
        EXPECT_FALSE(log.contains(" by 120 seconds...")) << "the download was postponed";
        EXPECT_TRUE(log.contains("ended the connection in the middle of a reply")) << log.right(4000).toStdString();
    }
}

// What the portal is told of the connection while an exchange of the download is tried again:
// connected as long as requests go through. A relay cut mid-download is left for the server,
// and a server that ends the transfer midway is asked again; either way the download goes on,
// and the portal is shown connected through it, not disconnected until the next logon after it.
TEST(DeploymentPeer, ThePortalIsShownConnectedWhileADownloadGoesOnAfterACutReply)
{
    struct Case {
        const char* name;
        const char* option;
    };
    for (const Case& c : {Case{"a relay left mid-download", "--fake-relay-cut"},
                          Case{"the server ending the transfer midway", "--server-cut"}}) {
        SCOPED_TRACE(c.name);
        const Deployment run =
            deploy({QStringLiteral("--big-mib"), QStringLiteral("8"), QStringLiteral("--max-kbps"),
                    QStringLiteral("768"), QLatin1String(c.option), QString::number(2 * kMiB), QStringLiteral("--portal"),
                    // The next check-in comes soon after the download: what counts is what the
                    // portal was shown before it.
                    QStringLiteral("--tickle-interval"), QStringLiteral("5"), QStringLiteral("--quiet")});
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        expectTheFilesInPlace(run, 8 * kMiB);
        // What the portal was shown while the download went on: the last of it counts, since the
        // cut came before the last fifth of the bytes.
        QStringList shown;
        int downloading = 0;
        bool lastConnected = false;
        for (const QJsonObject& state : portalStates(run)) {
            const QString text = state.value(QStringLiteral("statusText")).toString();
            if (!text.startsWith(QLatin1String("Downloading ")))
                continue;
            ++downloading;
            lastConnected = state.value(QStringLiteral("connected")).toBool();
            shown.append((lastConnected ? QStringLiteral("connected: ") : QStringLiteral("not connected: ")) + text);
        }
        ASSERT_GT(downloading, 0) << "the portal was shown the download";
        EXPECT_TRUE(lastConnected) << shown.join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace

namespace {

// The lines that start a step: none may follow the daemon's signal until it starts again.
constexpr const char* kStepStarts[] = {"Processing: start action:",        "Start checking all files",
                                       "verifyAllFilesAndFolders of",      "Running Installer:",
                                       "Executing Requirement Scripts...", "Executing Preflight Scripts...",
                                       "Running all executables in",       "Activate all files of"};

// A stop (SIGTERM, or a unit's stop as systemd sends it) or a kill inside one step of an
// installer revision's deployment, then a restart: the run (deployment.py) ends only once the
// package is installed, the files are in place, the postflight script's result has reached the
// server, the revision is listed installed in the last full status and no "install failed" was
// sent; here, besides, nothing the stop cut short was stored or sent as a failure.
void deployWithAStopInside(const QStringList& options, bool killed = false, QJsonObject* stopNoted = nullptr,
                           Deployment* ran = nullptr)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/dpkg-deb")).isExecutable())
        GTEST_SKIP() << "dpkg is not on this machine";
    const Deployment run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"),
                                              QStringLiteral("--debian-package"), QStringLiteral("--quiet")}
                                  + options);
    if (ran)
        *ran = run;
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectTheFilesInPlace(run, kMiB);
    EXPECT_EQ(hxtest::fileContents(run.work + QStringLiteral("/root/opt/hx-demo/installed.txt")),
              QByteArray("installed by dpkg\n"));
    const QList<int> statuses = statusesOf(run, kRevision);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), 7);
    for (const int failure : {8, 95, 22, -1, 30, -1002})
        EXPECT_FALSE(statuses.contains(failure)) << "sent as a failure: " << failure;
    for (const QJsonObject& script : scriptRecords(run))
        EXPECT_EQ(script.value(QStringLiteral("exit_code")).toInt(-1), 0) << "a stopped run was reported";
    const QByteArray log = daemonLog(run);
    EXPECT_FALSE(log.contains("could not find installerIDs")) << "a stopped receipt check read as not installed";
    EXPECT_FALSE(log.contains(", status: 8\n")) << "the revision was left disabled as install failed";

    const QList<QJsonObject> stops =
        jsonLines(run, killed ? QStringLiteral("kills.json") : QStringLiteral("sigterm.json"));
    ASSERT_EQ(stops.size(), 1);
    if (stopNoted)
        *stopNoted = stops[0];
    if (killed)
        return;
    EXPECT_EQ(stops[0].value(QStringLiteral("code")).toInt(-1), 0);
    EXPECT_LT(stops[0].value(QStringLiteral("seconds")).toDouble(), 5.0);
    // What the first daemon logged after the signal, up to the second start.
    const qsizetype at = stops[0].value(QStringLiteral("log_at_signal")).toInteger();
    const qsizetype restart = log.indexOf("|Halvex Client ", at);
    ASSERT_GT(restart, at);
    const QByteArray afterSignal = log.mid(at, restart - at);
    for (const char* start : kStepStarts)
        EXPECT_FALSE(afterSignal.contains(start)) << "a step started after the signal: " << start << "\n"
                                                  << afterSignal.toStdString();
}

TEST(DeploymentPeer, AStopWhileAPackageIsInstalledOrCheckedIsNoFailureAndTheRestartEndsInstalled)
{
    struct Case {
        const char* name;
        QStringList options;
        bool installerKept;
    };
    const QList<Case> cases = {
        {"dpkg installing the package",
         {QStringLiteral("--deb-seconds"), QStringLiteral("6"), QStringLiteral("--sigterm-restart-at-log"),
          QStringLiteral("Running Installer:"), QStringLiteral("--stop-at-occurrence"), QStringLiteral("1")},
         true},
        {"dpkg installing the package, stopped as systemd does",
         {QStringLiteral("--deb-seconds"), QStringLiteral("6"), QStringLiteral("--sigterm-restart-at-log"),
          QStringLiteral("Running Installer:"), QStringLiteral("--stop-at-occurrence"), QStringLiteral("1"),
          QStringLiteral("--stop-as-systemd")},
         true},
        {"the files of the revision being activated, before dpkg",
         {QStringLiteral("--small-files"), QStringLiteral("3000"), QStringLiteral("--sigterm-restart-at-log"),
          QStringLiteral("Activate all files of"), QStringLiteral("--stop-at-occurrence"), QStringLiteral("1")},
         false},
        {"the full check right after the install",
         {QStringLiteral("--small-files"), QStringLiteral("3000"), QStringLiteral("--sigterm-restart-at-log"),
          QStringLiteral("verifyAllFilesAndFolders of"), QStringLiteral("--stop-at-occurrence"), QStringLiteral("1")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject stop;
        deployWithAStopInside(c.options, false, &stop);
        if (c.installerKept) {
            EXPECT_TRUE(stop.value(QStringLiteral("installer_present")).toBool())
                << "the package file was deleted by the stop";
        }
    }
}

TEST(DeploymentPeer, AStopInARequirementPreflightOrPostflightScriptIsNoFailureAndTheRestartEndsInstalled)
{
    const QStringList requirement{QStringLiteral("--requirement-script"),
                                  QStringLiteral("--embedded-script-seconds"),
                                  QStringLiteral("6"),
                                  QStringLiteral("--sigterm-restart-at-log"),
                                  QStringLiteral("Executing Requirement Scripts..."),
                                  QStringLiteral("--stop-at-occurrence")};
    const QList<std::pair<const char*, QStringList>> cases = {
        {"the first requirement check", requirement + QStringList{QStringLiteral("1")}},
        {"the activation's recheck of the requirements", requirement + QStringList{QStringLiteral("2")}},
        {"a preflight script",
         {QStringLiteral("--preflight-script"), QStringLiteral("--embedded-script-seconds"), QStringLiteral("6"),
          QStringLiteral("--sigterm-restart-at-log"), QStringLiteral("Executing Preflight Scripts..."),
          QStringLiteral("--stop-at-occurrence"), QStringLiteral("1")}},
        {"the postflight script, stopped as systemd does",
         {QStringLiteral("--script-seconds"), QStringLiteral("6"), QStringLiteral("--sigterm-restart-at-log"),
          QStringLiteral("state=Postflight Scripts"), QStringLiteral("--stop-at-occurrence"), QStringLiteral("1"),
          QStringLiteral("--stop-as-systemd")}},
    };
    for (const auto& [name, options] : cases) {
        SCOPED_TRACE(name);
        deployWithAStopInside(options);
    }
}

// The server holds its answer to the revision's container request; the stop that falls there
// is no download failure: nothing the server reads as "could not obtain" (13), no FATAL line
// about the container, and the restarted daemon fetches it and ends installed.
TEST(DeploymentPeer, AStopDuringTheContainersDownloadIsNoFailureAndTheRestartEndsInstalled)
{
    // The run lets those lines pass so that what the server received is judged here too.
    static const char* const kFatal[] = {"Unable to download fs container", "Cannot open fileset container for reading"};
    Deployment run;
    deployWithAStopInside(QStringList{QStringLiteral("--sigterm-restart-in-container")}
                              + allowFatal({kFatal[0], kFatal[1]}),
                          false, nullptr, &run);
    if (run.work.isEmpty())
        return; // skipped
    EXPECT_FALSE(statusesOf(run, kRevision).contains(13)) << "the stop was sent as a failed download";
    for (const QByteArray& line : daemonLog(run).split('\n')) {
        for (const char* fatal : kFatal)
            EXPECT_FALSE(line.contains("|FATAL|") && line.contains(fatal)) << line.toStdString();
    }
}

// The server holds the first request of the files' download (the revision's presence check),
// right after the preflight script: the stop that falls there cuts that request, and the network
// error it leaves is the stop's, not the download's. Nothing the server reads as a failed
// download is sent, the action is not postponed, and the restarted daemon asks for the files
// at once and ends installed.
TEST(DeploymentPeer, AStopAsTheFilesDownloadBeginsIsNoFailureAndTheRestartDownloadsAtOnce)
{
    Deployment run;
    deployWithAStopInside({QStringLiteral("--preflight-script"), QStringLiteral("--sigterm-restart-in-files")}, false,
                          nullptr, &run);
    if (run.work.isEmpty())
        return; // skipped
    const QList<int> statuses = statusesOf(run, kRevision);
    for (const int failure : {-7, -32, 13})
        EXPECT_FALSE(statuses.contains(failure)) << "the stop was sent as a failed download: " << failure;
    const QByteArray log = daemonLog(run);
    EXPECT_FALSE(log.contains("failed with error -7")) << "the stop was taken for the download's failure";
    EXPECT_FALSE(log.contains(" by 120 seconds...")) << "the download was postponed";
    const QJsonObject stop =
        QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/files-stop.json"))).object();
    const double restarted = stop.value(QStringLiteral("restarted")).toDouble();
    ASSERT_GT(restarted, 0.0) << "the stop as the files' download began was not made";
    double asked = 0;
    for (const QJsonObject& entry : requests(run, QStringLiteral("gFIN"))) {
        const double at = entry.value(QStringLiteral("time")).toDouble();
        if (at > restarted) {
            asked = at;
            break;
        }
    }
    ASSERT_GT(asked, 0.0) << "the restarted daemon never asked for the files";
    // Its logon and first pass, not a postponement of two minutes.
    EXPECT_LT(asked - restarted, 60.0);
}

TEST(DeploymentPeer, AnInstallerRevisionsPostflightScriptKilledMidwayRunsAgainAfterTheRestartAndIsReported)
{
    // The installer had run and the revision was saved installed before the script started;
    // the daemon and its script are killed, as by a power cut or systemd ending the unit.
    deployWithAStopInside({QStringLiteral("--script-seconds"), QStringLiteral("6"),
                           QStringLiteral("--sigkill-restart-at-log"), QStringLiteral("state=Postflight Scripts")},
                          true);
}

} // namespace

namespace {

TEST(DeploymentPeer, AScriptWhosePathLeadsThroughAnotherAccountsLinkIsNotRunAsRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link of the path to another account (nobody)";
    // Once the daemon has logged on, its root is named through a link that nobody may point
    // elsewhere at any time; the script's own path and the path it resolves to are root's alone.
    const Deployment run =
        deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--script-through-link"),
                           QStringLiteral("nobody"), QStringLiteral("--quiet")}
               + allowFatal({"Refusing to run the script"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QJsonObject script = jsonFile(run, "script.json").object();
    EXPECT_FALSE(script["ran"].toBool()) << "root did not run it";
    EXPECT_EQ(script["owner"].toInt(), 0);
    EXPECT_EQ(script["script_results"].toArray(), QJsonArray{-1003}) << "the script's failure reached the server";
    const QByteArray log = daemonLog(run);
    EXPECT_TRUE(log.contains("Refusing to run the script")) << log.right(3000).toStdString();
    EXPECT_TRUE(log.contains("nobody-home\" belongs to another account")) << log.right(3000).toStdString();
}

// The running daemon against the server's bus actor: commands on subjects longer than
// client.<id>.<command> run nothing (its settings stay), a Reply-IV of 16 bytes is refused, a
// flood of protected commands at 1,000 a second is answered whole, and a record of obeyed
// commands zeroed while the daemon was down is reported at its next start. The restarted
// daemon's logon over the bus gets no answer it can read and goes on directly.
TEST(DeploymentPeer, TheDaemonOnTheBusRunsOnlyExactSubjectsAnswersAFloodAndReportsAZeroedRecord)
{
    QProcess install;
    install.start(QStringLiteral(HX_PEERS_DIR "/nats-server-actor/start"), {QStringLiteral("--install-only")});
    ASSERT_TRUE(install.waitForFinished(300000) && install.exitCode() == 0)
        << install.readAllStandardError().toStdString();
    const Deployment run =
        deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--bus"),
                           QStringLiteral("--bus-checks"), QStringLiteral("--quiet")}
               + allowFatal({"decryptRequest refused a request whose Reply-IV is missing or not 12 bytes",
                             "DeviceMessageSecurityHandler::updateAESKey error",
                             "Decryption for NATS failed because of bad iv/key/authtag length",
                             "Error creating consumer in stream", "bad authentication tag"}));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QJsonObject checks =
        QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/bus-checks.json"))).object();
    EXPECT_TRUE(checks.value(QStringLiteral("settingsUnchanged")).toBool());
    EXPECT_EQ(checks.value(QStringLiteral("longReplyIV")).toObject().value(QStringLiteral("result")).toString(),
              QStringLiteral("no-responders"));
    const QJsonObject flood = checks.value(QStringLiteral("flood")).toObject();
    EXPECT_EQ(flood.value(QStringLiteral("results")).toObject().value(QStringLiteral("ok")).toInt(), 3000)
        << QJsonDocument(flood).toJson().toStdString();
    const QJsonArray reported = checks.value(QStringLiteral("damageReported")).toArray();
    ASSERT_FALSE(reported.isEmpty());
    const QString line = reported.first().toString();
    EXPECT_TRUE(line.contains(QStringLiteral("|WARN|"))
                && line.contains(QStringLiteral("[ReplayGuard] the seen requests of key "))
                && line.contains(QStringLiteral(" records lost")))
        << line.toStdString();
    EXPECT_EQ(daemonLog(run).count("[onClientMsg] refused the message on "), 3);
}

// The record of obeyed commands as the running daemon keeps it, with the server's bus actor.
namespace guard {

bool installActor()
{
    QProcess install;
    install.start(QStringLiteral(HX_PEERS_DIR "/nats-server-actor/start"), {QStringLiteral("--install-only")});
    const bool ok = install.waitForFinished(300000) && install.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << install.readAllStandardError().toStdString();
    return ok;
}

// A run on the bus with these options; guard-checks.json as it left it.
QJsonObject runOnTheBus(const QStringList& options, Deployment& run, std::initializer_list<const char*> fatal = {})
{
    QStringList allowed = allowFatal({"DeviceMessageSecurityHandler::updateAESKey error",
                                      "Decryption for NATS failed because of bad iv/key/authtag length",
                                      "Error creating consumer in stream", "bad authentication tag"});
    allowed += allowFatal(fatal);
    run = deploy(QStringList{QStringLiteral("--big-mib"), QStringLiteral("1"), QStringLiteral("--bus"),
                             QStringLiteral("--quiet")}
                 + options + allowed);
    return QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/guard-checks.json"))).object();
}

QStringList linesOf(const QJsonObject& checks, const char* key)
{
    QStringList lines;
    for (const QJsonValue& line : checks.value(QLatin1String(key)).toArray())
        lines << line.toString();
    return lines;
}

int countContaining(const QStringList& lines, const char* text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(QLatin1String(text)); }));
}

// The bound of the record of a key: its header and twice the 16,384 records it keeps.
constexpr qint64 kRecordBound = 8 + 2 * 16384 * 28;

} // namespace guard

// On a volume with room for the record's bound but not for a copy beside it, a flood of 40,000
// commands at 1,000 a second is answered whole with the record within its bound; filled by
// something else, the volume refuses commands (said once) with the record no larger; with room
// again the daemon answers by itself, and after a restart counts nothing as lost and refuses the
// replay of a command it answered.
TEST(DeploymentPeer, TheRecordOnASmallVolumeStaysWithinItsBoundRefusesWhenFullAndComesBack)
{
    if (!canMountSmallFolders())
        GTEST_SKIP() << "needs root and a mount namespace for a small tmpfs";
    ASSERT_TRUE(guard::installActor());
    Deployment run;
    const QJsonObject checks = guard::runOnTheBus(
        {QStringLiteral("--bus-guard-volume"), QStringLiteral("--bus-flood"), QStringLiteral("40000")}, run,
        {"decryptRequest refused the request"});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QJsonObject flood = checks.value(QStringLiteral("flood")).toObject();
    EXPECT_EQ(flood.value(QStringLiteral("results")).toObject().value(QStringLiteral("ok")).toInt(), 40000)
        << QJsonDocument(flood).toJson().toStdString();
    EXPECT_LE(checks.value(QStringLiteral("largestSize")).toInteger(), guard::kRecordBound);
    EXPECT_EQ(checks.value(QStringLiteral("refusedOnFull")).toInt(), 5);
    EXPECT_LE(checks.value(QStringLiteral("sizeOnFull")).toInteger(), guard::kRecordBound);
    EXPECT_EQ(checks.value(QStringLiteral("answeredWithRoom")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(checks.value(QStringLiteral("replayAfterRestart")).toString(), QStringLiteral("no-responders"));
    const QStringList before = guard::linesOf(checks, "linesBeforeRestart");
    EXPECT_EQ(guard::countContaining(before, "cannot rewrite"), 0) << before.join('\n').toStdString();
    EXPECT_EQ(guard::countContaining(before, "[ReplayGuard] cannot record the seen requests in "), 1)
        << before.join('\n').toStdString();
    EXPECT_EQ(guard::countContaining(before, "the seen requests are recorded again in "), 1);
    const QStringList after = guard::linesOf(checks, "linesAfterRestart");
    EXPECT_EQ(guard::countContaining(after, "records lost"), 0) << after.join('\n').toStdString();
}

// A record in the previous release's form whose last record is torn still refuses the command
// captured before the restart.
TEST(DeploymentPeer, TheRestartedDaemonRefusesACapturedCommandKeptInTheEarlierFormWithATornEnd)
{
    ASSERT_TRUE(guard::installActor());
    Deployment run;
    guard::runOnTheBus({QStringLiteral("--bus-replay"), QStringLiteral("--bus-replay-earlier-form"), QStringLiteral("8")},
                       run, {"decryptRequest refused the request", "Couldn't read gpb response from server"});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QJsonObject replay = QJsonDocument::fromJson(hxtest::fileContents(run.work + QStringLiteral("/replay.json"))).object();
    EXPECT_EQ(replay.value(QStringLiteral("result")).toString(), QStringLiteral("no-responders"))
        << QJsonDocument(replay).toJson().toStdString();
    const QByteArray log = daemonLog(run);
    EXPECT_TRUE(log.contains("decryptRequest refused the request: an IV of this request was already used"));
    EXPECT_FALSE(log.contains("records lost")) << log.right(3000).toStdString();
}

// The commands wait for the sync of their record: while the daemon's syncs of it fail (strace
// injects EIO), they are refused; once syncs work they are answered again.
TEST(DeploymentPeer, TheDaemonRefusesTheCommandsWhoseRecordCannotBeSynced)
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/bin/strace")))
        GTEST_SKIP() << "needs root and strace to make the daemon's syncs fail";
    ASSERT_TRUE(guard::installActor());
    Deployment run;
    // A disk that fails its syncs needs someone: said at FATAL, once.
    const QJsonObject checks =
        guard::runOnTheBus({QStringLiteral("--bus-sync-fault")}, run, {"[ReplayGuard] cannot record the seen requests in "});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_GE(checks.value(QStringLiteral("injected")).toInt(), 3) << "the record's syncs the daemon made";
    EXPECT_EQ(checks.value(QStringLiteral("refusedWhileFailing")).toInt(), 3)
        << QJsonDocument(checks).toJson().toStdString();
    EXPECT_EQ(checks.value(QStringLiteral("afterwards")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(daemonLog(run).count("[ReplayGuard] cannot record the seen requests in "), 1);
}

// One failed sync after the cut of a compaction (strace injects EIO into it) refuses the command
// of that moment only: the daemon answers again by itself, its record within its bound.
TEST(DeploymentPeer, OneFailedSyncAfterTheCompactionsCutPassesByItself)
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/bin/strace")))
        GTEST_SKIP() << "needs root and strace to make the daemon's sync fail";
    ASSERT_TRUE(guard::installActor());
    Deployment run;
    const QJsonObject checks =
        guard::runOnTheBus({QStringLiteral("--bus-cut-sync-fault")}, run, {"[ReplayGuard] cannot record the seen requests in "});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const std::string all = QJsonDocument(checks).toJson().toStdString();
    EXPECT_EQ(checks.value(QStringLiteral("sizeFull")).toInteger(), guard::kRecordBound) << all;
    EXPECT_EQ(checks.value(QStringLiteral("injected")).toArray().size(), 1) << all;
    const QJsonObject atTheCut = checks.value(QStringLiteral("atTheCut")).toObject();
    EXPECT_EQ(atTheCut.value(QStringLiteral("result")).toString(), QStringLiteral("no-responders")) << all;
    EXPECT_TRUE(atTheCut.value(QStringLiteral("headers")).toObject().contains(QStringLiteral("Status")))
        << "refused by the device: " << all;
    EXPECT_LT(checks.value(QStringLiteral("sizeAfterCut")).toInteger(), guard::kRecordBound) << "cut: " << all;
    EXPECT_TRUE(checks.value(QStringLiteral("answeredAfter")).toBool()) << all;
    EXPECT_LE(checks.value(QStringLiteral("largestSize")).toInteger(), guard::kRecordBound) << all;
    const QStringList lines = guard::linesOf(checks, "lines");
    EXPECT_EQ(guard::countContaining(lines, "cannot be compacted: Input/output error"), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(guard::countContaining(lines, "the seen requests are recorded again in "), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(guard::countContaining(lines, "damaged"), 0) << lines.join('\n').toStdString();
}

// A record that cannot be opened at the start is said once for 30 refused commands, and the
// daemon answers by itself once it can be opened.
TEST(DeploymentPeer, ARecordThatCannotBeOpenedAtTheStartIsSaidOnceAndTriedAgain)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make the record immutable";
    ASSERT_TRUE(guard::installActor());
    Deployment run;
    const QJsonObject checks = guard::runOnTheBus({QStringLiteral("--bus-guard-unopenable")}, run,
                                                  {"[ReplayGuard] cannot record the seen requests in ",
                                                   "[ReplayGuard] cannot open "});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(checks.value(QStringLiteral("refused")).toInt(), 30);
    const QStringList lines = guard::linesOf(checks, "lines");
    EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(guard::countContaining(lines, "Operation not permitted"), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(guard::countContaining(guard::linesOf(checks, "linesAtTheEnd"), "the seen requests are recorded again in "), 1);
}

} // namespace

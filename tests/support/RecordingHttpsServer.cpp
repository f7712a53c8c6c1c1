#include "support/RecordingHttpsServer.h"

#include <QSslConfiguration>

#include "support/TestRoot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>
#include <QUuid>

namespace hxtest {

QByteArray RecordedRequest::path() const
{
    const int q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray RecordedRequest::query() const
{
    const int q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

ScriptedAnswer ScriptedAnswer::json(const QByteArray& method, const QByteArray& path, int status, const QByteArray& body)
{
    ScriptedAnswer a;
    a.method = method;
    a.path = path;
    a.status = status;
    a.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    a.body = body;
    return a;
}

RecordingHttpsServer::RecordingHttpsServer()
{
    const QString folder = tempPath(QStringLiteral("recording-https-") + QUuid::createUuid().toString(QUuid::Id128).left(8));
    m_certs = std::make_unique<CertFactory>(folder + QStringLiteral("/certs"));
    m_ca = m_certs->createCa(QStringLiteral("Recording Test CA"));
    CertRequest request;
    request.commonName = QStringLiteral("localhost");
    request.dnsNames = {QStringLiteral("localhost")};
    request.ipAddresses = {QStringLiteral("127.0.0.1")};
    if (!m_ca.isNull())
        m_server = m_certs->issue(request);
    if (m_server.isNull()) {
        m_error = QStringLiteral("certificates: ") + m_certs->error();
        return;
    }
    const QString state = folder + QStringLiteral("/state");
    QDir().mkpath(state);
    m_peer = std::make_unique<Peer>(QStringLiteral("recording-https-server"),
                                    QStringList{m_server.certificatePath, m_server.keyPath}, state);
    if (!m_peer->started())
        m_error = m_peer->error();
}

RecordingHttpsServer::~RecordingHttpsServer() = default;

bool RecordingHttpsServer::started() const
{
    return m_peer && m_peer->started();
}

int RecordingHttpsServer::port() const
{
    return m_peer ? m_peer->port() : 0;
}

QString RecordingHttpsServer::baseUrl() const
{
    return QStringLiteral("https://localhost:%1/").arg(port());
}

void RecordingHttpsServer::addAnswer(const ScriptedAnswer& answer)
{
    m_answers.append(answer);
    writeTable();
}

void RecordingHttpsServer::clearAnswers()
{
    m_answers.clear();
    writeTable();
}

void RecordingHttpsServer::writeTable()
{
    if (!m_peer)
        return;
    QJsonArray table;
    for (const ScriptedAnswer& a : m_answers) {
        QJsonObject entry;
        if (!a.method.isEmpty())
            entry.insert(QStringLiteral("method"), QString::fromLatin1(a.method));
        if (!a.target.isEmpty())
            entry.insert(QStringLiteral("target"), QString::fromLatin1(a.target));
        if (!a.path.isEmpty())
            entry.insert(QStringLiteral("path"), QString::fromLatin1(a.path));
        if (!a.bodyContains.isEmpty())
            entry.insert(QStringLiteral("body_contains"), QString::fromUtf8(a.bodyContains));
        if (a.held)
            entry.insert(QStringLiteral("held"), true);
        entry.insert(QStringLiteral("status"), a.status);
        QJsonObject headers;
        for (const auto& h : a.headers)
            headers.insert(QString::fromLatin1(h.first), QString::fromLatin1(h.second));
        entry.insert(QStringLiteral("headers"), headers);
        entry.insert(QStringLiteral("body_b64"), QString::fromLatin1(a.body.toBase64()));
        if (a.delayMs > 0)
            entry.insert(QStringLiteral("delay_ms"), a.delayMs);
        if (a.chunkSize > 0)
            entry.insert(QStringLiteral("chunk_size"), a.chunkSize);
        if (a.cutAfter >= 0)
            entry.insert(QStringLiteral("cut_after"), a.cutAfter);
        if (a.times > 0)
            entry.insert(QStringLiteral("times"), a.times);
        if (a.lingerCloseMs > 0)
            entry.insert(QStringLiteral("linger_close_ms"), a.lingerCloseMs);
        table.append(entry);
    }
    // The server re-reads the table for every request: replace it in one step.
    QSaveFile file(m_peer->value(QStringLiteral("TABLE")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(table).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

void RecordingHttpsServer::releaseHeld()
{
    if (!m_peer)
        return;
    QFile release(QFileInfo(m_peer->value(QStringLiteral("TABLE"))).absolutePath() + QStringLiteral("/release"));
    if (release.open(QIODevice::WriteOnly))
        release.close();
}

QList<RecordedRequest> RecordingHttpsServer::requests() const
{
    QList<RecordedRequest> result;
    if (!m_peer)
        return result;
    QFile file(m_peer->value(QStringLiteral("RECORDS")));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // A line is complete once its newline is written; the last piece may still be growing.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty())
            continue;
        RecordedRequest r;
        r.method = o.value(QStringLiteral("method")).toString().toLatin1();
        r.target = o.value(QStringLiteral("target")).toString().toLatin1();
        for (const QJsonValue& h : o.value(QStringLiteral("headers")).toArray()) {
            const QJsonArray pair = h.toArray();
            r.headers.append({pair.at(0).toString().toLatin1(), pair.at(1).toString().toUtf8()});
        }
        r.body = QByteArray::fromBase64(o.value(QStringLiteral("body_b64")).toString().toLatin1());
        r.clientPort = o.value(QStringLiteral("client_port")).toInt();
        result.append(r);
    }
    return result;
}

bool RecordingHttpsServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (requests().size() < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void RecordingHttpsServer::trustInDefaultConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = config.caCertificates();
    cas.append(caCertificate());
    config.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(config);
}

void RecordingHttpsServer::stop()
{
    if (m_peer)
        m_peer->stop();
}

} // namespace hxtest

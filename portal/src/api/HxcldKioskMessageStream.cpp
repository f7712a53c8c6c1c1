/*
 * Moves the source's bytes into the sink as they arrive and emits what the sink reports as
 * signals. A socket ends on disconnected, another device on readChannelFinished; both ways go
 * through finish.
 */
#include "portal/src/api/HxcldKioskMessageStream.h"

#include <QAbstractSocket>

HxcldKioskMessageStream::HxcldKioskMessageStream(QIODevice* source) : QObject(source), m_source(source)
{
    MessageSinkOutput<QJsonObject> output;
    output.message = [this](const QJsonObject& object) { Q_EMIT message(object); };
    output.error = [this](const QString& text) { Q_EMIT error(text); };
    output.closed = [this] { Q_EMIT closed(); };
    m_sink = std::make_unique<HxcldKioskMessageParserSink>(std::move(output));

    connect(source, &QIODevice::readyRead, this, &HxcldKioskMessageStream::readAvailable);
    if (auto* socket = qobject_cast<QAbstractSocket*>(source)) {
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError code) {
            // The peer closing is the end of the stream, not an error.
            if (code != QAbstractSocket::RemoteHostClosedError)
                m_sink->addError(socket->errorString());
        });
        connect(socket, &QAbstractSocket::disconnected, this, &HxcldKioskMessageStream::finish);
    } else {
        connect(source, &QIODevice::readChannelFinished, this, &HxcldKioskMessageStream::finish);
    }
}

void HxcldKioskMessageStream::readAvailable()
{
    if (!m_source)
        return;
    while (m_source->bytesAvailable() > 0) {
        const QByteArray chunk = m_source->readAll();
        // A read that yields nothing although bytes are reported would otherwise keep this loop
        // turning.
        if (chunk.isEmpty())
            break;
        m_sink->add(chunk);
    }
}

void HxcldKioskMessageStream::finish()
{
    // Bytes that came together with the close are read first, so a last whole frame is still told
    // before closed.
    readAvailable();
    m_sink->close();
}

#pragma once
// The stateful frame reader in front of one output: takes byte chunks in order, however they
// are cut, and hands each complete frame's message to the output. One per connection.
//
// A payload that does not parse is reported as an error and skipped; reading goes on with the
// next frame. A header announcing an impossible length cannot be skipped (the frame's end is
// unknown): it is reported, and the sink drops its bytes and ignores everything after it.

#include "portal/src/api/MessageParser.h"
#include "portal/src/api/ParserException.h"
#include "portal/src/utils/LogWriter.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

template <typename Message>
struct MessageSinkOutput {
    std::function<void(const Message&)> message;
    std::function<void(const QString& error)> error;
    std::function<void()> closed;
};

template <typename Header, typename Message>
class MessageParserSink {
public:
    MessageParserSink(MessageSinkOutput<Message> output, std::unique_ptr<MessageParser<Header, Message>> parser,
                      std::shared_ptr<LogWriter> log)
        : m_output(std::move(output)), m_parser(std::move(parser)), m_log(std::move(log)) {}
    virtual ~MessageParserSink() = default;

    void add(const QByteArray& chunk);
    void addError(const QString& error);
    void close();

    // Bytes held for an incomplete frame.
    qsizetype buffered() const { return m_buffer.size(); }

private:
    void finest(const QString& text)
    {
        if (m_log->enabled(LogLevel::Finest))
            m_log->v(text);
    }

    MessageSinkOutput<Message> m_output;
    std::unique_ptr<MessageParser<Header, Message>> m_parser;
    std::shared_ptr<LogWriter> m_log;
    QByteArray m_buffer;
    std::optional<qsizetype> m_pendingSize;
    bool m_broken = false;
    bool m_closed = false;
};

template <typename Header, typename Message>
void MessageParserSink<Header, Message>::add(const QByteArray& chunk)
{
    if (m_broken || m_closed)
        return;
    finest(QStringLiteral("received ") + QString::number(chunk.size()) + QStringLiteral(" bytes"));
    m_buffer.append(chunk);
    const qsizetype headerSize = m_parser->headerSize();
    if (m_buffer.size() < headerSize) {
        finest(QStringLiteral("not enough data for header"));
        return;
    }
    if (m_pendingSize && m_buffer.size() < *m_pendingSize + headerSize) {
        finest(QStringLiteral("not enough data for payload"));
        return;
    }
    const QByteArray data = std::exchange(m_buffer, QByteArray());
    qsizetype offset = 0;
    while (offset < data.size()) {
        const QByteArrayView rest = QByteArrayView(data).sliced(offset);
        if (!m_pendingSize) {
            if (rest.size() < headerSize) {
                finest(QStringLiteral("not enough data for header"));
                break;
            }
            finest(QStringLiteral("received header"));
            try {
                m_pendingSize = m_parser->payloadSize(m_parser->parseHeader(rest.first(headerSize)));
            } catch (const InvalidMessage& error) {
                m_log->e(QStringLiteral("Failed to parse message: ") + error.toString());
                m_broken = true;
                m_pendingSize.reset();
                if (m_output.error)
                    m_output.error(error.toString());
                return;
            }
        }
        const qsizetype size = *m_pendingSize;
        if (rest.size() < size + headerSize) {
            finest(QStringLiteral("not enough data for payload"));
            break;
        }
        finest(QStringLiteral("received full message"));
        const Header header = m_parser->parseHeader(rest.first(headerSize));
        std::optional<Message> message;
        std::optional<QString> failure;
        try {
            message = m_parser->parseMessage(header, rest.sliced(headerSize, size));
        } catch (const InvalidMessage& error) {
            m_log->e(QStringLiteral("Failed to parse message: ") + error.toString());
            failure = error.toString();
        }
        offset += size + headerSize;
        m_pendingSize.reset();
        if (message && m_output.message)
            m_output.message(*message);
        else if (failure && m_output.error)
            m_output.error(*failure);
    }
    if (offset < data.size())
        m_buffer = data.sliced(offset);
}

template <typename Header, typename Message>
void MessageParserSink<Header, Message>::addError(const QString& error)
{
    m_log->v(QStringLiteral("sink error: ") + error);
    if (m_output.error)
        m_output.error(error);
}

template <typename Header, typename Message>
void MessageParserSink<Header, Message>::close()
{
    if (m_closed)
        return;
    m_closed = true;
    finest(QStringLiteral("sink closed"));
    // An incomplete frame is dropped.
    m_buffer.clear();
    m_pendingSize.reset();
    if (m_output.closed)
        m_output.closed();
}

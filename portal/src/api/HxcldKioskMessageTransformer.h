#pragma once
// Turns a device's byte stream (the socket to the daemon) into a stream of JSON objects, one
// per frame, through a sink of its own (one buffer per connection).

#include "portal/src/api/HxcldKioskMessageParserSink.h"

#include <QIODevice>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <memory>

// The bound stream. Lives as a child of its device; all on the device's thread.
class HxcldKioskMessageStream : public QObject {
    Q_OBJECT
public:
    explicit HxcldKioskMessageStream(QIODevice* source);

Q_SIGNALS:
    void message(const QJsonObject& object);
    // A frame that does not parse, an impossible frame length, or an error of the source.
    void error(const QString& text);
    // The source ended; an incomplete frame is dropped.
    void closed();

private:
    void readAvailable();
    void finish();

    QPointer<QIODevice> m_source;
    std::unique_ptr<HxcldKioskMessageParserSink> m_sink;
};

class HxcldKioskMessageTransformer {
public:
    HxcldKioskMessageStream* bind(QIODevice* source) const { return new HxcldKioskMessageStream(source); }
};

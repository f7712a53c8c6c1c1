#pragma once
// A device's bytes (the socket to the daemon) as JSON objects, one per frame, through a sink of
// its own. Lives as a child of its device; everything on the device's thread.

#include "portal/src/api/HxcldKioskMessageParserSink.h"

#include <QIODevice>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <memory>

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

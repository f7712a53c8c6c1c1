#pragma once
// The portal's log file: appended to, closed after a while without records, and rotated by
// size into "<file>.1" (newest) to "<file>.10" (oldest kept).

#include "portal/src/utils/KioskLogger.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <chrono>

class RotatingFileAppender : public LogAppender {
public:
    static constexpr qint64 kDefaultRotateSize = 52428800;
    static constexpr int kKeptFiles = 10;

    struct Options {
        qint64 rotateSize = kDefaultRotateSize;
        // The size is checked at start and after records, at most this often.
        std::chrono::milliseconds checkInterval = std::chrono::seconds(300);
        // The file is closed after this long without a record; the next record reopens it.
        std::chrono::milliseconds idleClose = std::chrono::seconds(120);
    };

    explicit RotatingFileAppender(const QString& path) : RotatingFileAppender(path, Options()) {}
    RotatingFileAppender(const QString& path, Options options);
    ~RotatingFileAppender() override;

    void append(const LogRecord& record) override;
    void dispose() override;

    bool isOpen() const { return m_file.isOpen(); }

private:
    bool openFile();
    bool writeLine(const QByteArray& line);
    void checkSize();
    bool rotate();

    QString m_path;
    Options m_options;
    QFile m_file;
    QTimer m_idleTimer;
    QElapsedTimer m_sinceCheck;
    bool m_disposed = false;
    bool m_rotating = false;
};

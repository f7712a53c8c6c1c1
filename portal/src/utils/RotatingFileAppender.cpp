/*
 * Appends log lines to a file that is opened on demand, closed when idle and renamed away once too
 * large. append writes the line first and checks the size afterwards, so the line that triggers a
 * rotation lands in the old file. rotate closes the file, and the next write creates a new one.
 * The idle timer needs a running event loop in its thread.
 */
#include "portal/src/utils/RotatingFileAppender.h"

#include <QFileInfo>
#include <QThread>

#include <cstdio>

RotatingFileAppender::RotatingFileAppender(const QString& path, Options options)
    : m_path(path), m_options(options), m_file(path)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(m_options.idleClose);
    m_idleTimer.callOnTimeout([this] { m_file.close(); });
    // Also starts m_sinceCheck, which append relies on.
    checkSize();
}

RotatingFileAppender::~RotatingFileAppender()
{
    dispose();
}

bool RotatingFileAppender::openFile()
{
    if (m_file.isOpen())
        return true;
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool RotatingFileAppender::writeLine(const QByteArray& line)
{
    if (!openFile())
        return false;
    if (m_file.write(line) != line.size())
        return false;
    // Flushing each line keeps the size on disk current for checkSize.
    return m_file.flush();
}

void RotatingFileAppender::append(const LogRecord& record)
{
    if (m_disposed)
        return;
    const QByteArray line = formatLogLine(record).toUtf8() + '\n';
    if (!writeLine(line)) {
        std::fprintf(stderr, "error while writing log %s\n", qPrintable(m_file.errorString()));
        // Closing makes the second try reopen the path; if that fails too, the line is dropped.
        m_file.close();
        writeLine(line);
    }
    m_idleTimer.start();
    if (!m_rotating && m_sinceCheck.elapsed() >= m_options.checkInterval.count())
        checkSize();
}

void RotatingFileAppender::checkSize()
{
    m_sinceCheck.start();
    if (QFileInfo(m_path).size() < m_options.rotateSize)
        return;
    // A failed rotation leaves the file as it is; the next check tries again.
    if (!rotate())
        return;
    // The note goes through append, which would otherwise be able to start another check from
    // within this one. It bypasses the logger, so neither threshold nor other appenders see it.
    m_rotating = true;
    LogRecord note{LogLevel::Info, QStringLiteral("Rotated log."), std::nullopt, QDateTime::currentDateTime(),
                   QThread::currentThread()->objectName()};
    if (note.context.isEmpty())
        note.context = QStringLiteral("main");
    append(note);
    m_rotating = false;
}

bool RotatingFileAppender::rotate()
{
    m_file.close();
    auto numbered = [this](int n) { return m_path + QLatin1Char('.') + QString::number(n); };
    // Goes from the highest number down, so each target is free before it is needed: ".10" is
    // removed, ".9" becomes ".10", then ".8" becomes ".9". QFile::rename does not overwrite, hence
    // the removal first.
    for (int n = kKeptFiles - 1; n >= 1; --n) {
        if (!QFileInfo::exists(numbered(n)))
            continue;
        QFile::remove(numbered(n + 1));
        if (!QFile::rename(numbered(n), numbered(n + 1)))
            return false;
    }
    QFile::remove(numbered(1));
    return QFile::rename(m_path, numbered(1));
}

void RotatingFileAppender::dispose()
{
    // A second call does nothing, which matters because the destructor calls this again after
    // quitLogging.
    if (m_disposed)
        return;
    m_disposed = true;
    m_idleTimer.stop();
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
}

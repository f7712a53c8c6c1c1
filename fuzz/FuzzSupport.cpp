#include "FuzzSupport.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>

namespace hxfuzz {

namespace {
QTemporaryDir* s_scratch = nullptr;
}

void initialize(int* argc, char*** argv)
{
    setUnitTesting();
    // Lives until the process ends: libFuzzer never returns to main's frame.
    new QCoreApplication(*argc, *argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    s_scratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/hxfuzz-XXXXXX"));
    HX::setSystemRoot(s_scratch->path());
    // libFuzzer ends the process with exit(): the folder goes then, not with main's frame.
    std::atexit([] {
        delete s_scratch;
        s_scratch = nullptr;
    });
}

QString scratchFolder()
{
    return s_scratch ? s_scratch->path() : QDir::tempPath();
}

QByteArray Input::chunk(std::size_t max)
{
    std::size_t length = std::size_t(byte()) << 8;
    length |= byte();
    length = std::min({length, max, m_size - std::min(m_pos, m_size)});
    QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(length));
    m_pos += length;
    return out;
}

QByteArray Input::rest()
{
    if (m_pos >= m_size)
        return {};
    QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(m_size - m_pos));
    m_pos = m_size;
    return out;
}

} // namespace hxfuzz

#include "core/messaging/MessagingControllerBase.h"

#include "core/foundation/Logger.h"

#include <QMetaType>

namespace msg {

ControllerUses::Use::Use(ControllerUses& uses)
    : m_uses(uses)
{
    std::lock_guard guard(m_uses.m_lock);
    if (m_uses.m_ended)
        return;
    ++m_uses.m_inUse;
    m_held = true;
}

ControllerUses::Use::~Use()
{
    if (!m_held)
        return;
    std::lock_guard guard(m_uses.m_lock);
    if (--m_uses.m_inUse == 0)
        m_uses.m_idle.notify_all();
}

void ControllerUses::end()
{
    std::unique_lock guard(m_lock);
    m_ended = true;
    // Unbounded: what a call under way uses is freed once this returns. A call that never
    // returns (a disk that stays frozen) holds this thread, which the process's end leaves.
    if (!m_idle.wait_for(guard, std::chrono::seconds(1), [this] { return m_inUse == 0; })) {
        LOG_INFO("[NATS] The bus controller waits for %1 calls under way before it goes", m_inUse);
        m_idle.wait(guard, [this] { return m_inUse == 0; });
    }
}

MessagingControllerBase::MessagingControllerBase(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<Message>("Message");
    qRegisterMetaType<Message>("msg::Message");
}

MessagingControllerBase::~MessagingControllerBase()
{
    endUses();
}

void MessagingControllerBase::addEncryptedSubject(const QByteArray&)
{
}

RequestCheck MessagingControllerBase::awaitRequestRecorded(const Message&, QString* why)
{
    if (why)
        *why = QStringLiteral("this bus protects no payload");
    return RequestCheck::NotChecked;
}

void MessagingControllerBase::acknowledge(const std::vector<Message>&)
{
}

std::chrono::milliseconds MessagingControllerBase::acknowledgementWait() const
{
    return std::chrono::milliseconds(60000);
}

} // namespace msg

#include "admin/EmailInvitationTemplatePreferences.h"

#include "core/foundation/Constants.h"

using namespace HX::C;

EmailInvitationTemplatePreferences::EmailInvitationTemplatePreferences(const QString& body, const QString& subject)
{
    setSubject(subject);
    setBody(body);
}

EmailInvitationTemplatePreferences::EmailInvitationTemplatePreferences(const EmailInvitationTemplatePreferences& other)
    : EmailInvitationTemplatePreferences(other.getBody(), other.getSubject())
{
}

EmailInvitationTemplatePreferences& EmailInvitationTemplatePreferences::operator=(
    const EmailInvitationTemplatePreferences& other)
{
    if (this != &other) {
        setSubject(other.getSubject());
        setBody(other.getBody());
    }
    return *this;
}

EmailInvitationTemplatePreferences::~EmailInvitationTemplatePreferences() = default;

bool EmailInvitationTemplatePreferences::IsValid() const
{
    return true;
}

bool EmailInvitationTemplatePreferences::IsValid(QList<QString>& /*messages*/) const
{
    return true;
}

QString EmailInvitationTemplatePreferences::getSubject() const
{
    return m_map.value(EmailTemplate::SubjectKey).toString();
}

void EmailInvitationTemplatePreferences::setSubject(const QString& subject)
{
    m_map.insert(EmailTemplate::SubjectKey, subject);
}

QString EmailInvitationTemplatePreferences::getBody() const
{
    return m_map.value(EmailTemplate::BodyKey).toString();
}

void EmailInvitationTemplatePreferences::setBody(const QString& body)
{
    m_map.insert(EmailTemplate::BodyKey, body);
}

bool EmailInvitationTemplatePreferences::operator==(const EmailInvitationTemplatePreferences& other) const
{
    if (m_map.size() != other.m_map.size())
        return false;
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
        const auto found = other.m_map.constFind(it.key());
        if (found == other.m_map.cend() || found.value() != it.value())
            return false;
    }
    return true;
}

bool EmailInvitationTemplatePreferences::HasAnyContent() const
{
    if (m_map.isEmpty())
        return false;
    return !getSubject().isEmpty() || !getBody().isEmpty();
}

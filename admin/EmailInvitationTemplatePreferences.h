#pragma once
// Subject and body of an invitation e-mail, kept in the server's JSON object. The checks only
// look for the placeholders; nothing here replaces them. Plain value type, no lock.

#include <QList>
#include <QString>
#include <QVariantMap>

class EmailInvitationTemplatePreferences {
public:
    EmailInvitationTemplatePreferences(const QString& body, const QString& subject);
    // Copies subject and body only; other keys of the source stay behind.
    EmailInvitationTemplatePreferences(const EmailInvitationTemplatePreferences& other);
    EmailInvitationTemplatePreferences& operator=(const EmailInvitationTemplatePreferences& other);
    virtual ~EmailInvitationTemplatePreferences();

    virtual bool IsValid() const;
    // Appends its findings to messages, never clearing them.
    virtual bool IsValid(QList<QString>& messages) const;

    QString getSubject() const;
    void setSubject(const QString& subject);
    QString getBody() const;
    void setBody(const QString& body);

    bool operator==(const EmailInvitationTemplatePreferences& other) const;
    QVariantMap toVariant() const { return m_map; }
    bool HasAnyContent() const;

protected:
    // Shares the server's map; used by the subclasses' fromVariant.
    void replaceMap(const QVariantMap& map) { m_map = map; }

private:
    QVariantMap m_map;
};

#pragma once
// The mail account through which the server sends notification e-mails: an SMTP server
// (values in the entry map) or Google / Microsoft 365 mail with OAuth client credentials.
// Travels as the server's JSON object. Plain value type, no lock.

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class EmailNotificationPreferences {
public:
    enum Provider : qint32 { Unset = -1, Smtp = 0, Google = 2, M365 = 3 };

    static EmailNotificationPreferences fromVariant(const QVariantMap& map);
    QVariantMap toVariant() const;

    QString getHost() const;
    void setHost(const QString& host);
    int getPort() const;
    void setPort(int port);
    bool getUseTLS() const;
    void setUseTLS(bool useTLS);
    QString getUserName() const;
    void setUserName(const QString& name);
    QString getUserPassword() const;
    // An empty password is stored as a null value.
    void setUserPassword(const QString& password);
    QString getSentFrom() const;
    void setSentFrom(const QString& from);

    // The wire name; a null text for Unset.
    QString providerString() const;
    void providerFromString(const QString& text);
    // The provider's key with its nested map; an empty key and map for SMTP and Unset.
    QPair<QString, QVariant> oauthValues() const;

    void readSMTPParams(const QVariantMap& map);
    void readGoogleParams(const QVariantMap& map);
    void readM365Params(const QVariantMap& map);

    // SMTP: any of host, user name, password and sender set; Google and M365: the client id or
    // secret set; never for Unset.
    bool HasAnyContent() const;
    bool isValid() const;

    Provider provider = Unset;
    QString oauthClientId;
    QString oauthClientSecret;
    // Microsoft 365 only.
    QString oauthTenantId;
    // Read from the server, never sent back.
    bool oauthHasToken = false;

private:
    QVariantMap m_entries;
};

// An invalid variant for an empty text, the text otherwise.
QVariant nullIfEmptyString(const QString& text);

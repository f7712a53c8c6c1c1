#pragma once
// Checks a downloaded installer package against the MD5 hashes that the server's web service
// publishes as trusted for the platform "OSX" and an application name. Every failure ends in
// a FATAL line and the verdict false; nothing throws. The fetch blocks the calling thread.

#include "core/http/NetworkReply.h"

#include <QString>
#include <QStringList>

#include <functional>

class FileHashVerifier {
public:
    // Asks for the trusted hashes of (platform, application).
    using FetchOperation = std::function<NetworkReply(const QString& platform, const QString& application)>;

    // An empty fetch operation means FileHashVerifier::fetch (the web service); tests pass
    // their own.
    explicit FileHashVerifier(QString application, FetchOperation fetchOperation = {});
    virtual ~FileHashVerifier();

    // Through HX::HXSingleton<HX::DjangoService>::instance()->blockingGetPackageHashes.
    static NetworkReply fetch(const QString& platform, const QString& application);

    // True when the file's MD5 is among the trusted hashes (exact, case-sensitive match).
    bool verifyFileHash(const QString& path);
    // The file's MD5 as 32 lowercase hexadecimal digits, read in one streaming pass; empty on
    // failure.
    static QString calculateMd5(const QString& path);
    // The "hashes" texts of the fetched reply; empty on failure.
    virtual QStringList getTrustedMD5FromUrl();

private:
    FetchOperation m_fetch;
    QString m_application;
    QString m_platform;
};

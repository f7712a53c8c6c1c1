/*
 * Runs a small certificate authority in one folder through the openssl command line. The
 * constructor lays out the files that openssl ca expects; createCa() or useCa() puts the CA's
 * certificate and key there, and only then can issue() sign. openssl keeps its record of issued
 * and revoked certificates in index.txt, so revoke() and crl() depend on what earlier calls left
 * there. Failures come back as null or empty results, or false, with the text of the last reported
 * one in m_error.
 */
#include "support/CertFactory.h"
#include "support/TestFiles.h"

#include "support/Peer.h"

#include <QDir>
#include <QRandomGenerator>
#include <QFile>

namespace hxtest {
namespace {

QString opensslTime(const QDateTime& time)
{
    // The format has no zone, so the time is turned to UTC before the Z is added: 03:04:05 on 2
    // January 2030 at +01:00 becomes 20300102020405Z.
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z');
}

QStringList keyArguments(KeyKind keyKind)
{
    switch (keyKind) {
    case KeyKind::Ec256:
        return {QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:P-256")};
    case KeyKind::Ec384:
        return {QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:P-384")};
    case KeyKind::Rsa2048:
        break;
    }
    return {QStringLiteral("-algorithm"), QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
            QStringLiteral("rsa_keygen_bits:2048")};
}

// Subject text for openssl's -subj: "/" and "\" inside the name are escaped.
QString subject(const QString& commonName)
{
    QString escaped = commonName;
    // Backslashes go first; done last, they would also double the ones just added before slashes.
    // The name a/b\c becomes a\/b\\c.
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("/"), QLatin1String("\\/"));
    return QStringLiteral("/CN=") + escaped;
}

} // namespace

QSslCertificate IssuedCertificate::certificate() const
{
    return QSslCertificate(certificatePem, QSsl::Pem);
}

QByteArray IssuedCertificate::certificateDer() const
{
    return certificate().toDer();
}

QSslKey IssuedCertificate::key() const
{
    // QSslKey has to be told the algorithm and is null when the PEM holds another kind, so each is
    // tried in turn; an unreadable key ends as a null key.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        QSslKey key(keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return QSslKey();
}

CertFactory::CertFactory(const QString& folder)
    : m_folder(folder)
{
    // mkpath also creates the factory's folder above newcerts, so it has to run before the files
    // are written.
    QDir().mkpath(path(QStringLiteral("newcerts")));
    writeFile(QStringLiteral("index.txt"), QByteArray());
    // Read as hex: the first CRL gets number 0x1000, which is 4096, and openssl raises the file's
    // number after each one.
    writeFile(QStringLiteral("crlnumber"), "1000\n");
    // unique_subject = no lets several certificates share a name, as in a renewal. copy_extensions
    // = none means that extensions come from the file issue() writes, not from the request. The
    // default days count only where no date is given: crl() without a date gets 30 days.
    const QByteArray config = QStringLiteral(
        "[ ca ]\n"
        "default_ca = hxca\n"
        "[ hxca ]\n"
        "dir = %1\n"
        "database = $dir/index.txt\n"
        "new_certs_dir = $dir/newcerts\n"
        "serial = $dir/serial\n"
        "crlnumber = $dir/crlnumber\n"
        "certificate = $dir/ca.crt\n"
        "private_key = $dir/ca.key\n"
        "default_md = sha256\n"
        "policy = policy_any\n"
        "unique_subject = no\n"
        "copy_extensions = none\n"
        "default_days = 365\n"
        "default_crl_days = 30\n"
        "email_in_dn = no\n"
        "[ policy_any ]\n"
        "commonName = supplied\n"
        "[ req ]\n"
        "distinguished_name = dn\n"
        "string_mask = utf8only\n"
        "[ dn ]\n")
                                  .arg(m_folder)
                                  .toUtf8();
    writeFile(QStringLiteral("openssl.cnf"), config);
}

QString CertFactory::path(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

bool CertFactory::writeFile(const QString& name, const QByteArray& content)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        m_error = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    return true;
}

bool CertFactory::openssl(const QStringList& arguments, QByteArray* out, const QByteArray& input)
{
    QByteArray output;
    QByteArray errors;
    const int code = runProgram(QStringLiteral("openssl"), arguments, &output, &errors, 60000, input);
    if (out)
        *out = output;
    if (code != 0) {
        // A later success does not clear this text, so go by the return value and not by whether
        // an error is set.
        m_error = QStringLiteral("openssl %1 failed (%2): %3")
                      .arg(arguments.join(QLatin1Char(' ')))
                      .arg(code)
                      .arg(QString::fromLocal8Bit(errors));
        return false;
    }
    return true;
}

QByteArray CertFactory::makeKey(KeyKind keyKind, const QString& keyPath)
{
    if (!openssl(QStringList{QStringLiteral("genpkey")} + keyArguments(keyKind)
                 + QStringList{QStringLiteral("-out"), keyPath}))
        return QByteArray();
    return fileContents(keyPath);
}

// Random 20-octet serials as real CAs issue them (more than 64 bits); the first octet from
// 0x10 to 0x7F keeps the number positive and its hex text free of a leading zero.
QByteArray CertFactory::nextSerial()
{
    QByteArray serial(20, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(serial.data()), 5);
    // A random 0xFF gives 255 % 112 = 31, so 0x10 + 31 = 0x2F; the largest remainder, 111, gives
    // 0x7F.
    serial[0] = char(0x10 + quint8(serial[0]) % 0x70);
    return serial.toHex().toUpper();
}

IssuedCertificate CertFactory::createCa(const QString& commonName, KeyKind keyKind, const QByteArray& serialHex)
{
    IssuedCertificate ca;
    ca.keyPath = path(QStringLiteral("ca.key"));
    ca.certificatePath = path(QStringLiteral("ca.crt"));
    ca.keyPem = makeKey(keyKind, ca.keyPath);
    if (ca.keyPem.isEmpty())
        return IssuedCertificate();
    // The 0x marks the serial as hex; without it openssl would read 10 as ten, not sixteen. The
    // subject key identifier set here is what authorityKeyIdentifier = keyid in issue() refers to.
    if (!openssl({QStringLiteral("req"), QStringLiteral("-config"), path(QStringLiteral("openssl.cnf")),
                  QStringLiteral("-utf8"), QStringLiteral("-x509"), QStringLiteral("-new"), QStringLiteral("-key"),
                  ca.keyPath, QStringLiteral("-subj"), subject(commonName), QStringLiteral("-days"),
                  QStringLiteral("3650"), QStringLiteral("-set_serial"), QStringLiteral("0x") + QString::fromLatin1(serialHex),
                  QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                  QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"),
                  QStringLiteral("-addext"), QStringLiteral("subjectKeyIdentifier=hash"), QStringLiteral("-out"),
                  ca.certificatePath}))
        return IssuedCertificate();
    ca.certificatePem = fileContents(ca.certificatePath);
    ca.serialHex = serialHex.toUpper();
    // From here issue() accepts requests. The CA is not put into m_issuedBySerial, so revoke()
    // does not find its serial.
    m_ca = ca;
    return ca;
}

bool CertFactory::useCa(const IssuedCertificate& ca)
{
    if (ca.isNull() || !writeFile(QStringLiteral("ca.crt"), ca.certificatePem)
        || !writeFile(QStringLiteral("ca.key"), ca.keyPem))
        return false;
    // The config names ca.crt and ca.key in this folder, so signing uses the copies; the paths are
    // turned to them as well and no longer depend on the caller's files.
    m_ca = ca;
    m_ca.certificatePath = path(QStringLiteral("ca.crt"));
    m_ca.keyPath = path(QStringLiteral("ca.key"));
    return true;
}

IssuedCertificate CertFactory::issue(const QString& commonName, const QStringList& dnsNames, CertUsage usage)
{
    CertRequest request;
    request.commonName = commonName;
    request.dnsNames = dnsNames;
    request.usage = usage;
    return issue(request);
}

IssuedCertificate CertFactory::issue(const CertRequest& request)
{
    if (m_ca.isNull()) {
        m_error = QStringLiteral("no CA: call createCa or useCa first");
        return IssuedCertificate();
    }
    // pkcs12() draws on the same counter, so names may run cert1, bundle2, cert3. A failed attempt
    // uses up its number too.
    const QString base = QStringLiteral("cert%1").arg(++m_fileCounter);
    IssuedCertificate issued;
    issued.keyPath = path(base + QStringLiteral(".key"));
    issued.certificatePath = path(base + QStringLiteral(".crt"));
    issued.serialHex = request.serialHex.isEmpty() ? nextSerial() : request.serialHex.toUpper();
    if (request.existingKeyPath.isEmpty()) {
        issued.keyPem = makeKey(request.keyKind, issued.keyPath);
    } else {
        // keyKind plays no part here. Two requests with the same path get certificates for one
        // key, and no new key file is written.
        issued.keyPath = request.existingKeyPath;
        issued.keyPem = fileContents(issued.keyPath);
    }
    if (issued.keyPem.isEmpty())
        return IssuedCertificate();

    const QString csrPath = path(base + QStringLiteral(".csr"));
    if (!openssl({QStringLiteral("req"), QStringLiteral("-config"), path(QStringLiteral("openssl.cnf")),
                  QStringLiteral("-utf8"), QStringLiteral("-new"), QStringLiteral("-key"), issued.keyPath,
                  QStringLiteral("-subj"), subject(request.commonName), QStringLiteral("-out"), csrPath}))
        return IssuedCertificate();

    QStringList extensions;
    extensions << (request.ca ? QStringLiteral("basicConstraints = critical, CA:TRUE")
                              : QStringLiteral("basicConstraints = critical, CA:FALSE"));
    // CA comes before usage here, but the switch below still applies: a CA request with usage
    // Server gets keyCertSign and cRLSign plus serverAuth. Usage None leaves the extended part
    // out.
    if (request.ca)
        extensions << QStringLiteral("keyUsage = critical, keyCertSign, cRLSign");
    else if (request.usage != CertUsage::None)
        extensions << QStringLiteral("keyUsage = critical, digitalSignature, keyEncipherment, keyAgreement");
    switch (request.usage) {
    case CertUsage::Server:
        extensions << QStringLiteral("extendedKeyUsage = serverAuth");
        break;
    case CertUsage::Client:
        extensions << QStringLiteral("extendedKeyUsage = clientAuth");
        break;
    case CertUsage::ServerAndClient:
        extensions << QStringLiteral("extendedKeyUsage = serverAuth, clientAuth");
        break;
    case CertUsage::None:
        break;
    }
    extensions << QStringLiteral("subjectKeyIdentifier = hash")
               << QStringLiteral("authorityKeyIdentifier = keyid");
    QStringList altNames;
    for (const QString& name : request.dnsNames)
        altNames << QStringLiteral("DNS:") + name;
    for (const QString& address : request.ipAddresses)
        altNames << QStringLiteral("IP:") + address;
    if (!altNames.isEmpty())
        extensions << QStringLiteral("subjectAltName = ") + altNames.join(QLatin1String(", "));
    if (!request.crlUrl.isEmpty())
        extensions << QStringLiteral("crlDistributionPoints = URI:") + request.crlUrl;
    if (!request.caIssuersUrl.isEmpty())
        extensions << QStringLiteral("authorityInfoAccess = caIssuers;URI:") + request.caIssuersUrl;
    const QString extensionFile = base + QStringLiteral(".ext");
    // openssl ca takes the next serial from this file and then counts it up, so it is rewritten
    // for each certificate. It is read as whole octets: a chosen serial needs an even number of
    // hex digits.
    if (!writeFile(extensionFile, (QStringLiteral("[ v3 ]\n") + extensions.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())
        || !writeFile(QStringLiteral("serial"), issued.serialHex + '\n'))
        return IssuedCertificate();

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Each end has its own default. For a certificate that expired two days ago set both, or the
    // start, one day ago, would fall after the end.
    const QDateTime notBefore = request.notBefore.isValid() ? request.notBefore : now.addDays(-1);
    const QDateTime notAfter = request.notAfter.isValid() ? request.notAfter : now.addDays(365);
    // openssl ca, unlike openssl x509, enters the certificate in index.txt, which revoke() and
    // crl() rely on. -batch stops it from asking for confirmation.
    if (!openssl({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
                  path(QStringLiteral("openssl.cnf")), QStringLiteral("-utf8"), QStringLiteral("-notext"),
                  QStringLiteral("-in"), csrPath, QStringLiteral("-out"), issued.certificatePath,
                  QStringLiteral("-startdate"), opensslTime(notBefore), QStringLiteral("-enddate"),
                  opensslTime(notAfter), QStringLiteral("-extfile"), path(extensionFile),
                  QStringLiteral("-extensions"), QStringLiteral("v3")}))
        return IssuedCertificate();
    issued.certificatePem = fileContents(issued.certificatePath);
    m_issuedBySerial[issued.serialHex] = issued.certificatePath;
    return issued;
}

bool CertFactory::revoke(const QByteArray& serialHex)
{
    // Serials are stored in upper case, so 1a2b finds 1A2B.
    const auto found = m_issuedBySerial.find(serialHex.toUpper());
    if (found == m_issuedBySerial.end()) {
        m_error = QStringLiteral("no certificate with serial ") + QString::fromLatin1(serialHex);
        return false;
    }
    // Only marks the entry in index.txt; a CRL lists it once crl() is run again.
    return openssl({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
                    path(QStringLiteral("openssl.cnf")), QStringLiteral("-revoke"), found->second});
}

QByteArray CertFactory::crl(CrlFormat format, const QDateTime& nextUpdate)
{
    const QString pemPath = path(QStringLiteral("crl.pem"));
    QStringList arguments{QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"),
                          path(QStringLiteral("openssl.cnf")), QStringLiteral("-gencrl"),
                          QStringLiteral("-out"), pemPath};
    if (nextUpdate.isValid()) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The list must start before it ends. A nextUpdate two hours ago puts the start 26 hours
        // ago, which gives an expired list; with one in the future the list starts now.
        const QDateTime last = nextUpdate < now ? nextUpdate.addDays(-1) : now;
        arguments << QStringLiteral("-crl_lastupdate") << opensslTime(last) << QStringLiteral("-crl_nextupdate")
                  << opensslTime(nextUpdate);
    }
    if (!openssl(arguments))
        return QByteArray();
    if (format == CrlFormat::Pem)
        return fileContents(pemPath);
    const QString derPath = path(QStringLiteral("crl.der"));
    if (!openssl({QStringLiteral("crl"), QStringLiteral("-in"), pemPath, QStringLiteral("-outform"),
                  QStringLiteral("DER"), QStringLiteral("-out"), derPath}))
        return QByteArray();
    return fileContents(derPath);
}

QByteArray CertFactory::pkcs12(const IssuedCertificate& leaf, const QString& password,
                               const QList<IssuedCertificate>& further, bool legacy)
{
    const QString base = QStringLiteral("bundle%1").arg(++m_fileCounter);
    const QString outPath = path(base + QStringLiteral(".p12"));
    // The leaf is read from its files, which must still exist, while the further certificates are
    // taken from their PEM in memory.
    QStringList arguments{QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"),
                          leaf.certificatePath, QStringLiteral("-inkey"), leaf.keyPath,
                          QStringLiteral("-passout"), QStringLiteral("pass:") + password,
                          QStringLiteral("-out"), outPath};
    if (!further.isEmpty()) {
        QByteArray pem;
        for (const IssuedCertificate& certificate : further)
            pem += certificate.certificatePem;
        const QString furtherFile = base + QStringLiteral("-further.pem");
        if (!writeFile(furtherFile, pem))
            return QByteArray();
        arguments << QStringLiteral("-certfile") << path(furtherFile);
    }
    // Makes openssl 3 encrypt the bundle with older algorithms, which its default provider leaves
    // out.
    if (legacy)
        arguments << QStringLiteral("-legacy");
    if (!openssl(arguments))
        return QByteArray();
    return fileContents(outPath);
}

} // namespace hxtest

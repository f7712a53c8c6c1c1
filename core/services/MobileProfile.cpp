/*
 * Turns the bytes of a configuration profile into a PListDocument and searches it. File content
 * passes through the installed CMS remover, if there is one, and then to the property-list parser.
 * The questions either read one top-level field or walk the list from payloads(), where a missing
 * value becomes an empty list, map or text and simply fails to match. The remover pointer is the
 * only state shared between calls, and it must be installed before the first signed profile is
 * read, or the wrapped bytes reach the parser as they are.
 */
#include "core/services/MobileProfile.h"

#include "core/services/FileAndListHelpers.h"

#include <QVariantList>
#include <QVariantMap>

#include <atomic>

namespace HX {
namespace {
// Atomic, because one thread may install the remover while another is reading a profile.
std::atomic<CmsRemover> s_cmsRemover{nullptr};
}

void installCmsRemover(CmsRemover remover)
{
    s_cmsRemover = remover;
}

} // namespace HX

namespace {

const QString kContent = QStringLiteral("PayloadContent");
const QString kType = QStringLiteral("PayloadType");

// A document without "PayloadContent" gives an empty list, so the loops over it do not run and
// their functions return false.
QVariantList payloads(const PListDocument& document)
{
    return document.value(kContent).toList();
}

bool containsType(const PListDocument& document, const QString& type)
{
    // An element that is no map reads as an empty one; its type is then empty text, which equals
    // none of the types asked for.
    for (const QVariant& payload : payloads(document))
        if (payload.toMap().value(kType).toString() == type)
            return true;
    return false;
}

} // namespace

PListDocument getMobileProfilePayload(const QByteArray& bytes, bool* signedProfile)
{
    // Stays false when no remover is installed, so signedProfile is written on every path.
    bool wasCms = false;
    QByteArray content = bytes;
    // Loaded once into a local, so the pointer that was tested is also the one called, even if
    // another is installed in between.
    if (const HX::CmsRemover remover = HX::s_cmsRemover.load())
        content = remover(bytes, &wasCms);
    if (signedProfile != nullptr)
        *signedProfile = wasCms;
    return PListDocument(content);
}

// A file that cannot be opened gives null bytes, which take the same path as real content. The
// caller cannot tell that case from an empty file.
PListDocument getMobileProfilePayload(const QString& path, bool* signedProfile)
{
    return getMobileProfilePayload(dataFromFile(path), signedProfile);
}

QString getMobileProfilePayloadIdentifier(const PListDocument& document)
{
    return document.value(QStringLiteral("PayloadIdentifier")).toString();
}

QString getMobileProfilePayloadDisplayName(const PListDocument& document)
{
    return document.value(QStringLiteral("PayloadDisplayName")).toString();
}

QString getMobileProfilePayloadDescription(const PListDocument& document)
{
    return document.value(QStringLiteral("PayloadDescription")).toString();
}

QString getMobileProfilePayloadScope(const PListDocument& document)
{
    return document.value(QStringLiteral("PayloadScope")).toString();
}

void setMobileProfilePayloadScope(PListDocument& document, const QString& scope)
{
    document.insert(QStringLiteral("PayloadScope"), scope);
}

// Reads and parses the whole file for one field; a caller that needs several fields should load
// the document once and ask it.
QString getMobileProfilePayloadIdentifierFromFile(const QString& path)
{
    return getMobileProfilePayloadIdentifier(getMobileProfilePayload(path));
}

bool MobileProfileContainsCommands(const PListDocument& document)
{
    return containsType(document, QStringLiteral("com.halvex.mobiledevice.commandpolicy"));
}

bool MobileProfileContainsDEPayload(const PListDocument& document, QString& configurationName)
{
    // Both conditions must hold for the same payload. With a first FileVault payload that lacks
    // the name and a second that has "A", the loop goes past the first and returns "A".
    for (const QVariant& payload : payloads(document)) {
        const QVariantMap map = payload.toMap();
        if (map.value(kType).toString() == QLatin1String("com.apple.MCX.FileVault2")
            && map.contains(QStringLiteral("DEConfigurationName"))) {
            configurationName = map.value(QStringLiteral("DEConfigurationName")).toString();
            return true;
        }
    }
    return false;
}

bool MobileProfileContainsPlatformSSOPayload(const PListDocument& document)
{
    return containsType(document, QStringLiteral("com.apple.extensiblesso"));
}

bool MobileProfileContainsPerAppPayload(const PListDocument& document, const QString& payloadType,
                                        const QString& identifierKey, QString& identifier)
{
    for (const QVariant& payload : payloads(document)) {
        const QVariantMap map = payload.toMap();
        if (map.value(kType).toString() == payloadType) {
            // The first payload of the type ends the search even without the key: identifier then
            // becomes empty and the result is still true, so callers must be ready for an empty
            // identifier.
            identifier = map.value(identifierKey).toString();
            return true;
        }
    }
    return false;
}

// This and the three functions below differ only in the type and key they pass on. Types are
// compared whole, so a "com.apple.vpn.managed" payload does not count here.
bool MobileProfileContainsPerAppVPNPayload(const PListDocument& document, QString& identifier)
{
    return MobileProfileContainsPerAppPayload(document, QStringLiteral("com.apple.vpn.managed.applayer"),
                                              QStringLiteral("VPNUUID"), identifier);
}

bool MobileProfileContainsContentFilterPayload(const PListDocument& document, QString& identifier)
{
    return MobileProfileContainsPerAppPayload(document, QStringLiteral("com.apple.webcontent-filter"),
                                              QStringLiteral("ContentFilterUUID"), identifier);
}

bool MobileProfileContainsDNSProxyPayload(const PListDocument& document, QString& identifier)
{
    return MobileProfileContainsPerAppPayload(document, QStringLiteral("com.apple.dnsProxy.managed"),
                                              QStringLiteral("DNSProxyUUID"), identifier);
}

bool MobileProfileContainsRelayPayload(const PListDocument& document, QString& identifier)
{
    return MobileProfileContainsPerAppPayload(document, QStringLiteral("com.apple.relay.managed"),
                                              QStringLiteral("RelayUUID"), identifier);
}

// The result and the list answer different questions: true means a dependent payload exists, even
// if none names a VPN. Starting from a list holding A, a mail payload with A, a calendar payload
// with B and an LDAP payload without the key give A, B and true.
bool MobileProfileVPNUUIDsInPayloads(const PListDocument& document, QStringList& vpnUuids)
{
    // Built on the first call and only read afterwards, so threads can share it.
    static const QStringList dependent{
        QStringLiteral("com.apple.caldav.account"),  QStringLiteral("com.apple.carddav.account"),
        QStringLiteral("com.apple.subscribedcalendar.account"), QStringLiteral("com.apple.mail.managed"),
        QStringLiteral("com.apple.ldap.account"),    QStringLiteral("com.apple.eas.account"),
        QStringLiteral("com.apple.google-oauth")};
    bool found = false;
    for (const QVariant& payload : payloads(document)) {
        const QVariantMap map = payload.toMap();
        if (!dependent.contains(map.value(kType).toString()))
            continue;
        found = true;
        if (map.contains(QStringLiteral("VPNUUID"))) {
            const QString uuid = map.value(QStringLiteral("VPNUUID")).toString();
            // Checks against everything in the list, including what the caller had put there
            // before the call.
            if (!vpnUuids.contains(uuid))
                vpnUuids.append(uuid);
        }
    }
    return found;
}

#pragma once
// Reading a configuration-profile document (a ".mobileconfig" property list, possibly wrapped
// in a CMS signature) and answering questions about its top-level fields and its payloads.
// No function reports an error: unreadable input gives an empty document, and every question
// on it an empty text, false or an unchanged output. Any thread.

#include "core/foundation/PListDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace HX {

// The CMS unwrapping lives in the network layer; start-up installs it here. Without one, bytes
// are taken as an unsigned property list.
using CmsRemover = QByteArray (*)(const QByteArray& bytes, bool* wasCms);
void installCmsRemover(CmsRemover remover);

} // namespace HX

// signedProfile (when given) receives whether the bytes were a CMS structure.
PListDocument getMobileProfilePayload(const QByteArray& bytes, bool* signedProfile = nullptr);
// The same on the file's bytes; signedProfile tells whether it was signed, not whether it exists.
PListDocument getMobileProfilePayload(const QString& path, bool* signedProfile = nullptr);

QString getMobileProfilePayloadIdentifier(const PListDocument& document);
QString getMobileProfilePayloadDisplayName(const PListDocument& document);
QString getMobileProfilePayloadDescription(const PListDocument& document);
QString getMobileProfilePayloadScope(const PListDocument& document);
void setMobileProfilePayloadScope(PListDocument& document, const QString& scope);
QString getMobileProfilePayloadIdentifierFromFile(const QString& path);

// Payload tests: each walks "PayloadContent" in order, comparing "PayloadType" exactly; the
// first qualifying payload decides.
bool MobileProfileContainsCommands(const PListDocument& document);
// A FileVault payload without "DEConfigurationName" is passed over.
bool MobileProfileContainsDEPayload(const PListDocument& document, QString& configurationName);
bool MobileProfileContainsPlatformSSOPayload(const PListDocument& document);
// At the first payload of that type: identifier receives its value of identifierKey.
bool MobileProfileContainsPerAppPayload(const PListDocument& document, const QString& payloadType,
                                        const QString& identifierKey, QString& identifier);
bool MobileProfileContainsPerAppVPNPayload(const PListDocument& document, QString& identifier);
bool MobileProfileContainsContentFilterPayload(const PListDocument& document, QString& identifier);
bool MobileProfileContainsDNSProxyPayload(const PListDocument& document, QString& identifier);
bool MobileProfileContainsRelayPayload(const PListDocument& document, QString& identifier);
// True when any payload can depend on a per-app VPN; each new "VPNUUID" is appended once.
bool MobileProfileVPNUUIDsInPayloads(const PListDocument& document, QStringList& vpnUuids);

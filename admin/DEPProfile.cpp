#include "admin/DEPProfile.h"

#include "core/foundation/Constants.h"

using namespace InventoryJsonKeys;

namespace {

// The schema names the column; without the enrollment-profile component loaded the field's
// own name serves, so that nothing is stored under an empty key.
QString columnOf(const ComponentField& field, const char* fallback)
{
    return field.column.isEmpty() ? QString::fromLatin1(fallback) : field.column;
}

QString anchorCertsKey()
{
    return columnOf(HXIDEPProfile::anchor_certsField(), "anchor_certs");
}

QString supervisingHostCertsKey()
{
    return columnOf(HXIDEPProfile::supervising_host_certsField(), "supervising_host_certs");
}

QString skipSetupItemsKey()
{
    return columnOf(HXIDEPProfile::skip_setup_itemsField(), "skip_setup_items");
}

} // namespace

QStringList certsToStringList(const QList<QSslCertificate>& certificates)
{
    QStringList texts;
    texts.reserve(certificates.size());
    for (const QSslCertificate& certificate : certificates)
        texts.append(QString::fromLatin1(certificate.toDer().toBase64()));
    return texts;
}

QList<QSslCertificate> certsFromStringList(const QStringList& texts)
{
    QList<QSslCertificate> certificates;
    certificates.reserve(texts.size());
    for (const QString& text : texts)
        certificates.append(QSslCertificate(QByteArray::fromBase64(text.toUtf8()), QSsl::Der));
    return certificates;
}

void DEPProfile::setAnchor_certs(const QList<QSslCertificate>& certificates)
{
    insert(anchorCertsKey(), certsToStringList(certificates));
}

QList<QSslCertificate> DEPProfile::getAnchor_certs() const
{
    return certsFromStringList(value(anchorCertsKey()).toStringList());
}

void DEPProfile::setSupervising_host_certs(const QList<QSslCertificate>& certificates)
{
    insert(supervisingHostCertsKey(), certsToStringList(certificates));
}

QList<QSslCertificate> DEPProfile::getSupervising_host_certs() const
{
    return certsFromStringList(value(supervisingHostCertsKey()).toStringList());
}

void DEPProfile::setSkip_setup_items(const QStringList& items)
{
    insert(skipSetupItemsKey(), items);
}

QStringList DEPProfile::getSkip_setup_items() const
{
    return value(skipSetupItemsKey()).toStringList();
}

quint32 DEPProfile::getId() const
{
    return value(kId).toUInt();
}

void DEPProfile::setAwait_device_configured(bool value)
{
    insert(kAwaitDeviceConfigured, value);
}

bool DEPProfile::getAwait_device_configured() const
{
    return value(kAwaitDeviceConfigured).toBool();
}

void DEPProfile::setSetup_requires_approval(bool value)
{
    insert(kSetupRequiresApproval, value);
}

bool DEPProfile::getSetup_requires_approval() const
{
    return value(kSetupRequiresApproval).toBool();
}

void DEPProfile::setForce_file_vault_profile(const QVariant& value)
{
    insert(kForceFileVaultProfile, value);
}

QVariant DEPProfile::getForce_file_vault_profile() const
{
    return value(kForceFileVaultProfile);
}

void DEPProfile::setMigration_assistant_config(const QVariant& value)
{
    insert(kMigrationAssistantConfig, value);
}

QVariant DEPProfile::getMigration_assistant_config() const
{
    return value(kMigrationAssistantConfig);
}

void DEPProfile::setPlatform_sso_profile(const QVariant& value)
{
    insert(kPlatformSSOProfile, value);
}

QVariant DEPProfile::getPlatform_sso_profile() const
{
    return value(kPlatformSSOProfile);
}

void DEPProfile::setPlatform_sso_package(const QVariant& value)
{
    insert(kPlatformSSOPackage, value);
}

QVariant DEPProfile::getPlatform_sso_package() const
{
    return value(kPlatformSSOPackage);
}

void DEPProfile::setPlatform_sso_package_revision_id(const QVariant& value)
{
    insert(kPlatformSSOPackageRevisionId, value);
}

QVariant DEPProfile::getPlatform_sso_package_revision_id() const
{
    return value(kPlatformSSOPackageRevisionId);
}

#pragma once
// The administration side's working form of an automated device enrollment profile: the
// generated record with the certificates as certificate objects, the setup steps to skip as
// texts, the id, two flags and five settings passed through untouched. Adds no member; the
// generated accessors stay reachable through HXIDEPProfile. Plain value type, no lock; the
// certificate and skip-item accessors read the component schema (its own lock).

#include "model/HXIDEPProfile.h"

#include <QList>
#include <QSslCertificate>
#include <QStringList>
#include <QVariant>

class DEPProfile : public HXIDEPProfile {
public:
    // One Base64 DER text per certificate, in order.
    void setAnchor_certs(const QList<QSslCertificate>& certificates);
    // A text that is not a DER certificate gives a null certificate in its place.
    QList<QSslCertificate> getAnchor_certs() const;
    void setSupervising_host_certs(const QList<QSslCertificate>& certificates);
    QList<QSslCertificate> getSupervising_host_certs() const;
    void setSkip_setup_items(const QStringList& items);
    QStringList getSkip_setup_items() const;

    // 0 when absent.
    quint32 getId() const;
    void setAwait_device_configured(bool value);
    bool getAwait_device_configured() const;
    void setSetup_requires_approval(bool value);
    bool getSetup_requires_approval() const;

    // Stored and returned as they are, whatever their type; an invalid variant is stored as a
    // present key with a null value.
    void setForce_file_vault_profile(const QVariant& value);
    QVariant getForce_file_vault_profile() const;
    void setMigration_assistant_config(const QVariant& value);
    QVariant getMigration_assistant_config() const;
    void setPlatform_sso_profile(const QVariant& value);
    QVariant getPlatform_sso_profile() const;
    void setPlatform_sso_package(const QVariant& value);
    QVariant getPlatform_sso_package() const;
    void setPlatform_sso_package_revision_id(const QVariant& value);
    QVariant getPlatform_sso_package_revision_id() const;
};

// Standard Base64 (with padding, no line breaks) of each certificate's DER form.
QStringList certsToStringList(const QList<QSslCertificate>& certificates);
// One certificate per text, a null one where the text is no Base64 DER certificate.
QList<QSslCertificate> certsFromStringList(const QStringList& texts);

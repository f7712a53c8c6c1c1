#pragma once
// One custom field definition as the server keeps it: the record map exchanged with the server
// is the only store of its attributes. Owned through QSharedPointer handles. The setters make
// the model editable; the daemon only builds definitions and reads them, from any thread once
// built (the readers only take counted references to the shared map).

#include "core/inventory/CustomFieldDataType.h"

#include "model/HXICustomFieldDefinition.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class CustomField;
class CustomFieldList;

// The status of a collected value.
enum CustomFieldStatus : int {
    CustomFieldStatusSuccess = 0,
    CustomFieldStatusFailure = 1,
    CustomFieldStatusConversionError = 2,
    CustomFieldStatusValueNotAcceptable = 3,
};

// The translated text of a status; text fills "%1" of code 7. A null text for codes without one.
QString convertCFStatusToString(int code, const QString& text = QString());

enum class ScriptPlatform : int { MacOS = 0, Linux = 1, Windows = 2 };
using ScriptEnvironment = QMap<QString, QString>;
using LdapObjectClass = int;

class CustomField : public QObject {
    Q_OBJECT
public:
    enum Error : int {
        DisplayNameEmpty = 0,
        FieldNameEmpty = 1,
        FieldNameDuplicate = 2,
        FieldNameTaken = 3,
        FieldNameTrailingUnderscore = 4,
        ChoicesMissing = 5,
        ChoicesDuplicate = 6,
        LdapAttributeNameMissing = 7,
        IdpAttributePathMissing = 8,
    };
    using Provider = HXICustomFieldDefinition::EProvider;

    CustomField();
    ~CustomField() override;

    // A shared handle from the server's map; null when the data type is none of the four.
    static QSharedPointer<CustomField> fromVariant(QVariantMap map);
    // The map for sending: the choices without null or empty elements, no usage keys.
    QVariantMap toVariant() const;
    QSharedPointer<CustomField> clone() const;

    // Readers.
    QString fieldName() const;
    QString displayName() const;
    QString description() const;
    Provider provider() const;
    CustomFieldDataType dataType() const;
    QVariantList choices() const;
    bool arePossibleValuesRestricted() const { return m_restricted; }
    bool useDefaultValue() const { return m_useDefault; }
    QVariant defaultValue() const;
    QVariant sampleValue() const;
    QString scriptSource(ScriptPlatform p) const;
    QString scriptExtension(ScriptPlatform p) const;
    QStringList scriptArguments(ScriptPlatform p) const;
    ScriptEnvironment scriptEnvironment(ScriptPlatform p) const;
    bool mustExitZero(ScriptPlatform p) const;
    bool isReplaceLineFeed(ScriptPlatform p) const;
    bool isWin64bScript() const;
    LdapObjectClass ldapObjectClass() const;
    QString ldapAttributeName() const;
    QString idpAttributePath() const;
    bool isUsedInInventoryQueries() const { return m_usedInInventoryQueries; }
    bool isUsedInSmartGroups() const { return m_usedInSmartGroups; }
    bool isUsedInFilesets() const { return m_usedInFilesets; }
    bool isUsedInLicenseDefinitions() const { return m_usedInLicenseDefinitions; }
    bool isUsedInDepProfiles() const { return m_usedInDepProfiles; }
    bool isUsedInDepRules() const { return m_usedInDepRules; }
    bool hasUsagesChanges() const { return m_usagesChanged; }
    int errorCount() const { return int(m_errors.size()); }
    const QSet<Error>& errors() const { return m_errors; }
    const HXICustomFieldDefinition& definition() const { return m_definition; }

    static QString scriptPlatform(ScriptPlatform p);
    static bool customFieldLessThan(const QSharedPointer<CustomField>& a, const QSharedPointer<CustomField>& b);

    // Setters: each does nothing when the attribute is unchanged.
    void setDisplayName(const QString& text);
    void setFieldName(const QString& text);
    void setDisplayAndFieldNames(const QString& display, const QString& name);
    void setDescription(const QString& text);
    void setProvider(Provider p);
    // Throws std::out_of_range for a type without a name (above the relation type).
    void setDataType(CustomFieldDataType type);
    void setPossibleValuesRestricted(bool restricted);
    void setChoices(const QVariantList& list, bool compare = true);
    void setUseDefaultValue(bool use);
    void setDefaultValue(const QVariant& value);
    void setScriptSource(const QString& text, ScriptPlatform p);
    void setScriptExtension(const QString& text, ScriptPlatform p);
    void setScriptArguments(const QStringList& list, ScriptPlatform p);
    void setScriptEnvironment(const ScriptEnvironment& env, ScriptPlatform p);
    void setMustExitZero(bool must, ScriptPlatform p);
    void setReplaceLineFeed(bool replace, ScriptPlatform p);
    void setWin64BitScript(bool is64Bit);
    void setLdapObjectClass(LdapObjectClass objectClass);
    void setLdapAttributeName(const QString& text);
    void setIdpAttributePath(const QString& text);
    void setGlobal(bool global);
    void setToBeDeletedOnServer(bool remove);
    void resetGlobalAndOriginallyGlobal();
    void clearLdapMetadata();
    void clearIdpMetadata();
    void setUsedInInventoryQueries(bool b) { m_usedInInventoryQueries = b; }
    void setUsedInSmartGroups(bool b) { m_usedInSmartGroups = b; }
    void setUsedInFilesets(bool b) { m_usedInFilesets = b; }
    void setUsedInLicenseDefinitions(bool b) { m_usedInLicenseDefinitions = b; }
    void setUsedInDepProfiles(bool b) { m_usedInDepProfiles = b; }
    void setUsedInDepRules(bool b) { m_usedInDepRules = b; }
    void setHasUsagesChanges(bool b) { m_usagesChanged = b; }

    // The defaults of a new field, through the setters.
    void clear();
    // Canonical default and choices, metadata only for the providers that use it.
    void purge();
    QVariant convertDefaultValue();
    QVariantList convertChoices();

    // Converts the value in place to the data type and checks it against the choices; a value
    // that does not fit becomes an invalid value. 0, 2 or 3.
    int convertAndValidateValue(QVariant& value) const;

    void validate(const CustomFieldList& first, const CustomFieldList& second);
    void validateFieldName(const CustomFieldList& first, const CustomFieldList& second);
    void validateChoices();
    void validateLdap();
    void validateIdp();
    void setError(Error kind, bool on);

    bool omitOriginalFieldName = false;
    bool originallyGlobal = false;
    bool removeExistingAssociations = false;
    QString originalFieldName;

Q_SIGNALS:
    void errorCountChanged(int count);
    void displayNameChanged(QString displayName);
    void fieldNameChanged(QString name);
    void descriptionChanged(QString description);
    void providerChanged(HXICustomFieldDefinition::EProvider provider);
    void dataTypeChanged(CustomFieldDataType type);
    void possibleValuesRestrictedChanged(bool restricted);
    void choicesChanged(QVariantList values);
    void useDefaultValueChanged(bool use);
    void defaultValueChanged(QVariant value);
    void scriptSourceChanged(QString source, ScriptPlatform platform);
    void mustExitZeroChanged(bool must, ScriptPlatform platform);
    void replaceLineFeedChanged(bool replace, ScriptPlatform platform);
    void scriptEnvironmentChanged(ScriptEnvironment env, ScriptPlatform platform);
    void scriptArgumentsChanged(QStringList args, ScriptPlatform platform);
    void ldapObjectClassChanged(LdapObjectClass objectClass);
    void ldapAttributeNameChanged(QString attributeName);
    void idpAttributePathChanged(QString attributePath);
    void requiresValidation();
    void win64bChanged(bool is64Bit);

private:
    QVariantMap platformMap(ScriptPlatform p) const;
    void setPlatformEntry(ScriptPlatform p, const QString& key, const QVariant& value, bool remove);
    QVariantMap metadataEntry(const QString& key) const;
    void setMetadataEntry(const QString& map, const QString& key, const QVariant& value);
    // Whether the map holds the attribute under its schema column with this value.
    bool heldAndEqual(const ComponentField& field, const QVariant& value) const;
    void internalSetDefaultValue(const QVariant& value);
    QVariant internalGetDefaultValue() const;

    HXICustomFieldDefinition m_definition;
    bool m_restricted = false;
    bool m_useDefault = false;
    bool m_usedInInventoryQueries = false;
    bool m_usedInSmartGroups = false;
    bool m_usedInFilesets = false;
    bool m_usedInLicenseDefinitions = false;
    bool m_usedInDepProfiles = false;
    bool m_usedInDepRules = false;
    bool m_usagesChanged = false;
    QSet<Error> m_errors;
};

Q_DECLARE_METATYPE(ScriptPlatform)

#include "core/inventory/CustomField.h"

#include "core/inventory/CustomFieldList.h"

#include "core/foundation/VariantTools.h"

#include <QCoreApplication>

#include <limits>

namespace {

const QString kFieldName = QStringLiteral("field_name");
const QString kDisplayName = QStringLiteral("display_name");
const QString kDescription = QStringLiteral("description");
const QString kProvider = QStringLiteral("provider");
const QString kDataType = QStringLiteral("data_type");
const QString kChoices = QStringLiteral("choices");
const QString kDefaultValue = QStringLiteral("default_value");
const QString kIsGlobal = QStringLiteral("is_global");
const QString kToBeDeleted = QStringLiteral("to_be_deleted");
const QString kMetadata = QStringLiteral("metadata");
const QString kSource = QStringLiteral("source");
const QString kExtension = QStringLiteral("extension");
const QString kArguments = QStringLiteral("arguments");
const QString kEnvironment = QStringLiteral("environment");
const QString kMustExitZero = QStringLiteral("must_exit_zero");
const QString kReplaceLineFeed = QStringLiteral("replace_line_feed");
const QString kWin64b = QStringLiteral("win_64b");
const QString kLdap = QStringLiteral("LDAP");
const QString kObjectClass = QStringLiteral("objectclass");
const QString kAttributeName = QStringLiteral("attributename");
const QString kIdp = QStringLiteral("idp");
const QString kFieldPath = QStringLiteral("field_path");

constexpr ScriptPlatform kPlatforms[] = {ScriptPlatform::MacOS, ScriptPlatform::Linux, ScriptPlatform::Windows};

} // namespace

QString convertCFStatusToString(int code, const QString& text)
{
    switch (code) {
    case 0:
        return QCoreApplication::translate("QObject", "Success");
    case 1:
        return QCoreApplication::translate("QObject", "Failure");
    case 2:
        return QCoreApplication::translate("QObject", "Conversion Error");
    case 3:
        return QCoreApplication::translate("QObject", "Value Not Acceptable");
    case 5:
        return QCoreApplication::translate("QObject", "Attribute Does Not Exist In LDAP Schema");
    case 6:
        return QCoreApplication::translate("QObject", "Matching LDAP User Not Found");
    case 7:
        return QCoreApplication::translate("QObject", "An Expected LDAP Computer '%1' Was Not Found For This Client")
            .replace(QLatin1String("%1"), text);
    default:
        return {};
    }
}

CustomField::CustomField() { clear(); }

CustomField::~CustomField() = default;

// ---- serialised form

QSharedPointer<CustomField> CustomField::fromVariant(QVariantMap map)
{
    QSharedPointer<CustomField> field(new CustomField);
    field->m_usedInInventoryQueries = map.take(QStringLiteral("used_in_inventory_queries")).toBool();
    field->m_usedInSmartGroups = map.take(QStringLiteral("used_in_smart_groups")).toBool();
    field->m_usedInFilesets = map.take(QStringLiteral("used_in_filesets")).toBool();
    field->m_usedInLicenseDefinitions = map.take(QStringLiteral("used_in_license_definitions")).toBool();
    field->m_usedInDepProfiles = map.take(QStringLiteral("used_in_dep_profiles")).toBool();
    field->m_usedInDepRules = map.take(QStringLiteral("used_in_dep_rules")).toBool();
    map.remove(QStringLiteral("used_in_workflows"));
    field->m_definition.initFromVariant(map);
    field->originalFieldName = field->fieldName();
    const CustomFieldDataType type = field->dataType();
    if (!type.isValid())
        return {};
    field->m_restricted = type.type() != ComponentField::Bool && !field->choices().isEmpty();
    field->m_useDefault = map.contains(kDefaultValue) && !isVariantNull(map.value(kDefaultValue));
    field->originallyGlobal = map.value(kIsGlobal).toBool();
    field->convertDefaultValue();
    if (field->m_restricted)
        field->convertChoices();
    field->purge();
    return field;
}

QVariantMap CustomField::toVariant() const
{
    QVariantMap map = m_definition.m_data;
    const QVariantList stored = choices();
    if (dataType().type() != ComponentField::Bool && !stored.isEmpty()) {
        const QVariant empty(QString(QLatin1String("")));
        QVariantList kept;
        for (const QVariant& choice : stored)
            if (!isVariantNull(choice) && choice != empty)
                kept.append(choice);
        map.insert(kChoices, kept);
    }
    return map;
}

QSharedPointer<CustomField> CustomField::clone() const
{
    QSharedPointer<CustomField> copy(new CustomField);
    copy->m_definition = m_definition;
    copy->omitOriginalFieldName = omitOriginalFieldName;
    copy->originalFieldName = originalFieldName;
    copy->m_restricted = m_restricted;
    copy->m_useDefault = m_useDefault;
    copy->m_errors = m_errors;
    return copy;
}

// ---- readers

QString CustomField::fieldName() const { return m_definition.value(kFieldName).toString(); }
QString CustomField::displayName() const { return m_definition.value(kDisplayName).toString(); }
QString CustomField::description() const { return m_definition.value(kDescription).toString(); }

CustomField::Provider CustomField::provider() const
{
    if (!m_definition.contains(kProvider))
        return Provider::Administrator;
    return HXICustomFieldDefinition::convertFromValueProvider(m_definition.value(kProvider).toInt());
}

CustomFieldDataType CustomField::dataType() const
{
    return CustomFieldDataType(ComponentField::typeFromString(m_definition.value(kDataType).toString()));
}

QVariantList CustomField::choices() const { return m_definition.value(kChoices).toList(); }

QVariant CustomField::defaultValue() const { return m_useDefault ? internalGetDefaultValue() : QVariant(); }

QVariant CustomField::sampleValue() const
{
    if (dataType().type() != ComponentField::Bool && m_restricted) {
        const QVariantList stored = choices();
        // Restricted without choices is a validation error; the type's sample stands in.
        if (!stored.isEmpty())
            return stored.first();
    }
    return dataType().sampleValue();
}

QString CustomField::scriptPlatform(ScriptPlatform p)
{
    switch (p) {
    case ScriptPlatform::MacOS:
        return QStringLiteral("macos");
    case ScriptPlatform::Linux:
        return QStringLiteral("linux");
    default:
        return QStringLiteral("windows");
    }
}

QVariantMap CustomField::metadataEntry(const QString& key) const
{
    return m_definition.value(kMetadata).toMap().value(key).toMap();
}

QVariantMap CustomField::platformMap(ScriptPlatform p) const { return metadataEntry(scriptPlatform(p)); }

QString CustomField::scriptSource(ScriptPlatform p) const { return platformMap(p).value(kSource).toString(); }
QString CustomField::scriptExtension(ScriptPlatform p) const { return platformMap(p).value(kExtension).toString(); }
QStringList CustomField::scriptArguments(ScriptPlatform p) const
{
    return platformMap(p).value(kArguments).toStringList();
}

ScriptEnvironment CustomField::scriptEnvironment(ScriptPlatform p) const
{
    ScriptEnvironment environment;
    const QVariantMap stored = platformMap(p).value(kEnvironment).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        environment.insert(it.key(), it.value().toString());
    return environment;
}

bool CustomField::mustExitZero(ScriptPlatform p) const { return platformMap(p).value(kMustExitZero).toBool(); }
bool CustomField::isReplaceLineFeed(ScriptPlatform p) const
{
    return platformMap(p).value(kReplaceLineFeed).toBool();
}
bool CustomField::isWin64bScript() const { return platformMap(ScriptPlatform::Windows).value(kWin64b).toBool(); }

LdapObjectClass CustomField::ldapObjectClass() const
{
    bool ok = false;
    const int objectClass = metadataEntry(kLdap).value(kObjectClass).toInt(&ok);
    return ok ? objectClass : 1;
}

QString CustomField::ldapAttributeName() const { return metadataEntry(kLdap).value(kAttributeName).toString(); }
QString CustomField::idpAttributePath() const { return metadataEntry(kIdp).value(kFieldPath).toString(); }

bool CustomField::customFieldLessThan(const QSharedPointer<CustomField>& a, const QSharedPointer<CustomField>& b)
{
    return a->fieldName() < b->fieldName();
}

// ---- setters

bool CustomField::heldAndEqual(const ComponentField& field, const QVariant& value) const
{
    // Without the schema the column is unknown: the attribute never counts as held.
    if (field.column.isEmpty() || !m_definition.contains(field.column))
        return false;
    return m_definition.value(field.column) == value;
}

void CustomField::setMetadataEntry(const QString& map, const QString& key, const QVariant& value)
{
    QVariantMap metadata = m_definition.value(kMetadata).toMap();
    QVariantMap entries = metadata.value(map).toMap();
    entries.insert(key, value);
    metadata.insert(map, entries);
    m_definition.insert(kMetadata, metadata);
}

void CustomField::setPlatformEntry(ScriptPlatform p, const QString& key, const QVariant& value, bool remove)
{
    if (!remove) {
        setMetadataEntry(scriptPlatform(p), key, value);
        return;
    }
    QVariantMap metadata = m_definition.value(kMetadata).toMap();
    QVariantMap entries = metadata.value(scriptPlatform(p)).toMap();
    entries.remove(key);
    metadata.insert(scriptPlatform(p), entries);
    m_definition.insert(kMetadata, metadata);
}

void CustomField::setDisplayName(const QString& text)
{
    if (text == displayName())
        return;
    m_definition.insert(kDisplayName, text);
    Q_EMIT displayNameChanged(text);
    Q_EMIT requiresValidation();
}

void CustomField::setFieldName(const QString& text)
{
    if (text == fieldName())
        return;
    m_definition.insert(kFieldName, text);
    Q_EMIT fieldNameChanged(text);
    Q_EMIT requiresValidation();
}

void CustomField::setDisplayAndFieldNames(const QString& display, const QString& name)
{
    setDisplayName(display);
    if (!name.isEmpty())
        setFieldName(name);
}

void CustomField::setDescription(const QString& text)
{
    if (heldAndEqual(HXICustomFieldDefinition::descriptionField(), text))
        return;
    m_definition.insert(kDescription, text);
    Q_EMIT descriptionChanged(text);
}

void CustomField::setProvider(Provider p)
{
    const int wire = HXICustomFieldDefinition::convertToValueProvider(p);
    if (heldAndEqual(HXICustomFieldDefinition::providerField(), wire))
        return;
    m_definition.insert(kProvider, wire);
    Q_EMIT providerChanged(p);
    if (p == Provider::ClientScript) {
        for (ScriptPlatform platform : kPlatforms) {
            setMustExitZero(true, platform);
            setReplaceLineFeed(true, platform);
        }
    }
}

void CustomField::setDataType(CustomFieldDataType type)
{
    const QString name = ComponentField::stringFromType(type.type());
    if (type == dataType())
        return;
    m_definition.insert(kDataType, name);
    Q_EMIT dataTypeChanged(type);
    convertDefaultValue();
    convertChoices();
}

void CustomField::setPossibleValuesRestricted(bool restricted)
{
    if (restricted == m_restricted)
        return;
    m_restricted = restricted;
    Q_EMIT possibleValuesRestrictedChanged(restricted);
    Q_EMIT requiresValidation();
}

void CustomField::setChoices(const QVariantList& list, bool compare)
{
    if (compare && list == choices())
        return;
    m_definition.insert(kChoices, list);
    Q_EMIT choicesChanged(list);
    Q_EMIT requiresValidation();
}

void CustomField::setUseDefaultValue(bool use)
{
    if (use == m_useDefault)
        return;
    m_useDefault = use;
    Q_EMIT useDefaultValueChanged(use);
}

void CustomField::internalSetDefaultValue(const QVariant& value)
{
    QString text;
    if (value.metaType().id() == QMetaType::Bool)
        text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    else if (value.isValid())
        text = value.toString();
    m_definition.insert(kDefaultValue, text.isNull() ? QVariant() : QVariant(text));
}

QVariant CustomField::internalGetDefaultValue() const
{
    const QVariant stored = m_definition.value(kDefaultValue);
    if (isVariantNull(stored) || stored.toString().isNull())
        return {};
    return dataType().converted(stored.toString());
}

void CustomField::setDefaultValue(const QVariant& value)
{
    const QVariant converted = dataType().converted(value);
    const QVariant current = internalGetDefaultValue();
    if (converted == current && isVariantNull(converted) == isVariantNull(current))
        return;
    // The text of the value as given: a bool true is stored as "true".
    const QString text = value.isValid() ? value.toString() : QString();
    m_definition.insert(kDefaultValue, text.isNull() ? QVariant() : QVariant(text));
    Q_EMIT defaultValueChanged(converted);
}

void CustomField::setScriptSource(const QString& text, ScriptPlatform p)
{
    if (text == scriptSource(p))
        return;
    setPlatformEntry(p, kSource, text, text.isNull());
    Q_EMIT scriptSourceChanged(text, p);
}

void CustomField::setScriptExtension(const QString& text, ScriptPlatform p)
{
    if (text == scriptExtension(p))
        return;
    setPlatformEntry(p, kExtension, text, text.isNull());
}

void CustomField::setScriptArguments(const QStringList& list, ScriptPlatform p)
{
    if (list == scriptArguments(p))
        return;
    setPlatformEntry(p, kArguments, list, list.isEmpty());
    Q_EMIT scriptArgumentsChanged(list, p);
}

void CustomField::setScriptEnvironment(const ScriptEnvironment& env, ScriptPlatform p)
{
    if (env == scriptEnvironment(p))
        return;
    QVariantMap stored;
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        stored.insert(it.key(), it.value());
    setPlatformEntry(p, kEnvironment, stored, env.isEmpty());
    Q_EMIT scriptEnvironmentChanged(env, p);
}

void CustomField::setMustExitZero(bool must, ScriptPlatform p)
{
    if (must == mustExitZero(p))
        return;
    setPlatformEntry(p, kMustExitZero, must, false);
    Q_EMIT mustExitZeroChanged(must, p);
}

void CustomField::setReplaceLineFeed(bool replace, ScriptPlatform p)
{
    if (replace == isReplaceLineFeed(p))
        return;
    setPlatformEntry(p, kReplaceLineFeed, replace, false);
    Q_EMIT replaceLineFeedChanged(replace, p);
}

void CustomField::setWin64BitScript(bool is64Bit)
{
    setPlatformEntry(ScriptPlatform::Windows, kWin64b, is64Bit, false);
    Q_EMIT win64bChanged(is64Bit);
}

void CustomField::setLdapObjectClass(LdapObjectClass objectClass)
{
    if (objectClass == ldapObjectClass() && !isVariantNull(metadataEntry(kLdap).value(kObjectClass)))
        return;
    setMetadataEntry(kLdap, kObjectClass, objectClass);
    Q_EMIT ldapObjectClassChanged(objectClass);
}

void CustomField::setLdapAttributeName(const QString& text)
{
    if (text == ldapAttributeName()) {
        if (text.isEmpty())
            Q_EMIT requiresValidation();
        return;
    }
    setMetadataEntry(kLdap, kAttributeName, text);
    Q_EMIT ldapAttributeNameChanged(text);
    Q_EMIT requiresValidation();
}

void CustomField::setIdpAttributePath(const QString& text)
{
    if (text == idpAttributePath()) {
        if (text.isEmpty())
            Q_EMIT requiresValidation();
        return;
    }
    setMetadataEntry(kIdp, kFieldPath, text);
    Q_EMIT idpAttributePathChanged(text);
    Q_EMIT requiresValidation();
}

void CustomField::setGlobal(bool global)
{
    if (heldAndEqual(HXICustomFieldDefinition::is_globalField(), global))
        return;
    m_definition.insert(kIsGlobal, global);
}

void CustomField::setToBeDeletedOnServer(bool remove)
{
    if (heldAndEqual(HXICustomFieldDefinition::to_be_deletedField(), remove))
        return;
    m_definition.insert(kToBeDeleted, remove);
}

void CustomField::resetGlobalAndOriginallyGlobal()
{
    if (heldAndEqual(HXICustomFieldDefinition::is_globalField(), false))
        return;
    m_definition.insert(kIsGlobal, false);
    originallyGlobal = false;
}

void CustomField::clearLdapMetadata()
{
    QVariantMap metadata = m_definition.value(kMetadata).toMap();
    metadata.remove(kLdap);
    m_definition.insert(kMetadata, metadata);
}

void CustomField::clearIdpMetadata()
{
    QVariantMap metadata = m_definition.value(kMetadata).toMap();
    metadata.remove(kIdp);
    m_definition.insert(kMetadata, metadata);
}

// ---- defaults and normal form

void CustomField::clear()
{
    setDisplayName(QCoreApplication::translate("CustomField", "Field"));
    setProvider(Provider::Administrator);
    setDataType(CustomFieldDataType(ComponentField::String));
    setPossibleValuesRestricted(false);
    setChoices(QVariantList(), true);
    setUseDefaultValue(false);
    setDefaultValue(QVariant());
    setScriptExtension(QStringLiteral("sh"), ScriptPlatform::MacOS);
    setScriptExtension(QStringLiteral("sh"), ScriptPlatform::Linux);
    setScriptExtension(QStringLiteral("ps1"), ScriptPlatform::Windows);
    for (ScriptPlatform platform : kPlatforms)
        setMustExitZero(true, platform);
    for (ScriptPlatform platform : kPlatforms)
        setReplaceLineFeed(true, platform);
    setWin64BitScript(true);
    setDescription(QString());
    setGlobal(false);
    setToBeDeletedOnServer(false);
    clearLdapMetadata();
    clearIdpMetadata();
}

QVariant CustomField::convertDefaultValue()
{
    if (!m_useDefault) {
        internalSetDefaultValue(QVariant());
        return {};
    }
    const QVariant converted = dataType().converted(internalGetDefaultValue());
    if (!isVariantNull(converted))
        internalSetDefaultValue(converted);
    return converted;
}

QVariantList CustomField::convertChoices()
{
    const CustomFieldDataType type = dataType();
    QVariantList kept;
    for (const QVariant& choice : choices()) {
        const QVariant converted = type.converted(choice);
        if (!isVariantNull(converted))
            kept.append(converted);
    }
    setChoices(kept, false);
    return kept;
}

void CustomField::purge()
{
    const Provider p = provider();
    if (p != Provider::ClientScript && p != Provider::LDAP && p != Provider::IDP
        && !m_definition.value(kMetadata).toMap().isEmpty())
        m_definition.insert(kMetadata, QVariantMap());
    const QVariant defaultValue = convertDefaultValue();
    if (dataType().type() == ComponentField::Bool || !m_restricted) {
        setChoices(QVariantList(), true);
        return;
    }
    if (!convertChoices().contains(defaultValue))
        internalSetDefaultValue(QVariant());
}

// ---- value check and validation

int CustomField::convertAndValidateValue(QVariant& value) const
{
    const CustomFieldDataType type = dataType();
    const bool restricted = m_restricted && type.type() != ComponentField::Bool;
    if (isVariantNull(value))
        return restricted ? CustomFieldStatusValueNotAcceptable : CustomFieldStatusSuccess;
    if (const int target = type.targetMetaType(); target != 0) {
        bool converted = false;
        if (target == QMetaType::Int) {
            // The toolkit truncates a number beyond 32 bits silently: that is no such integer.
            const qlonglong number = value.toLongLong(&converted);
            converted = converted && number >= std::numeric_limits<qint32>::min()
                && number <= std::numeric_limits<qint32>::max();
            value = converted ? QVariant(qint32(number)) : QVariant();
        } else {
            converted = value.convert(QMetaType(target));
        }
        // A text that is no date-time converts to an invalid one without reporting it.
        if (!converted || (target == QMetaType::QDateTime && !value.toDateTime().isValid())) {
            value = QVariant();
            return CustomFieldStatusConversionError;
        }
    }
    if (!restricted)
        return CustomFieldStatusSuccess;
    for (const QVariant& choice : choices())
        if (value == choice)
            return CustomFieldStatusSuccess;
    value = QVariant();
    return CustomFieldStatusValueNotAcceptable;
}

void CustomField::setError(Error kind, bool on)
{
    if (on)
        m_errors.insert(kind);
    else
        m_errors.remove(kind);
}

void CustomField::validate(const CustomFieldList& first, const CustomFieldList& second)
{
    const int before = errorCount();
    setError(DisplayNameEmpty, displayName().isEmpty());
    validateFieldName(first, second);
    validateChoices();
    validateLdap();
    validateIdp();
    if (errorCount() != before)
        Q_EMIT errorCountChanged(errorCount());
}

void CustomField::validateFieldName(const CustomFieldList& first, const CustomFieldList& second)
{
    const QString name = fieldName();
    setError(FieldNameEmpty, name.isEmpty());
    setError(FieldNameDuplicate, false);
    setError(FieldNameTaken, false);
    setError(FieldNameTrailingUnderscore, name.endsWith(QLatin1Char('_')));
    for (const QSharedPointer<CustomField>& other : first) {
        if (other.data() == this)
            continue;
        if (other->fieldName().compare(name, Qt::CaseInsensitive) == 0) {
            setError(FieldNameDuplicate, true);
            return;
        }
    }
    for (const QSharedPointer<CustomField>& other : second) {
        if (other.data() == this)
            continue;
        if (other->fieldName() == name) {
            setError(FieldNameTaken, true);
            return;
        }
    }
}

void CustomField::validateChoices()
{
    if (dataType().type() == ComponentField::Bool || !m_restricted) {
        setError(ChoicesMissing, false);
        setError(ChoicesDuplicate, false);
        return;
    }
    const QVariantList stored = choices();
    setError(ChoicesMissing, stored.isEmpty());
    setError(ChoicesDuplicate, !stored.isEmpty() && dataType().hasDuplicates(stored));
}

void CustomField::validateLdap()
{
    setError(LdapAttributeNameMissing, provider() == Provider::LDAP && ldapAttributeName().isEmpty());
}

void CustomField::validateIdp()
{
    setError(IdpAttributePathMissing, provider() == Provider::IDP && idpAttributePath().isEmpty());
}

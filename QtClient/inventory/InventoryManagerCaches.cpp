// The inventory manager's caches: custom-field definitions, inventory values and script
// variables, sealed in two INI files of the data root, and the %name% substitution in scripts.

#include "QtClient/inventory/InventoryManager.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/inventory/CustomFieldScriptScanner.h"
#include "core/inventory/CustomFieldCmdLineScanner.h"
#include "core/inventory/CustomFieldList.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/server/HxcldCryptography.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/server/SymmetricHxcldCryptography.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/http/InventoryClient.h"
#include "core/http/NetworkReply.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>

#include <map>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

const QString kDefinitionsKey = QStringLiteral("CustomFields");
const QString kValuesKey = QStringLiteral("values");
const QString kClientComponent = QStringLiteral("Client");
const QString kCustomFieldsComponent = QStringLiteral("CustomFields");

const QRegularExpression& placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[%](.+)[%]"),
                                            QRegularExpression::InvertedGreedinessOption);
    return pattern;
}

void syncOrThrow(QSettings& store)
{
    store.sync();
    if (store.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(store.fileName()).toStdString());
}

QString valueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// Every placeholder ("%name%", as short as possible, never over a line break) in order.
QStringList placeholders(const QString& text)
{
    QStringList found;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        auto it = placeholderPattern().globalMatch(line);
        while (it.hasNext())
            found.append(it.next().captured(0));
    }
    return found;
}

} // namespace

// --- Sealing -----------------------------------------------------------------------------------

QByteArray InventoryManager::encryptJson(const QVariant& value)
{
    return HX::HXSingleton<SymmetricHxcldCryptography>::instance()->encrypt(jsonSerialize(value));
}

QVariant InventoryManager::decryptJson(const QByteArray& sealed)
{
    QByteArray plain;
    try {
        plain = HX::HXSingleton<SymmetricHxcldCryptography>::instance()->decrypt(sealed);
    } catch (const std::exception& error) {
        LOG_INFO("Symmetric decryption failed: %1. Trying asymmetric decryption.", QString::fromUtf8(error.what()));
        plain = HX::HXSingleton<HxcldCryptography>::instance()->decrypt(sealed);
    }
    // CBC has no integrity of its own: a changed file now and then unpads cleanly into noise,
    // and only JSON counts as opened.
    const QVariant value = jsonParse(plain);
    if (!value.isValid())
        throw std::runtime_error("the cached data is no JSON");
    return value;
}

// --- Loading -----------------------------------------------------------------------------------

bool InventoryManager::readCustomFieldDefinitions(QVariant& definitions)
{
    try {
        const QSettings store(HX::PathTool::getCustomFieldDefinitionFilePath(), QSettings::IniFormat);
        const QByteArray sealed = store.value(kDefinitionsKey).toByteArray();
        if (sealed.isEmpty())
            throw std::runtime_error("no stored definitions");
        definitions = decryptJson(sealed);
        return true;
    } catch (const std::exception& error) {
        LOG_FATAL("Unable to retrieve the contents of the custom fields definition: %1", QString::fromUtf8(error.what()));
    }
    return false;
}

void InventoryManager::loadCaches()
{
    QMutexLocker lock(&m_cacheLock);
    QVariant definitions;
    if (QFileInfo::exists(HX::PathTool::getCustomFieldDefinitionFilePath()) && readCustomFieldDefinitions(definitions)) {
        bool ok = false;
        const CustomFieldList list = CustomFieldList::fromVariant(definitions.toList(), &ok);
        if (ok)
            m_cmdLineScanner->setFieldList(list);
    }
    const QString path = HX::PathTool::getCustomFieldValueCacheFilePath();
    if (QFileInfo(path).isReadable()) {
        try {
            const QSettings store(path, QSettings::IniFormat);
            const QVariant values = decryptJson(store.value(kValuesKey).toByteArray());
            if (values.typeId() == QMetaType::QVariantMap)
                m_valuesCache = values.toMap();
            else
                LOG_FATAL("The file %1 has an incorrect format for its data: cannot convert it to cache.", path);
        } catch (const std::exception& error) {
            LOG_FATAL("Unable to retrieve the contents of the cached custom field values: %1", QString::fromUtf8(error.what()));
        }
    } else {
        LOG_DEBUG("no CustomFieldValues file found, skipping caching.");
    }
    loadResolvedVariablesCache();
}

void InventoryManager::loadResolvedVariablesCache()
{
    QMutexLocker lock(&m_cacheLock);
    const QString path = HX::PathTool::getCustomFieldValueCacheFilePath();
    if (!QFileInfo::exists(path))
        return;
    try {
        const QSettings store(path, QSettings::IniFormat);
        const QByteArray resolved = store.value(kResolvedVariablesKey).toByteArray();
        if (!resolved.isEmpty()) {
            const QVariant value = decryptJson(resolved);
            if (value.typeId() == QMetaType::QVariantMap)
                m_resolvedVariables = value.toMap();
        }
        const QByteArray requested = store.value(kRequestedVariablesKey).toByteArray();
        if (!requested.isEmpty()) {
            const QVariant value = decryptJson(requested);
            if (value.typeId() == QMetaType::QVariantList) {
                for (const QVariant& name : value.toList()) {
                    if (isServerResolvableVariableName(name.toString()))
                        m_requestedVariables.insert(name.toString());
                }
            }
        }
        const QString time = store.value(kResolvedVariablesTimeKey).toString();
        if (!time.isEmpty())
            m_resolvedVariablesTime = QDateTime::fromString(time, Qt::ISODate).toUTC();
    } catch (const std::exception& error) {
        LOG_FATAL("Unable to load the cached script variable values: %1", QString::fromUtf8(error.what()));
    }
}

void InventoryManager::saveResolvedVariablesCache()
{
    QMutexLocker lock(&m_cacheLock);
    if (m_isImagingMode)
        return;
    try {
        QVariantList requested;
        QStringList names(m_requestedVariables.cbegin(), m_requestedVariables.cend());
        names.sort();
        for (const QString& name : std::as_const(names))
            requested.append(name);
        // Sealed first, so that a failing key leaves the file as it was.
        const QByteArray resolved = encryptJson(m_resolvedVariables);
        const QByteArray requestedSealed = encryptJson(requested);
        QSettings store(HX::PathTool::getCustomFieldValueCacheFilePath(), QSettings::IniFormat);
        store.setValue(kResolvedVariablesKey, resolved);
        store.setValue(kRequestedVariablesKey, requestedSealed);
        store.setValue(kResolvedVariablesTimeKey,
                       m_resolvedVariablesTime.isValid() ? m_resolvedVariablesTime.toString(Qt::ISODate) : QString());
        syncOrThrow(store);
    } catch (const std::exception& error) {
        LOG_FATAL("Unable to store the script variable values: %1", QString::fromUtf8(error.what()));
    }
}

// --- Values cache ------------------------------------------------------------------------------

QVariantMap InventoryManager::valuesCache() const
{
    QMutexLocker lock(&m_cacheLock);
    return m_valuesCache;
}

QVariantMap InventoryManager::resolvedVariables() const
{
    QMutexLocker lock(&m_cacheLock);
    return m_resolvedVariables;
}

QSet<QString> InventoryManager::requestedVariables() const
{
    QMutexLocker lock(&m_cacheLock);
    return m_requestedVariables;
}

QDateTime InventoryManager::resolvedVariablesTime() const
{
    QMutexLocker lock(&m_cacheLock);
    return m_resolvedVariablesTime;
}

void InventoryManager::storeValuesCache()
{
    if (m_isImagingMode)
        return;
    try {
        const QByteArray sealed = encryptJson(m_valuesCache);
        QSettings store(HX::PathTool::getCustomFieldValueCacheFilePath(), QSettings::IniFormat);
        store.setValue(kValuesKey, sealed);
        syncOrThrow(store);
    } catch (const std::exception& error) {
        LOG_FATAL("Unable to store the contents of the custom field values: %1", QString::fromUtf8(error.what()));
    }
}

void InventoryManager::updateInventoryValuesCache(const QVariantMap& record, bool store, bool replace)
{
    if (record.isEmpty())
        return;
    QMutexLocker lock(&m_cacheLock);
    QVariantMap clientKeys;
    auto mergeComponent = [this](const QString& component, const QVariant& value, bool replaceIt) {
        if (!m_valuesCache.contains(component))
            m_valuesCache.insert(component, QVariantMap());
        if (value.typeId() != QMetaType::QVariantMap) {
            LOG_FATAL("Trying to insert not a dictionary in the Inventory Cache under the key %1. The value is: %2",
                      component, QString::fromUtf8(jsonSerialize(value)));
            return;
        }
        if (replaceIt) {
            m_valuesCache.insert(component, value);
            return;
        }
        QVariantMap merged = m_valuesCache.value(component).toMap();
        const QVariantMap entries = value.toMap();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            merged.insert(it.key(), it.value());
        m_valuesCache.insert(component, merged);
    };
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        if (it.key() == kCustomFieldsComponent || it.key() == kClientComponent)
            mergeComponent(it.key(), it.value(), replace);
        else
            clientKeys.insert(it.key(), it.value());
    }
    if (!clientKeys.isEmpty())
        mergeComponent(kClientComponent, clientKeys, false);
    if (store)
        storeValuesCache();
}

void InventoryManager::updateCustomFieldsDefinition(const NetworkReply& reply)
{
    if (reply.body.isEmpty() && !reply.json.isValid())
        return;
    LOG_INFO("Received custom fields definition.");
    const QVariantMap body = reply.json.isValid() ? reply.json.toMap() : jsonParse(reply.body).toMap();
    if (m_isImagingMode)
        return;
    {
        QMutexLocker lock(&m_cacheLock);
        const QVariant values = body.value(kValuesKey);
        if (values.typeId() == QMetaType::QVariantMap)
            updateInventoryValuesCache(QVariantMap{{kCustomFieldsComponent, values}}, true, true);
    }
    try {
        // An absent member means no fields: sealed as an empty list, which opens again.
        const QVariant definitions = body.value(QStringLiteral("definitions"), QVariantList());
        const QByteArray sealed = encryptJson(definitions);
        QSettings store(HX::PathTool::getCustomFieldDefinitionFilePath(), QSettings::IniFormat);
        store.setValue(kDefinitionsKey, sealed);
        syncOrThrow(store);
    } catch (const std::exception& error) {
        LOG_FATAL("Unable to store the contents of the custom fields definition: %1", QString::fromUtf8(error.what()));
    }
    Q_EMIT customFieldDefinitionReceived();
}

// --- Placeholders ------------------------------------------------------------------------------

bool InventoryManager::isServerResolvableVariableName(const QString& name)
{
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)?$"));
    return rule.match(name).hasMatch();
}

QSet<QString> InventoryManager::extractVariableNames(const QString& text)
{
    QSet<QString> names;
    for (const QString& placeholder : placeholders(text)) {
        const QString name = placeholder.mid(1, placeholder.size() - 2);
        if (isServerResolvableVariableName(name))
            names.insert(name);
    }
    return names;
}

QVariant InventoryManager::lookupCacheDotNotationString(const QString& name, const QVariantMap& cache)
{
    const auto direct = cache.constFind(name);
    if (direct != cache.cend())
        return *direct;
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() > 1 && knownComponents.contains(parts.first())) {
        QVariantMap current = cache;
        for (int i = 0; i < parts.size(); ++i) {
            const auto found = current.constFind(parts[i]);
            if (found == current.cend())
                return QVariant();
            if (i == parts.size() - 1)
                return *found;
            if (found->typeId() != QMetaType::QVariantMap || found->toMap().isEmpty())
                return QVariant();
            current = found->toMap();
        }
        return QVariant();
    }
    for (const QString& component : knownComponents) {
        const QVariant value = lookupCacheDotNotationString(QStringLiteral("%1.%2").arg(component, name), cache);
        if (value.isValid())
            return value;
    }
    return QVariant();
}

QString InventoryManager::replaceCacheValues(const QString& text) const
{
    QMutexLocker lock(&m_cacheLock);
    std::map<QString, QString> recorded; // sorted by placeholder
    for (const QString& placeholder : placeholders(text)) {
        const QString name = placeholder.mid(1, placeholder.size() - 2);
        QVariant value = lookupCacheDotNotationString(name, m_valuesCache);
        if (!value.isValid())
            value = m_resolvedVariables.value(name);
        const QString valueString = value.isValid() ? valueText(value) : QString();
        if (!valueString.isEmpty())
            recorded[placeholder] = valueString;
    }
    QString result = text;
    for (const auto& [placeholder, replacement] : recorded)
        result.replace(placeholder, replacement, Qt::CaseSensitive);
    return result;
}

// --- Script variables --------------------------------------------------------------------------

void InventoryManager::noteVariablesFromScript(const QStringList& texts)
{
    if (m_isImagingMode)
        return;
    QMutexLocker lock(&m_cacheLock);
    bool added = false;
    for (const QString& text : texts) {
        for (const QString& name : extractVariableNames(text)) {
            if (!lookupCacheDotNotationString(name, m_valuesCache).isValid() && !m_requestedVariables.contains(name)) {
                m_requestedVariables.insert(name);
                added = true;
            }
        }
    }
    if (added) {
        saveResolvedVariablesCache();
        fetchResolvedVariablesBlocking();
    } else if (resolvedVariablesCacheExpired()) {
        fetchResolvedVariablesBlocking();
    }
}

QSet<QString> InventoryManager::extractVariablesFromFilesetProperties(const PListDocument& properties)
{
    QSet<QString> names;
    // Requirements to post-uninstallation; the package installer script has no placeholders.
    for (int state = 1; state <= 7; ++state) {
        gpb_client::FileToExecuteArray executables;
        FilesetPropertyTools::parseExecuteFileData(properties, executables, static_cast<ActivationState>(state));
        for (const gpb_client::FileToExecute& executable : executables.filestoexecute()) {
            for (const std::string& argument : executable.arguments())
                names.unite(extractVariableNames(QString::fromStdString(argument)));
            for (const gpb_client::EnvironmentVariable& variable : executable.env_variables())
                names.unite(extractVariableNames(QString::fromStdString(variable.value())));
        }
    }
    return names;
}

void InventoryManager::rebuildRequestedVariablesFromFilesets()
{
    if (m_isImagingMode)
        return;
    QSet<QString> names;
    HX::Catalog* catalog = HX::Catalog::instanceIfCreated();
    if (catalog) {
        for (const QSharedPointer<HX::FilesetContainer>& container : catalog->inventoryContainers()) {
            if (container)
                names.unite(extractVariablesFromFilesetProperties(container->properties()));
        }
    }
    applyRequestedVariables(names);
}

void InventoryManager::applyRequestedVariables(const QSet<QString>& names)
{
    QMutexLocker lock(&m_cacheLock);
    QSet<QString> wanted;
    for (const QString& name : names) {
        if (!lookupCacheDotNotationString(name, m_valuesCache).isValid())
            wanted.insert(name);
    }
    if (wanted == m_requestedVariables) {
        if (resolvedVariablesCacheExpired())
            fetchResolvedVariablesBlocking();
        return;
    }
    m_requestedVariables = wanted;
    saveResolvedVariablesCache();
    fetchResolvedVariablesBlocking();
}

QStringList InventoryManager::variablesToFetch() const
{
    QMutexLocker lock(&m_cacheLock);
    const QDateTime current = now();
    QStringList due;
    for (const QString& name : m_requestedVariables) {
        const auto noted = m_unresolvableVariables.constFind(name);
        if (noted == m_unresolvableVariables.cend() || noted->secsTo(current) >= 86400)
            due.append(name);
    }
    due.sort();
    return due;
}

bool InventoryManager::resolvedVariablesCacheExpired() const
{
    QMutexLocker lock(&m_cacheLock);
    if (variablesToFetch().isEmpty())
        return false;
    return !m_resolvedVariablesTime.isValid() || m_resolvedVariablesTime.secsTo(now()) >= 3600;
}

void InventoryManager::fetchResolvedVariablesBlocking()
{
    QMutexLocker lock(&m_cacheLock);
    if (m_isImagingMode)
        return;
    const QStringList due = variablesToFetch();
    if (due.isEmpty())
        return;
    HX::Catalog* catalog = HX::Catalog::instanceIfCreated();
    if (!catalog || !catalog->isConnected()) {
        LOG_DEBUG("Not connected to inventory server; using cached script variable values.");
        return;
    }
    if (m_lastVariablesFetchFailure.isValid()) {
        const qint64 age = m_lastVariablesFetchFailure.secsTo(now());
        if (age <= 299) {
            LOG_DEBUG("Skipping inventory variables fetch, the last attempt failed %1s ago; using cached values.", age);
            return;
        }
    }
    LOG_DEBUG("Fetching %1 inventory variable(s) referenced by scripts (blocking).", due.size());
    NetworkReply reply;
    try {
        reply = HX::HXSingleton<InventoryClient>::instance()->blockingResolveClientVariables(
            HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint(), due, 30000ms);
    } catch (const std::exception& error) {
        // Shutting down: like a failed resolution, the cached values serve.
        reply.status = -5;
        reply.errorString = QString::fromUtf8(error.what());
    }
    if (!reply.errorString.isEmpty()) {
        LOG_FATAL("Failed to fetch inventory variables for script parameterization (%1): %2. Using cached values.",
                  reply.status, reply.errorMessage());
        m_lastVariablesFetchFailure = now();
        return;
    }
    m_lastVariablesFetchFailure = QDateTime();
    parseResolvedVariables(reply);
    m_resolvedVariablesTime = now();
    saveResolvedVariablesCache();
}

void InventoryManager::parseResolvedVariables(const NetworkReply& reply)
{
    if (reply.body.isEmpty() && !reply.json.isValid())
        return;
    const QVariantMap body = reply.json.isValid() ? reply.json.toMap() : jsonParse(reply.body).toMap();
    if (!body.contains(kResolvedVariablesKey))
        return;
    m_resolvedVariables = body.value(kResolvedVariablesKey).toMap();
    LOG_DEBUG("Cached %1 resolved inventory variable(s) for script parameterization.", m_resolvedVariables.size());
    const QVariantList unresolved = body.value(kUnresolvedVariablesKey).toList();
    QStringList names;
    const QDateTime current = now();
    for (const QVariant& name : unresolved) {
        names.append(name.toString());
        if (m_requestedVariables.contains(name.toString()))
            m_unresolvableVariables.insert(name.toString(), current);
    }
    if (!unresolved.isEmpty())
        LOG_DEBUG("The server can't resolve %1 script variable(s), not asking for them for %2h: %3", unresolved.size(),
                  24, names.join(QStringLiteral(", ")));
}

#include "QtClient/inventory/CustomFieldScriptScanner.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/ScriptException.h"

#include "core/inventory/CustomFieldCmdLineScanner.h"

#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/Utilities.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

constexpr int kWaitSeconds = 120;

QString nowText() { return QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC).toString(Qt::ISODate); }

QString typeName(const CustomField& field) { return ComponentField::stringFromType(field.dataType().type()); }

} // namespace

CustomFieldScriptScanner::CustomFieldScriptScanner(QObject* parent) : InventoryScanner(parent) {}

CustomFieldScriptScanner::~CustomFieldScriptScanner() { waitForScan(); }

void CustomFieldScriptScanner::setFieldList(const CustomFieldList& list)
{
    QMutexLocker lock(&m_mutex);
    m_fieldList = list;
}

QString CustomFieldScriptScanner::scriptFolder() { return HX::systemPath(QStringLiteral("/private/var/Halvex")); }

QString CustomFieldScriptScanner::safeExtension(const QString& extension)
{
    // The server names the extension: it must not add a folder, a dot or anything odd to the path.
    static const QRegularExpression accepted(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    return accepted.match(extension).hasMatch() ? extension : QString();
}

HXIMacOSClient CustomFieldScriptScanner::runScanner()
{
    CustomFieldList fields;
    {
        QMutexLocker lock(&m_mutex);
        fields = m_fieldList;
    }
    QVariantMap records;
    for (const QSharedPointer<CustomField>& field : fields) {
        if (field->provider() != CustomField::Provider::ClientScript)
            continue;
        // The daemon is stopping: no further script starts only to be killed.
        if (isShutdownRequested()) {
            LOG_DEBUG("[%1] shutting down, the remaining custom field scripts do not run", "runScanner");
            break;
        }
        const QString name = field->fieldName();
        const ScriptPlatform platform = ScriptPlatform::MacOS;
        const QString source = field->scriptSource(platform);
        if (source.isEmpty()) {
            LOG_WARN("[%1] Custom field %2 has empty source", "runScanner", name);
            continue;
        }
        QVariantMap record;
        record.insert(CUSTOM_FIELD_UPDATE_TIME, nowText());

        gpb_client::FileToExecute options;
        options.set_id(1);
        options.set_wait(true);
        options.set_wait_seconds(kWaitSeconds);
        for (const QString& argument : field->scriptArguments(platform))
            options.add_arguments(argument.toStdString());
        const ScriptEnvironment environment = field->scriptEnvironment(platform);
        for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
            gpb_client::EnvironmentVariable* variable = options.add_env_variables();
            variable->set_name(it.key().toStdString());
            variable->set_value(it.value().toStdString());
        }
        const QByteArray script = source.toUtf8();
        const QString given = field->scriptExtension(platform);
        const QString extension = safeExtension(given);
        if (extension != given)
            LOG_DEBUG("[%1] Custom field %2: extension \"%3\" refused, the script runs without one", "runScanner",
                      name, given);
        const QString path = extension.isEmpty()
            ? QStringLiteral("%1/custom_field_script").arg(scriptFolder())
            : QStringLiteral("%1/custom_field_script.%2").arg(scriptFolder(), extension);
        int exitCode = HX::FilesetContainer::kScriptFailedToStart;

        LOG_TRACE("Executing Custom Field script, name: %1", name);
        QByteArray output;
        QByteArray errorOutput;
        try {
            exitCode = HX::FilesetContainer::executeScriptFromTemp(path, 1, options, script.constData(), script.size(),
                                                                   PListDocument(), &output, &errorOutput);
        } catch (const HX::ScriptException& failure) {
            LOG_FATAL("Exception while executing Custom Field script, name: %1, what: %2", name, failure.message());
            record.insert(CUSTOM_FIELD_STATUS, int(CustomFieldStatusFailure));
            record.insert(CUSTOM_FIELD_EXIT_CODE, exitCode);
            records.insert(name, record);
            continue;
        }
        const QString errorText = QString::fromUtf8(errorOutput);
        if (exitCode >= HX::FilesetContainer::kScriptFailedToStart && exitCode <= HX::FilesetContainer::kScriptCrashed)
            LOG_FATAL("Custom Field script run, name: %1, exit code: %2, stderr: %3", name, exitCode, errorText);
        else
            LOG_DEBUG("Custom Field script run, name: %1, exit code: %2, stderr: %3", name, exitCode, errorText);
        record.insert(CUSTOM_FIELD_EXIT_CODE, exitCode);

        if (field->mustExitZero(platform) && exitCode != 0) {
            record.insert(CUSTOM_FIELD_STATUS, int(CustomFieldStatusFailure));
        } else {
            QVariant value;
            const int status = convertAndValidateValue(*field, output, records, platform, record, value);
            if (status == -1)
                continue;
            record.insert(CUSTOM_FIELD_VALUE, value);
            record.insert(CUSTOM_FIELD_STATUS, status);
            if (status == CustomFieldStatusValueNotAcceptable) {
                QString shown = QString::fromUtf8(output);
                removeLastLineEnding(shown);
                LOG_FATAL("Custom Field value is not acceptable, name: %1, type: %2, value: %3", name, typeName(*field),
                          shown);
            }
            else if (status == CustomFieldStatusConversionError)
                LOG_TRACE("Custom Field value conversion failed, name: %1, type: %2", name, typeName(*field));
        }
        records.insert(name, record);
    }
    HXIMacOSClient result;
    result.initFromVariant(QVariantMap{{QStringLiteral("CustomFields"), records}});
    return result;
}

int CustomFieldScriptScanner::convertAndValidateValue(const CustomField& field, const QByteArray& output,
                                                      QVariantMap& records, ScriptPlatform platform,
                                                      QVariantMap& record, QVariant& value) const
{
    value = QVariant();
    QString text = QString::fromUtf8(output);
    removeLastLineEnding(text);
    if (!text.isEmpty()) {
        switch (field.dataType().type()) {
        case ComponentField::String:
            if (field.isReplaceLineFeed(platform))
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            value = text;
            break;
        case ComponentField::DateTime: {
            QDateTime time = HX::Utilities::dateTimeFromString(text, Qt::ISODate);
            if (!time.isValid()) {
                record.insert(CUSTOM_FIELD_VALUE, QVariant());
                record.insert(CUSTOM_FIELD_STATUS, int(CustomFieldStatusConversionError));
                records.insert(field.fieldName(), record);
                return -1;
            }
            time.setTime(QTime(time.time().hour(), time.time().minute()));
            value = time;
            break;
        }
        default:
            value = text.trimmed();
            break;
        }
    }
    return field.convertAndValidateValue(value);
}

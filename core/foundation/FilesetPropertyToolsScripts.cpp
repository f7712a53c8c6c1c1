// The script phases and the execution options of a fileset's scripts (FilesetPropertyTools).
#include "core/foundation/FilesetPropertyTools.h"

#include "core/foundation/FilesetPropertyValues.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QVariantMap>

#include <algorithm>

using namespace HX::fileset_properties;

QDataStream& operator<<(QDataStream& stream, ActivationState state) { return stream << qint8(state); }

QDataStream& operator>>(QDataStream& stream, ActivationState& state)
{
    qint8 value = 0;
    stream >> value;
    state = static_cast<ActivationState>(value);
    return stream;
}

namespace {

using FileToExecute = gpb_client::FileToExecute;
using FileToExecuteArray = gpb_client::FileToExecuteArray;

// The lower-case names of the phases that have a list; built once, on first use.
const QMap<ActivationState, QString>& phaseNames()
{
    static const QMap<ActivationState, QString> names = {
        {kActivationStateRequirements, QStringLiteral("requirements")},
        {kActivationStatePreflight, QStringLiteral("preflight")},
        {kActivationStateActivation, QStringLiteral("activation")},
        {kActivationStatePostflight, QStringLiteral("postflight")},
        {kActivationStateVerification, QStringLiteral("verification")},
        {kActivationStatePreUninstallation, QStringLiteral("preuninstallation")},
        {kActivationStatePostUninstallation, QStringLiteral("postuninstallation")},
    };
    return names;
}

// The phase's list when its key is present and decodes.
bool decodePhase(ActivationState state, const PListDocument& doc, FileToExecuteArray& array)
{
    array.Clear();
    const QString key = FilesetPropertyTools::key(state);
    if (key.isEmpty() || !messageValue(doc, key, array)) {
        array.Clear();
        return false;
    }
    return true;
}

void storePhase(ActivationState state, PListDocument& doc, const FileToExecuteArray& array)
{
    const QString key = FilesetPropertyTools::key(state);
    if (!key.isEmpty())
        setMessageValue(doc, key, array);
}

// Replaces every entry with the options' id, or appends the options when none has it.
void putEntry(FileToExecuteArray& array, const FileToExecute& options)
{
    bool replaced = false;
    for (FileToExecute& entry : *array.mutable_filestoexecute()) {
        if (entry.id() == options.id()) {
            entry.Clear();
            entry.MergeFrom(options);
            replaced = true;
        }
    }
    if (!replaced)
        *array.add_filestoexecute() = options;
}

// Drops the entries whose id matches; true when any was dropped.
template <typename Predicate>
bool removeEntries(FileToExecuteArray& array, Predicate matches)
{
    auto* entries = array.mutable_filestoexecute();
    const int before = entries->size();
    FileToExecuteArray kept;
    for (const FileToExecute& entry : *entries) {
        if (!matches(entry.id()))
            *kept.add_filestoexecute() = entry;
    }
    if (kept.filestoexecute_size() == before)
        return false;
    array.Swap(&kept);
    return true;
}

FileToExecute makeOptions(quint32 fileId, bool wait, qint32 waitMinutes, const QStringList& arguments,
                          const QMap<QString, QString>& environment, bool dosWindow)
{
    FileToExecute options;
    options.set_id(fileId);
    options.set_wait(wait);
    options.set_wait_minutes(waitMinutes);
    options.set_dos_window(dosWindow);
    for (const QString& argument : arguments)
        options.add_arguments(argument.toStdString());
    for (auto it = environment.constBegin(); it != environment.constEnd(); ++it) {
        gpb_client::EnvironmentVariable* variable = options.add_env_variables();
        variable->set_name(it.key().toStdString());
        variable->set_value(it.value().toStdString());
    }
    return options;
}

QString joinedArguments(const FileToExecute& options)
{
    QStringList arguments;
    for (const std::string& argument : options.arguments())
        arguments.append(QString::fromStdString(argument));
    return arguments.join(QLatin1Char(' '));
}

// One element of "exec"; the flags are written as the integers 0 and 1.
QVariantMap oldExecElement(quint32 fileId, bool wait, const QVariant& waitMinutes, const QString& arguments, bool dosWindow)
{
    QVariantMap element;
    element.insert(kFSPExecutableWaitToFinishID, int(wait ? 1 : 0));
    element.insert(kFSPExecutableWaitTimeID, waitMinutes);
    element.insert(kFSPExectuableLaunchArgumentStringID, arguments);
    element.insert(kFSPExecutableLogOutput, int(dosWindow ? 1 : 0));
    element.insert(kFSPExectuableFileID, fileId);
    return element;
}

quint32 elementId(const QVariant& element)
{
    const QVariant id = element.toMap().value(kFSPExectuableFileID);
    return isNumeric(id) ? id.toUInt() : 0;
}

} // namespace

// Phases.

QList<ActivationState> FilesetPropertyTools::activationStateList() { return phaseNames().keys(); }

QString FilesetPropertyTools::activationStateName(ActivationState state)
{
    switch (state) {
    case kActivationStateRequirements:
        return QCoreApplication::translate("QObject", "Requirement Scripts");
    case kActivationStatePreflight:
        return QCoreApplication::translate("QObject", "Preflight Scripts");
    case kActivationStateActivation:
        return QCoreApplication::translate("QObject", "Activation Scripts");
    case kActivationStatePostflight:
        return QCoreApplication::translate("QObject", "Postflight Scripts");
    case kActivationStateVerification:
        return QCoreApplication::translate("QObject", "Verification Scripts");
    case kActivationStatePreUninstallation:
        return QCoreApplication::translate("QObject", "Pre-Uninstallation Scripts");
    case kActivationStatePostUninstallation:
        return QCoreApplication::translate("QObject", "Post-Uninstallation Scripts");
    case kActivationStatePackageInstallerScript:
        return QCoreApplication::translate("QObject", "Package Installer Script");
    default:
        return QString();
    }
}

QString FilesetPropertyTools::activationStateToString(ActivationState state) { return phaseNames().value(state); }

QString FilesetPropertyTools::key(ActivationState state)
{
    switch (state) {
    case kActivationStateRequirements:
        return requirementScriptsKey;
    case kActivationStatePreflight:
        return preflightScriptsKey;
    case kActivationStateActivation:
        return activationScriptsKey;
    case kActivationStatePostflight:
        return postflightScriptsKey;
    case kActivationStateVerification:
        return verificationScriptsKey;
    case kActivationStatePreUninstallation:
        return preUninstallationScriptsKey;
    case kActivationStatePostUninstallation:
        return postUninstallationScriptsKey;
    default:
        return QString();
    }
}

// Reading.

bool FilesetPropertyTools::containsActivationStates(const PListDocument& doc)
{
    return doc.contains(activationScriptsKey);
}

bool FilesetPropertyTools::getExecuteFilesForActivationState(ActivationState state, const PListDocument& doc,
                                                             FileToExecuteArray& array)
{
    return decodePhase(state, doc, array);
}

bool FilesetPropertyTools::getNewExecOptionsFromFilesetProperties(const PListDocument& doc, ExecuteFileMap& map)
{
    FileToExecuteArray array;
    if (!messageValue(doc, kFSExecutableFiles, array))
        return false;
    for (const FileToExecute& entry : array.filestoexecute())
        map.insert(entry.id(), entry);
    return true;
}

void FilesetPropertyTools::getOldExecOptionsFromFilesetProperties(const PListDocument& doc, ExecuteFileMap& map)
{
    for (const QVariant& value : listValue(doc, fileExecKey)) {
        const QVariantMap element = value.toMap();
        const PListDocument fields(element);
        const quint32 id = unsignedValue(fields, kFSPExectuableFileID);
        FileToExecute entry;
        entry.set_id(id);
        // Unlike the message's default, an element without "wait" does not wait.
        entry.set_wait(truthValue(fields, kFSPExecutableWaitToFinishID));
        entry.set_wait_minutes(qint32(integerValue(fields, kFSPExecutableWaitTimeID)));
        entry.set_dos_window(truthValue(fields, kFSPExecutableLogOutput));
        const QStringList arguments =
            stringValue(fields, kFSPExectuableLaunchArgumentStringID).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& argument : arguments)
            entry.add_arguments(argument.toStdString());
        map.insert(id, entry);
    }
}

FilesetPropertyTools::ExecuteFileMap FilesetPropertyTools::parseExecuteFileData(const PListDocument& doc)
{
    ExecuteFileMap map;
    if (getNewExecOptionsFromFilesetProperties(doc, map))
        return map;
    map.clear();
    getOldExecOptionsFromFilesetProperties(doc, map);
    return map;
}

void FilesetPropertyTools::parseExecuteFileData(const PListDocument& doc, FileToExecuteArray& array,
                                                ActivationState state)
{
    if (containsActivationStates(doc)) {
        getExecuteFilesForActivationState(state, doc, array);
        return;
    }
    if (state != kActivationStateActivation)
        return;
    const ExecuteFileMap map = parseExecuteFileData(doc);
    for (const FileToExecute& entry : map)
        *array.add_filestoexecute() = entry;
}

void FilesetPropertyTools::getExecuteDataForFile(quint32 fileId, const PListDocument& doc, FileToExecute& out)
{
    const ExecuteFileMap map = parseExecuteFileData(doc);
    const auto it = map.constFind(fileId);
    if (it != map.constEnd())
        out.MergeFrom(it.value());
}

void FilesetPropertyTools::getExecuteDataForFile(quint32 fileId, const PListDocument& doc, FileToExecute& out,
                                                 ActivationState state)
{
    if (!containsActivationStates(doc)) {
        getExecuteDataForFile(fileId, doc, out);
        return;
    }
    FileToExecuteArray array;
    if (!decodePhase(state, doc, array))
        return;
    for (const FileToExecute& entry : array.filestoexecute()) {
        if (entry.id() == fileId) {
            out.MergeFrom(entry);
            return;
        }
    }
}

ActivationState FilesetPropertyTools::getActivationStateForFileId(const PListDocument& doc, quint32 fileId)
{
    if (!containsActivationStates(doc))
        return kActivationStateActivation;
    for (ActivationState state : activationStateList()) {
        FileToExecuteArray array;
        if (!decodePhase(state, doc, array))
            continue;
        for (const FileToExecute& entry : array.filestoexecute()) {
            if (entry.id() == fileId)
                return state;
        }
    }
    return kActivationStateActivation;
}

bool FilesetPropertyTools::getEmbeddedScripts(const PListDocument& doc, EmbeddedScriptMap& scripts)
{
    scripts.clear();
    const QVariant value = doc.value(embeddedScriptsKey);
    if (value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap entries = value.toMap();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const QString& key = it.key();
        // Decimal digits only: toUInt alone would also take white space and a sign.
        bool ok = !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        const quint32 fileId = ok ? key.toUInt(&ok, 10) : 0;
        if (!ok) {
            qDebug() << "Invalid file ID" << key << "in the script contents property. Ignoring the entry.";
            continue;
        }
        gpb_client::EmbeddedScript script;
        if (it.value().typeId() != QMetaType::QByteArray || !HX::gpbFromBytes(script, it.value().toByteArray())) {
            qDebug() << "Invalid contents for file ID" << fileId << "in the script contents property. Ignoring the entry.";
            continue;
        }
        scripts.insert(fileId, script);
    }
    return true;
}

// Writing.

void FilesetPropertyTools::setExecuteFilesForActivationState(ActivationState state, PListDocument& doc,
                                                             const FileToExecuteArray& array)
{
    storePhase(state, doc, array);
}

void FilesetPropertyTools::setExecuteFileData(const FileToExecuteArray& array, PListDocument& doc)
{
    setMessageValue(doc, kFSExecutableFiles, array);
    QVariantList exec;
    for (const FileToExecute& entry : array.filestoexecute()) {
        exec.append(oldExecElement(entry.id(), entry.wait(), entry.wait_minutes(), joinedArguments(entry),
                                   entry.dos_window()));
    }
    doc.insert(kFSPExectuablePropertyArrayID, exec);
}

void FilesetPropertyTools::setExecuteFileData(const ExecuteFileMap& map, PListDocument& doc)
{
    removeExecOptions(doc);
    for (const FileToExecute& entry : map)
        setExecOptionsForFile(entry, doc);
}

void FilesetPropertyTools::removeExecOptions(PListDocument& doc)
{
    doc.remove(kFSExecutableFiles);
    doc.remove(kFSPExectuablePropertyArrayID);
}

void FilesetPropertyTools::setExecOptionsForFile(const FileToExecute& options, PListDocument& doc)
{
    QStringList arguments;
    for (const std::string& argument : options.arguments())
        arguments.append(QString::fromStdString(argument));
    // A later variable of the same name wins.
    QMap<QString, QString> environment;
    for (const gpb_client::EnvironmentVariable& variable : options.env_variables())
        environment.insert(QString::fromStdString(variable.name()), QString::fromStdString(variable.value()));
    setExecOptionsForFile(options.id(), options.wait(), options.wait_minutes(), arguments, environment,
                          options.dos_window(), doc);
}

void FilesetPropertyTools::setExecOptionsForFile(quint32 fileId, bool wait, qint32 waitMinutes,
                                                 const QStringList& arguments,
                                                 const QMap<QString, QString>& environment, bool dosWindow,
                                                 PListDocument& doc)
{
    const FileToExecute options = makeOptions(fileId, wait, waitMinutes, arguments, environment, dosWindow);
    FileToExecuteArray array;
    if (!messageValue(doc, kFSExecutableFiles, array))
        array.Clear();
    putEntry(array, options);
    setMessageValue(doc, kFSExecutableFiles, array);
    setOldExecOptionsForFile(fileId, wait, quint32(waitMinutes), arguments.join(QLatin1Char(' ')), dosWindow, doc);
}

void FilesetPropertyTools::setExecOptionsForFile(quint32 fileId, bool wait, qint32 waitMinutes,
                                                 const QStringList& arguments,
                                                 const QMap<QString, QString>& environment, bool dosWindow,
                                                 PListDocument& doc, ActivationState state)
{
    if (!containsActivationStates(doc)) {
        setExecOptionsForFile(fileId, wait, waitMinutes, arguments, environment, dosWindow, doc);
        return;
    }
    FileToExecuteArray array;
    if (!decodePhase(state, doc, array))
        return;
    putEntry(array, makeOptions(fileId, wait, waitMinutes, arguments, environment, dosWindow));
    storePhase(state, doc, array);
    // The older keys mirror the activation list.
    if (state == kActivationStateActivation)
        setExecuteFileData(array, doc);
}

void FilesetPropertyTools::setOldExecOptionsForFile(quint32 fileId, bool wait, quint32 waitMinutes,
                                                    const QString& arguments, bool dosWindow, PListDocument& doc)
{
    const QVariantMap element = oldExecElement(fileId, wait, waitMinutes, arguments, dosWindow);
    QVariantList exec = listValue(doc, fileExecKey);
    bool replaced = false;
    for (QVariant& existing : exec) {
        if (elementId(existing) == fileId) {
            existing = element;
            replaced = true;
        }
    }
    if (!replaced)
        exec.append(element);
    doc.insert(fileExecKey, exec);
}

bool FilesetPropertyTools::deleteExecuteDataForFile(quint32 fileId, PListDocument& doc)
{
    return deleteExecuteDataForFiles(QSet<quint32>{fileId}, doc);
}

bool FilesetPropertyTools::deleteExecuteDataForFiles(const QSet<quint32>& fileIds, PListDocument& doc)
{
    bool changed = false;
    ExecuteFileMap map = parseExecuteFileData(doc);
    bool mapChanged = false;
    for (quint32 fileId : fileIds)
        mapChanged = map.remove(fileId) > 0 || mapChanged;
    if (mapChanged) {
        setExecuteFileData(map, doc);
        changed = true;
    }

    const auto named = [&fileIds](quint32 id) { return fileIds.contains(id); };
    for (ActivationState state : activationStateList()) {
        FileToExecuteArray array;
        if (decodePhase(state, doc, array) && removeEntries(array, named)) {
            storePhase(state, doc, array);
            changed = true;
        }
    }

    EmbeddedScriptMap scripts;
    if (getEmbeddedScripts(doc, scripts)) {
        bool scriptsChanged = false;
        for (quint32 fileId : fileIds)
            scriptsChanged = scripts.remove(fileId) > 0 || scriptsChanged;
        if (scriptsChanged) {
            setEmbeddedScripts(doc, scripts);
            changed = true;
        }
    }
    return changed;
}

bool FilesetPropertyTools::moveExecuteDataToAnotherFile(quint32 sourceId, quint32 targetId, PListDocument& doc)
{
    return updateExecuteFiles(QMap<quint32, quint32>{{sourceId, targetId}}, doc, false);
}

bool FilesetPropertyTools::updateExecuteFiles(const QMap<quint32, quint32>& idMap, PListDocument& doc,
                                              bool dropUnmapped)
{
    bool changed = false;
    for (ActivationState state : activationStateList()) {
        FileToExecuteArray array;
        if (!decodePhase(state, doc, array))
            continue;
        bool phaseChanged = false;
        FileToExecuteArray collected;
        for (FileToExecute& entry : *array.mutable_filestoexecute()) {
            const auto it = idMap.constFind(entry.id());
            if (it == idMap.constEnd())
                continue;
            if (it.value() != entry.id()) {
                entry.set_id(it.value());
                phaseChanged = true;
            }
            if (dropUnmapped)
                *collected.add_filestoexecute() = entry;
        }
        if (phaseChanged || dropUnmapped) {
            storePhase(state, doc, dropUnmapped ? collected : array);
            changed = true;
        }
    }

    // The older layouts are renumbered all at once, so that swapping two IDs swaps their
    // options; where a renumbered entry lands on the ID of one that keeps its own, the
    // renumbered one wins.
    const ExecuteFileMap old = parseExecuteFileData(doc);
    ExecuteFileMap kept;
    ExecuteFileMap moved;
    for (auto it = old.constBegin(); it != old.constEnd(); ++it) {
        const auto target = idMap.constFind(it.key());
        if (target == idMap.constEnd()) {
            if (dropUnmapped)
                changed = true;
            else
                kept.insert(it.key(), it.value());
            continue;
        }
        FileToExecute entry = it.value();
        if (target.value() != it.key()) {
            entry.set_id(target.value());
            changed = true;
        }
        moved.insert(target.value(), entry);
    }
    for (auto it = moved.constBegin(); it != moved.constEnd(); ++it)
        kept.insert(it.key(), it.value());
    setExecuteFileData(kept, doc);
    return changed;
}

bool FilesetPropertyTools::moveFileExecuteData(quint32 fileId, PListDocument& sourceDoc, PListDocument& targetDoc)
{
    bool moved = false;
    for (ActivationState state : activationStateList()) {
        FileToExecuteArray source;
        if (!decodePhase(state, sourceDoc, source))
            continue;
        FileToExecuteArray taken;
        for (const FileToExecute& entry : source.filestoexecute()) {
            if (entry.id() == fileId)
                *taken.add_filestoexecute() = entry;
        }
        if (taken.filestoexecute_size() == 0)
            continue;
        removeEntries(source, [fileId](quint32 id) { return id == fileId; });
        storePhase(state, sourceDoc, source);
        FileToExecuteArray target;
        decodePhase(state, targetDoc, target);
        for (const FileToExecute& entry : taken.filestoexecute())
            *target.add_filestoexecute() = entry;
        storePhase(state, targetDoc, target);
        moved = true;
    }

    ExecuteFileMap map = parseExecuteFileData(sourceDoc);
    const auto it = map.constFind(fileId);
    if (it == map.constEnd())
        return moved;
    setExecOptionsForFile(it.value(), targetDoc);
    map.remove(fileId);
    setExecuteFileData(map, sourceDoc);
    return true;
}

void FilesetPropertyTools::setEmbeddedScripts(PListDocument& doc, const EmbeddedScriptMap& scripts)
{
    QVariantMap entries;
    for (auto it = scripts.constBegin(); it != scripts.constEnd(); ++it)
        entries.insert(QString::number(it.key()), HX::gpbToBytes(it.value()));
    doc.insert(embeddedScriptsKey, entries);
}

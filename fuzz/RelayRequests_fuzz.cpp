// The relay's readers of what clients send and what it keeps: the download-all work-item
// records and their check against the data folder, a held fileset container, the
// fileset-properties request, and the monitor's miniXML and JSON documents. The first byte
// picks the reader.
#include "FuzzSupport.h"

#include "core/fileset/FilesetContainerReader.h"
#include "core/foundation/ServingSettings.h"
#include "core/relay/DravikMonitorJson.h"
#include "core/relay/FilesetContainerCache.h"
#include "core/relay/ServerWorkItemNetwork.h"
#include "core/foundation/DataFilePaths.h"
#include "core/transport/GPBUtilities.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Cuts the bytes into records, checks the byte-order conversion on each, then runs the whole list
// through both forms of the worker.
void records(const QByteArray& bytes)
{
    std::vector<HX::ServerWorkItemNetwork> list;
    // A tail shorter than one record is dropped: two records' worth of bytes plus one gives two
    // records.
    for (qsizetype at = 0; at + HX::ServerWorkItemNetwork::kSize <= bytes.size(); at += HX::ServerWorkItemNetwork::kSize) {
        HX::ServerWorkItemNetwork record;
        // The bytes carry no promise of alignment, so they are copied into a record, not cast to
        // one.
        std::memcpy(&record, bytes.constData() + at, sizeof record);
        HX::ServerWorkItemNetwork copy = record;
        // Converting to host order and back must restore every byte. The list then gets the record
        // as it was read, not the converted copy.
        copy.ntoh();
        copy.hton();
        if (std::memcmp(&copy, &record, sizeof record) != 0)
            __builtin_trap();
        list.push_back(record);
    }
    for (bool listForm : {true, false}) {
        quint32 number = 0, version = 0;
        char fork = 0;
        std::vector<MissingFileInfo> missing;
        const qint16 result =
            workerThreadFindAllFilesInList(list, &number, &version, &fork, missing, listForm, HX::ServerWorkItem());
        // A server never asks again later, and reports missing files only with -1.
        if (result != 0 && result != -1)
            __builtin_trap();
        if (!listForm && !missing.empty())
            __builtin_trap();
        // In list form, -1 and a non-empty list of missing files go together: neither may occur
        // without the other.
        if (listForm && (result == -1) != !missing.empty())
            __builtin_trap();
    }
}

void container(const QByteArray& bytes)
{
    // The path depends on gDataFolderPath, which the entry point sets before any reader runs. The
    // id is fixed at 1, so each input overwrites the last one's file.
    const QString path = HX::getFilesetRevisionContainerFilePath(1, gDataFolderPath);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return;
    // Closing flushes the buffered bytes, so both readers below see the whole container.
    file.close();
    std::vector<InfoBlock> out;
    const int result = HXBProcessFilesetContainer(1, 1, out, false, HX::ServerWorkItem());
    // Results run from -5 to 0, and blocks may be left in out only with 0, -1 or -5: a result of
    // -3 with one block traps.
    if (result < -5 || result > 0 || (result != 0 && result != -5 && result != -1 && !out.empty()))
        __builtin_trap();
    try {
        (void)FilesetContainerReader(1, path).extractProperties();
    } catch (const std::runtime_error&) {
    }
}

void properties(const QByteArray& bytes)
{
    gpb_server::FilesetPropertiesList request;
    if (!HX::GPBUtilities::parseMessage(request, bytes))
        return;
    FilesetPropertiesSharedReply::Key key;
    for (const auto& property : request.fs_property())
        key.emplace(property.id(), property.version());
    gpb_server::FilesetPropertiesList reply;
    // The count is compared with the key and not with the request, so repeats that Key merges do
    // not count as missing.
    if (!HX::GPBUtilities::parseMessage(reply, FilesetPropertiesSharedReply::serializePropertiesList(key, HX::ServerWorkItem()))
        || size_t(reply.fs_property_size()) != key.size())
        __builtin_trap();
}

void monitor(const QByteArray& bytes)
{
    for (bool status : {true, false}) {
        const QJsonObject first = status ? DravikMonitorJson::statusToJson(bytes) : DravikMonitorJson::preferencesToJson(bytes);
        const QByteArray written =
            status ? DravikMonitorJson::statusFromJson(first) : DravikMonitorJson::preferencesFromJson(first);
        const QJsonObject again =
            status ? DravikMonitorJson::statusToJson(written) : DravikMonitorJson::preferencesToJson(written);
        const QJsonObject third = status ? DravikMonitorJson::statusToJson(
                                               DravikMonitorJson::statusFromJson(again))
                                         : DravikMonitorJson::preferencesToJson(
                                               DravikMonitorJson::preferencesFromJson(again));
        // The first reading may lose or normalise parts of the raw bytes, so it is not compared;
        // from the second reading on, writing and reading again must change nothing.
        if (third != again)
            __builtin_trap();
    }
    const QJsonDocument json = QJsonDocument::fromJson(bytes);
    if (json.isObject()) {
        (void)DravikMonitorJson::validatePreferences(json.object());
        (void)DravikMonitorJson::preferencesFromJson(json.object());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static folder lives until the process exits, so the path stored in the global on the
    // first call stays valid for later inputs.
    static QTemporaryDir folder;
    if (gDataFolderPath.isEmpty()) {
        gDataFolderPath = folder.path();
        QDir().mkpath(gDataFolderPath + QStringLiteral("/FILESETS"));
    }
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    // The remainder gives every byte a reader: 6 leaves 2 and picks properties.
    switch (data[0] % 4) {
    case 0:
        records(bytes);
        break;
    case 1:
        container(bytes);
        break;
    case 2:
        properties(bytes);
        break;
    default:
        monitor(bytes);
        break;
    }
    return 0;
}

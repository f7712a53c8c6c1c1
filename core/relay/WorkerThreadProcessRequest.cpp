/*
 * Answers one request on a worker's thread, choosing by request code between a list of fileset
 * properties, a batch of fileset files and a single file. A DravikReply header goes out first and
 * raw bytes follow it, with no framing between the files of a batch. File data is sent in chunks
 * of at most kChunk bytes, and files sent to their end are counted through statusAddFileServed. A
 * failure is logged and ends the handler early; the socket is not closed here.
 */
#include "core/relay/WorkerThreadProcessRequest.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/foundation/CRC32.h"
#include "core/foundation/DataFilePaths.h"
#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ServingSettings.h"
#include "core/relay/FilesetContainerCache.h"
#include "core/relay/ServerFileMap.h"
#include "core/relay/StatusModule.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/GPBUtilities.h"
#include "core/transport/SslSocket.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <vector>

using namespace HX::dravik;

namespace {

constexpr qint64 kChunk = 524288;

void countRequest(const char* name, const char* help)
{
    Monitoring::Builder<Monitoring::Counter> builder(name);
    builder.Help(help);
    Monitoring::Counter(builder.create().Add({})).increment();
}

QString peerAddress(HX::SslSocket* socket)
{
    return socket ? socket->peerAddress().toString() : QString();
}

// Fills the fields the replies have in common. Callers add the content length and the extra
// fields, and one of them overwrites replierPlatform to report a missing file.
DravikReply replyHeader(const HX::ServerWorkItem& item, DravikReply::REPLY_VERSION version, qint16 result)
{
    DravikReply reply(version);
    reply.requestCode = item.requestCode;
    reply.alwaysOne = 1;
    reply.result = result;
    reply.replierPlatform = clientPlatformTypeFromSystemVersion();
    return reply;
}

// The path of what the item asks for; empty for a fork that names no file.
QString servedPath(const HX::ServerWorkItem& item, quint32 fileNumber, quint32 version, char fork)
{
    // The version matters for fork F with cacheCallbacks set; the other paths are formed from the
    // file number alone, or from number and fork.
    switch (fork) {
    case 'D':
    case 'R':
        return HX::getDataFilePath(fileNumber, fork, gDataFolderPath);
    case 'F':
        return item.cacheCallbacks ? HX::getFilesetRevisionContainerDravikFilePath(fileNumber, version, gDataFolderPath)
                                   : HX::getFilesetRevisionContainerFilePath(fileNumber, gDataFolderPath);
    default:
        return QString();
    }
}

void sendAllFilesetProperties(HX::ServerWorkItem& item)
{
    HX::SslSocket* socket = item.socket;
    if (!socket) {
        LOG_FATAL("%1 was called without a valid socket.", "workerThreadSendAllFilesetProperties");
        return;
    }
    const QString from = socket->getTransportAddrString();
    LOG_DEBUG("workerThreadSendAllFilesetProperties. request from %1", from);
    // For this request fileNumber carries the byte length of the body that follows the request.
    const qint64 length = item.fileNumber;
    // The body grows with the bytes that arrive, so a length that lies costs no memory.
    QByteArray body;
    qint64 read = 0;
    while (read < length) {
        // A length of 1200000 is read in steps of 524288, 524288 and 151424 bytes.
        const qint64 step = std::min<qint64>(length - read, kChunk);
        body.resize(static_cast<qsizetype>(read + step));
        const qint64 n = socket->readRawData(body.data() + read, step);
        if (n <= 0)
            break;
        read += n;
        // A short read ends the loop, and the length check below then rejects the incomplete body
        // instead of parsing it.
        if (n < step)
            break;
    }
    if (read != length) {
        LOG_FATAL("workerThreadSendAllFilesetProperties. request from %1 failed to read request, expected: %2, read: %3",
                  from, length, read);
        return;
    }
    gpb_server::FilesetPropertiesList request;
    if (!HX::GPBUtilities::parseMessage(request, body)) {
        LOG_FATAL("Could not parse request from %1", from);
        return;
    }
    QByteArray bytes;
    {
        // The scope destroys the shared reply object before the socket writes, which may take
        // long; the bytes stay in the outer variable.
        FilesetPropertiesSharedReply shared(request, item);
        bytes = shared.reply();
    }
    DravikReply reply = replyHeader(item, DravikReply::REPLY_VERSION_2, 0);
    reply.contentLength = static_cast<quint32>(bytes.size());
    const int written = socket->write(reply);
    // A header that went out incompletely must not be followed by the body, because the client
    // could not tell where the body starts.
    if (written != reply.wireSize()) {
        LOG_FATAL("workerThreadSendAllFilesetProperties. reply to %1 failed to send reply: %2, sent: %3", from,
                  reply.wireSize(), written);
        return;
    }
    if (bytes.isEmpty())
        return;
    const qint64 sent = socket->writeRawData(bytes.constData(), bytes.size());
    if (sent < 0 || sent != bytes.size())
        LOG_FATAL("workerThreadSendAllFilesetProperties. reply to %1 failed to send return list: %2, sent: %3", from,
                  bytes.size(), sent);
}

// Layout in big-endian order: a 4-byte count, then 9 bytes per file for number, version and fork.
// Three missing files give 4 + 3 * 9 = 31 bytes.
QByteArray missingFilesList(const std::vector<MissingFileInfo>& missing)
{
    QByteArray list;
    QDataStream out(&list, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << qint32(missing.size());
    for (const MissingFileInfo& file : missing)
        out << qint32(file.fileNumber) << qint32(file.version) << qint8(file.fork);
    return list;
}

// Sends one record's bytes; false ends the serving of the request.
bool serveRecord(HX::SslSocket* socket, const HX::ServerWorkItem& item, HX::ServerWorkItemNetwork& record,
                 std::vector<char>& buffer)
{
    const QString peer = peerAddress(socket);
    const QString path = servedPath(item, record.fileNum, record.fileVersion, record.fork);
    if (path.isEmpty()) {
        LOG_INFO(" fileNum '%1', fork '%2' - failed to form a path for the requested file from %3", record.fileNum,
                 record.fork, peer);
        return false;
    }
    HXFileMetadata metadata(path);
    metadata.readBasicData();
    if (!metadata.exists || metadata.isDirectory) {
        LOG_INFO("failed to stat file:%1 in sendAllFileset files", path);
        // The file is gone from disk, so its entry is removed from the map as well.
        HX::ServerFileMap::remove(record.fileNum, record.fork);
        return false;
    }
    const qint64 total = static_cast<qint64>(metadata.dataSize + metadata.resourceForkSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_INFO("failed to open file:%1 in sendAllFileset files", path);
        return false;
    }
    // The client reads its records' bytes back to back: an offset it cannot be served from
    // would shift every later file, so the connection ends here.
    if (record.fileOffset < 0 || (total != 0 && total < record.fileOffset)) {
        LOG_FATAL(QCoreApplication::translate("HX", "assert: (0 == fileSize || fileNum.fileOffset <= fileSize). "
                                                    "filesize:%1. fileOffset:%2"),
                  total, static_cast<long long>(record.fileOffset));
        return false;
    }
    // With 1000 bytes in total, offset 400 leaves 600 to send, and offset 1000 leaves none, which
    // still counts as success.
    qint64 remaining = total - record.fileOffset;
    if (record.fileOffset != 0 && !file.seek(record.fileOffset)) {
        LOG_INFO("error reading file %1%2 from disk", record.fileNum, record.fork);
        return false;
    }
    LOG_TRACE("about to serve fileID:%1, fork:%2 offset:%3 size:%4", record.fileNum, record.fork,
              static_cast<long long>(record.fileOffset), static_cast<long long>(record.fileSize));
    bool ok = true;
    while (remaining > 0) {
        const qint64 chunk = std::min(remaining, kChunk);
        // The buffer must hold kChunk bytes; sendAllFilesetFiles allocates it once for all
        // records. A short read is a failure, since the client expects the full number of bytes.
        if (file.read(buffer.data(), chunk) != chunk) {
            LOG_INFO("error reading file %1%2 from disk", record.fileNum, record.fork);
            ok = false;
            break;
        }
        remaining -= chunk;
        if (socket->writeRawData(buffer.data(), chunk) != chunk) {
            LOG_INFO("error %1 while trying to send file data %2%3 to %4, total size: %5, remaining size to send:%6",
                     static_cast<int>(socket->error()), record.fileNum, record.fork, peer, total, remaining);
            record.print();
            ok = false;
            break;
        }
    }
    LOG_TRACE("FileID:%1 was just downloaded to %2", record.fileNum, peer);
    // The whole file size is counted, also when sending began at an offset.
    if (ok)
        statusAddFileServed(static_cast<quint64>(total));
    return ok;
}

void sendAllFilesetFiles(HX::ServerWorkItem& item)
{
    HX::SslSocket* socket = item.socket;
    if (!socket) {
        LOG_FATAL("%1 was called without a valid socket.", "workerThreadSendAllFilesetFiles");
        return;
    }
    // A batch request has no start offset of its own, so the item's offset serves as a flag: 1
    // asks for all missing files in one list, other values for a single missing file in the
    // header.
    const bool listForm = item.offset == 1;
    countRequest("filesets_files_count_requests", "total count of download files requests from server");
    LOG_TRACE("Dravik can handle all missing files IDs together: %1", listForm);
    const QString from = socket->getTransportAddrString();
    LOG_DEBUG("workerThreadSendAllFilesetFiles. enter. numberOfFiles:%1. thread:%2. addr :%3", item.fileNumber,
              QString::number(reinterpret_cast<quintptr>(socket->thread())), from);

    // Here fileNumber is the number of records that follow, not a file's number.
    const quint32 count = item.fileNumber;
    std::vector<HX::ServerWorkItemNetwork> records;
    // Records are read in bounded batches, so a count that lies costs no more memory than
    // the bytes that really arrive.
    constexpr quint32 kBatch = 4096;
    qint64 bytesRead = 0;
    for (quint32 done = 0; done < count;) {
        // A count of 10000 is read as 4096, 4096 and 1808 records.
        const quint32 n = std::min(kBatch, count - done);
        const size_t at = records.size();
        records.resize(at + n);
        const qint64 want = qint64(n) * HX::ServerWorkItemNetwork::kSize;
        // The bytes land directly in the structs, so kSize has to match their size in memory. The
        // fields stay in network byte order until ntoh() is called.
        const qint64 got = socket->readRawData(&records[at], want);
        if (got > 0)
            bytesRead += got;
        if (got != want) {
            LOG_FATAL("workerThreadSendAllFilesetFiles: Illegal download Fileset packet received from %1, error: %2, "
                      "bytesRead:%3",
                      from, socket->errorString(), bytesRead);
            return;
        }
        done += n;
    }

    LOG_DEBUG("about send :%1 files to %2", count, from);
    quint32 missingNumber = 0;
    quint32 missingVersion = 0;
    char missingFork = 0;
    std::vector<MissingFileInfo> missing;
    // All records are looked up before anything is sent, because the result belongs in the header
    // that precedes the file data. They are passed on still in network byte order.
    const qint16 result =
        workerThreadFindAllFilesInList(records, &missingNumber, &missingVersion, &missingFork, missing, listForm, item);
    LOG_DEBUG("workerThreadSendAllFilesetFiles: about to send reply: %1 to %2", result, from);

    DravikReply reply = replyHeader(item, DravikReply::REPLY_VERSION_2, result);
    QByteArray list;
    if (result == kDravikMissing) {
        if (listForm) {
            list = missingFilesList(missing);
            LOG_FATAL("%1 files cannot be found for request download all fileset files", int(missing.size()));
            for (const MissingFileInfo& file : missing)
                LOG_TRACE("Client: %1 requested fileset file: %2 %3 not found", from, file.fileNumber, file.fork);
            // Must be set before the header is written below, as it tells the client how many list
            // bytes follow.
            reply.contentLength = static_cast<quint32>(list.size());
        } else {
            // Without the list form the header itself names one missing file: the platform byte
            // carries its fork, extra1 its number and extra2 its version.
            reply.replierPlatform = static_cast<quint8>(missingFork);
            reply.extra1 = missingNumber;
            reply.extra2 = missingVersion;
            LOG_FATAL("Client: %1 requested fileset file: %2 %3 not found", from, missingNumber, missingFork);
        }
    }
    const int written = socket->write(reply);
    if (written != reply.wireSize()) {
        LOG_INFO("error: %1 while sending DRAVIK_RESPONSE_2 to %2", socket->errorString(), from);
        return;
    }
    if (result == kDravikMissing && listForm) {
        LOG_INFO("Sending information about missing files in one message");
        socket->writeRawData(list.constData(), list.size());
        return;
    }
    // Other results, and a missing file without the list form, end with the header alone.
    if (result != kDravikFound)
        return;

    std::vector<char> buffer(kChunk);
    for (HX::ServerWorkItemNetwork record : records) {
        // The loop variable is a copy, so the conversion leaves the stored record in network
        // order; converting the same record twice would swap it back on a little-endian machine.
        record.ntoh();
        // A record with size 0 contributes no bytes to the stream, so its file is not even opened.
        if (record.fileSize == 0)
            continue;
        // The first failure drops the remaining records too, since the client would take their
        // bytes for those of the failed file.
        if (!serveRecord(socket, item, record, buffer))
            break;
    }
    LOG_DEBUG("workerThreadSendAllFilesetFiles. finished sending to %1", from);
}

// Sends a header and then the file from the requested offset. A missing file gets a header with
// kDravikMissing, or no reply at all when cacheCallbacks is set; an unknown fork, a negative
// offset or a directory also gets no reply.
void sendSingleFile(HX::ServerWorkItem& item)
{
    HX::SslSocket* socket = item.socket;
    const char fork = item.fork;
    if (fork == 'F')
        countRequest("filesets_fileset_container_count_requests",
                     "total count of download fileset container requests from server");
    const QString path = servedPath(item, item.fileNumber, item.version, fork);
    const QString peer = socket ? socket->getTransportAddrString() : QStringLiteral("<null socket>");
    if (path.isEmpty()) {
        LOG_INFO("for socket '%1' / '%2', fileNum '%3', version '%4', fork '%5' - failed to form a path for the "
                 "requested file",
                 socket ? static_cast<long long>(socket->socketDescriptor()) : 0LL, socket ? peer : QString(),
                 item.fileNumber, item.version, fork);
        return;
    }
    // A negative offset would make the remaining count larger than the file and than the buffer
    // sized from it.
    if (item.offset < 0) {
        LOG_INFO("for socket '%1' / '%2', fileNum '%3', fork '%4' - refused a negative start offset %5",
                 socket ? static_cast<long long>(socket->socketDescriptor()) : 0LL, peer, item.fileNumber, fork,
                 static_cast<long long>(item.offset));
        return;
    }
    DravikReply reply = replyHeader(item, DravikReply::REPLY_VERSION_2, 0);
    reply.setReplyVersion(item.replyMarker == 10 ? DravikReply::REPLY_VERSION_1 : DravikReply::REPLY_VERSION_2);

    HXFileMetadata metadata(path);
    metadata.readBasicData();
    qint64 size = 0;
    bool found = true;
    if (!metadata.exists) {
        LOG_INFO("WorkerThreadProcessRequest() couldn't find file: %1, requested by: %2", path, peer);
        if (item.cacheCallbacks)
            return;
        reply.result = kDravikMissing;
        found = false;
    } else if (metadata.isDirectory) {
        LOG_INFO("WorkerThreadProcessRequest(): unsupported request for directory: %1, requested by: %2", path, peer);
        return;
    } else {
        size = static_cast<qint64>(metadata.dataSize);
        // The 64-bit size is split over two header fields: 5368709120 bytes become contentLength
        // 1073741824 and extra1 1. It is the full size, not reduced by the start offset.
        reply.contentLength = static_cast<quint32>(quint64(size) & 0xFFFFFFFFu);
        reply.extra1 = static_cast<quint32>(quint64(size) >> 32);
        reply.extra3 = getCRCFromCRCFileForFileID(item.fileNumber, fork, gDataFolderPath);
    }
    // Without a socket nothing is written, so the length check ends the function before the
    // unguarded socket calls below.
    const int written = socket ? socket->write(reply) : 0;
    if (written != reply.wireSize()) {
        LOG_INFO("error while trying to write reply. Client connection closed.");
        return;
    }
    // A CRC equal to the stored one means that the client already has this content, so the header
    // suffices and the file is not counted as served. A client CRC of 0 turns the comparison off.
    if (!found || (item.clientCRC != 0 && item.clientCRC == reply.extra3))
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_INFO("error reading file HX%1%2 error:%3", item.fileNumber, fork, file.errorString());
        return;
    }
    // A 2000-byte file needs just a 2000-byte buffer. No chunk can exceed it, because the offset
    // is not negative and the remaining count is thus at most the size.
    std::vector<char> buffer(static_cast<size_t>(std::min(size, kChunk)));
    // An offset past the end gives a negative count, for example 100 - 150 = -50, which skips both
    // the seek and the loop.
    qint64 remaining = size - item.offset;
    if (item.offset != 0 && remaining > 0 && !file.seek(item.offset)) {
        LOG_INFO("error reading file %1%2 from disk", item.fileNumber, fork);
        return;
    }
    while (remaining > 0) {
        // The worker is busy in this loop, so events pending for its thread are handled here,
        // between chunks.
        QCoreApplication::processEvents();
        const qint64 chunk = std::min(remaining, kChunk);
        const qint64 read = file.read(buffer.data(), chunk);
        if (read != chunk) {
            LOG_INFO("error reading file %1%2 from disk", item.fileNumber, fork);
            return;
        }
        remaining -= read;
        const qint64 sent = socket->writeRawData(buffer.data(), read);
        if (sent != read) {
            LOG_INFO("error %1 while trying to send file data %2%3, total size: %4, bytes remaining to be read: %5, "
                     "bytes remaining to be sent: %6, bytes being sent: %7",
                     socket->errorString(), item.fileNumber, fork, size, remaining, read - sent, read);
            return;
        }
    }
    // Reached after the last chunk went out; like the batch path it counts the full size, whatever
    // the start offset.
    statusAddFileServed(static_cast<quint64>(size));
    LOG_DEBUG("workerThreadProcessRequest. exit");
}

} // namespace

// The item must not be null, but its socket may be: the handlers check for that themselves.
void workerThreadProcessRequest(HX::ServerWorkItem* item)
{
    if (item->socket) {
        LOG_TRACE("[%1]:  request %2 socket %3 descriptor %4", "workerThreadProcessRequest",
                  convert4CharToString(item->requestCode), QString::number(reinterpret_cast<quintptr>(item->socket)),
                  static_cast<long long>(item->socket->socketDescriptor()));
        // Set for each request, so a changed gMaxKBps applies from the next one. A negative
        // setting becomes 0 here; a bare cast would turn -1 into 4294967295.
        item->socket->setBandwidthLimit(gMaxKBps > 0 ? static_cast<quint32>(gMaxKBps) : 0);
    }
    switch (item->requestCode) {
    case DR_REQUEST_GET_FS_PROPERTIES_LIST:
        sendAllFilesetProperties(*item);
        break;
    case DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES:
        sendAllFilesetFiles(*item);
        break;
    // Any other code is treated as a single-file request, where the fork decides what is served.
    default:
        sendSingleFile(*item);
        break;
    }
}

/*
 * Runs the server side of the file transfer inside a test process, with its listener on a thread
 * of its own. A connection's header is read by RequestFunctor, which either answers a presence
 * query itself or passes the request to the worker pool, retrying while no worker is free. In
 * relay mode the work item also carries callbacks through which a test scripts missing files and
 * records fetches. These callbacks, the mode and the server singleton are process-wide, so start()
 * and stop() act on state that every TestRelay shares.
 */
#include "support/TestRelay.h"

#include "core/foundation/DataFilePaths.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/MiniXml.h"
#include "core/foundation/ServingSettings.h"
#include "core/relay/Acceptor.h"
#include "core/relay/DravikWriterFromFile.h"
#include "core/relay/SslServer.h"
#include "core/relay/StatusModule.h"
#include "core/relay/WorkerThreadPool.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/HxFunctorBase.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"
#include "core/transport/SslSocket.h"

#include <QDataStream>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <functional>

namespace hxtest {

namespace {

// Guards g_missing and g_fetches; the skip flag and the tick counter are atomics and are read
// without it.
std::mutex g_mutex;
// Keyed by number and fork together: reporting {7, 'D'} leaves {7, 'R'} present.
std::set<std::pair<quint32, char>> g_missing;
std::vector<HX::ServerWorkItem> g_fetches;
std::atomic<bool> g_skipChecks{false};
std::atomic<int> g_loaderTicks{0};
// Written by start() before its listener thread exists, then read for each request.
bool g_relayMode = false;

bool reportAsMissing(const HX::ServerWorkItem& item)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_missing.count({item.fileNumber, item.fork}) != 0;
}

void requestFetch(const HX::ServerWorkItem& item)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fetches.push_back(item);
}

bool skipServerFileCheck(quint32, char)
{
    return g_skipChecks.load();
}

// Tries the dispatch again from the socket's own thread while every worker is busy.
void dispatch(const DravikRequest& request, HX::SslSocket* socket)
{
    HX::ServerWorkItem item;
    item.cacheCallbacks = g_relayMode ? &TestRelay::cacheCallbacks() : nullptr;
    const int result = HX::WorkerThreadPool::prepareForDispatch(request, socket, false, item);
    // The socket is the timer's context object, so a socket destroyed within the 20 ms cancels the
    // retry instead of leaving it a dangling pointer.
    if (result == HX::RETURN_NO_FREE_WORKER)
        QTimer::singleShot(20, socket, [request, socket] { dispatch(request, socket); });
}

// "gFIN": whether the data folder holds the fork or the revision's container; the client asks
// before it downloads from a relay.
void answerPresence(const DravikRequest& request, HX::SslSocket* socket)
{
    // Stays empty for any other subtype, which is then answered with -1 like a file that is
    // absent.
    QString path;
    if (request.subType == 'D' || request.subType == 'R')
        path = HX::getDataFilePath(request.param1, char(request.subType), gDataFolderPath);
    else if (request.subType == 'F')
        path = g_relayMode ? HX::getFilesetRevisionContainerDravikFilePath(request.param1, request.param2, gDataFolderPath)
                           : HX::getFilesetRevisionContainerFilePath(request.param1, gDataFolderPath);
    DravikReply reply(request);
    reply.setReplyVersion(DravikReply::REPLY_VERSION_2);
    reply.result = !path.isEmpty() && QFileInfo(path).isFile() ? 0 : -1;
    socket->write(reply);
    // Pushes the buffered reply out before the connection is closed.
    socket->flush();
    HX::SocketMan::closeAndDeleteSocket(socket);
}

// The request functor: reads the header once it has arrived and hands the request to a
// worker; anything else ends the connection.
class RequestFunctor : public HX::HxFunctorBase {
public:
    int32_t operator()(int32_t code, void* data) override
    {
        if (code != 1 || !data)
            return 0;
        auto* socket = static_cast<HX::SslSocket*>(data);
        // Nothing is consumed and the socket stays open, so a later call finds the header whole.
        if (socket->bytesAvailable() < DravikRequest::kSize)
            return 0;
        DravikRequest request;
        QDataStream stream(socket);
        // Pins the stream encoding, which would otherwise follow the Qt version the tests are
        // built with.
        stream.setVersion(7);
        if (request.fromStream(stream) != DravikRequest::kSize || !request.isValid()) {
            HX::SocketMan::closeAndDeleteSocket(socket);
            return 0;
        }
        // Has to come before the worker check, which closes the connection of any request that
        // needs no worker.
        if (request.requestCode == HX::dravik::DR_REQUEST_FILE_INFO_2) {
            answerPresence(request, socket);
            return 1;
        }
        if (!request.needsWorkerThread()) {
            HX::SocketMan::closeAndDeleteSocket(socket);
            return 0;
        }
        // Detached first, so that later events on this socket do not come back here and get parsed
        // as a second header.
        socket->setFunctor(nullptr);
        dispatch(request, socket);
        return 1;
    }
};

// Counts ticks; work items handed to it are copied and dropped (nothing is routed here).
class LoaderFunctor : public HX::HxFunctorBase {
public:
    int32_t operator()(int32_t code, void*) override
    {
        if (code == 1)
            ++g_loaderTicks;
        return 1;
    }
};

LoaderFunctor g_loader;

} // namespace

const DravikCacheCallbacks& TestRelay::cacheCallbacks()
{
    // Static because work items keep only a pointer to it.
    static const DravikCacheCallbacks callbacks{&reportAsMissing, &requestFetch, &skipServerFileCheck};
    return callbacks;
}

void TestRelay::reportMissing(quint32 fileNumber, char fork)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_missing.insert({fileNumber, fork});
}

void TestRelay::skipServerChecks(bool skip)
{
    g_skipChecks = skip;
}

std::vector<HX::ServerWorkItem> TestRelay::fetchRequests()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_fetches;
}

int TestRelay::loaderTicks()
{
    return g_loaderTicks.load();
}

void TestRelay::resetCallbacks()
{
    // The tick count is left alone, so a test compares loaderTicks() before and after rather than
    // expecting zero.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_missing.clear();
    g_fetches.clear();
    g_skipChecks = false;
}

int TestRelay::writeStatusFile()
{
    QByteArray doc;
    miniXMLCreate(&doc);
    {
        // Held only while the counters are read; the file is written after its release.
        std::lock_guard<std::mutex> lock(gStatusMutex);
        miniXMLAddUint64(&doc, "numFilesServed", gStatusNumFilesServed);
        miniXMLAddUint64(&doc, "numKBServed", gStatusKBServed);
        miniXMLAddUint32(&doc, "serverRejectedSslConnectionCount",
                         static_cast<quint32>(HX::HXSingleton<HX::SslServer>::instance()->rejectedConnections()));
        miniXMLAddUint64(&doc, "numFilesRemaining", gStatusNumFilesRemaining);
        miniXMLAddUint64(&doc, "numKBRemaining", gStatusKBRemaining);
        miniXMLAddUint32(&doc, "dravikLaunchTime", static_cast<quint32>(gDravikLaunchTime));
    }
    miniXMLEndCreation(&doc);
    return miniXMLWriteToFile(&doc, DRAVIK_STATUS_FILE);
}

TestRelay::TestRelay() = default;

TestRelay::~TestRelay()
{
    stop();
}

bool TestRelay::runInListenerThread(const std::function<bool()>& job)
{
    bool result = false;
    // Blocks until the job has run, which is what makes capturing locals by reference sound.
    // Calling this from the listener thread itself would deadlock, and the thread's event loop
    // must be running.
    QMetaObject::invokeMethod(context_, [&] { result = job(); }, Qt::BlockingQueuedConnection);
    return result;
}

bool TestRelay::start(const TestRelayOptions& options, QString* error)
{
    // A relay still running on this object is shut down and joined before the globals it reads are
    // changed.
    stop();
    gDataFolderPath = options.dataFolder;
    gMaxKBps = options.maxKBps;
    g_relayMode = options.relayMode;
    HX::SslSocket::setSslServerCertChain(options.serverChain);
    HX::SslSocket::setSslServerKey(options.serverKey);
    // With an empty list, whatever an earlier start() installed stays in force.
    if (!options.caForClients.isEmpty())
        Security::setCAForClientsCerts(options.caForClients, nullptr);
    HX::DravikWriterFromFile::statsOnCompletion([](quint64 bytes) { statusAddFileServed(bytes); });
    HX::WorkerThreadPool::setLoaderFunctor(&g_loader);
    // True only for work items of fork 'F'.
    HX::WorkerThreadPool::setLoaderDispatchCheck([](const HX::ServerWorkItem& item) { return item.fork == 'F'; });
    if (options.statusModule) {
        dravikSetBasePath(QString());
        initStatusModule(1, true, &TestRelay::writeStatusFile);
    }

    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("TestRelay"));
    // Has no parent, since Qt refuses to move an object that has one to another thread. It is
    // deleted through the finished signal, so stop() merely clears the pointer.
    context_ = new QObject;
    context_->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::finished, context_, &QObject::deleteLater);
    thread_->start();

    // Set up on the listener thread so that the Qt objects created here belong to its event loop.
    const bool listening = runInListenerThread([&] {
        HX::SslServer* server = HX::HXSingleton<HX::SslServer>::instance();
        if (!server->init(options.ioThreads, options.highPriorityIoThreads, new RequestFunctor, options.port,
                          options.highPriorityPort, HX::SslSocketModeDefault))
            return false;
        HX::Acceptor* acceptor = server->acceptor();
        // Read back from the servers, so asking for port 0 yields the port the system picked.
        port_ = acceptor->normalServer().serverPort();
        highPriorityPort_ = acceptor->highPriorityServer().serverPort();
        return true;
    });
    // The thread keeps running after a failure; stop() or the destructor ends it.
    if (!listening && error)
        *error = QStringLiteral("the listener could not open its ports");
    return listening;
}

void TestRelay::stop()
{
    // Makes a repeated stop harmless, as when the destructor follows an explicit call.
    if (!thread_)
        return;
    // Must precede quit(): the blocking call needs a live event loop to run in.
    runInListenerThread([] {
        HX::HXSingleton<HX::SslServer>::instance()->shutdown();
        return true;
    });
    thread_->quit();
    thread_->wait();
    thread_.reset();
    context_ = nullptr;
    port_ = highPriorityPort_ = 0;
}

} // namespace hxtest

/*
 * Runs one request at a time, with m_status as the gate: when it is Idle an operation changes
 * m_request and starts, otherwise it hands a copy to appendRequest. A saved query passes from
 * setAndRunDBQuery through slotGetQuery to refresh, while a query held in memory goes to refresh
 * directly. Each execution ends in slotExecQuery, which reports the page or the error and lets
 * checkNextRequest take the next queue entry. finishedLoading is sent once the queue is found
 * empty.
 */
#include "admin/web/QueryExecutor.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/http/InventoryClient.h"
#include "core/http/NetworkReply.h"
#include "model/ComponentClass.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaType>

#include <algorithm>

namespace {

InventoryClient& inventory()
{
    return *HX::HXSingleton<InventoryClient>::instance();
}

// The reply's body as text for an error message; empty for an object or an array.
QString replyValueText(const NetworkReply& reply)
{
    const int type = reply.json.typeId();
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList)
        return QString();
    return reply.json.toString();
}

// Both texts are filled in by one arg call, so a "%2" inside the server's message is not taken for
// a placeholder.
QString errorText(const QString& format, const NetworkReply& reply)
{
    return format.arg(reply.errorMessage(), replyValueText(reply));
}

} // namespace

QueryExecutor::QueryExecutor(bool addClientId, QObject* parent)
    : QObject(parent), m_addClientId(addClientId)
{
    // Registered by name so that signals carrying these types can also cross a queued connection.
    qRegisterMetaType<Query>("Query");
    qRegisterMetaType<QueryReturnFieldList>("QueryReturnFieldList");
    qRegisterMetaType<PagedQueryResult>("PagedQueryResult");
}

QueryExecutor::~QueryExecutor() = default;

void QueryExecutor::setRunningStatus(RunningStatus status)
{
    // Listeners learn busy or idle, not which step. A saved query therefore reports true twice, at
    // Loading and again at Executing, and false once at the end.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT runningStatusChanged(status != Idle);
}

bool QueryExecutor::canRun() const
{
    // A saved query with a known version may run even when isValid would refuse it, since it is
    // executed by its id.
    return (m_query.isSaved() && m_query.hasKnownVersion()) || m_query.isValid();
}

void QueryExecutor::refresh()
{
    // Set again on each run, because getData can replace the whole page string and the attribute
    // with it.
    if (m_addClientId)
        m_request.pageString.setAdditionalAttribute(QStringLiteral("add_client_id"), 1);
    setRunningStatus(Executing);

    // A sort on a component.column the query does not return would fail on the server.
    const QStringList parts = m_request.pageString.sortColumn.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    // A sort name is checked when it has exactly two parts; other forms pass unchanged. "os.name"
    // is kept if the query returns os.name or the all-columns keyword for os. Otherwise the sort
    // is cleared in the stored request too, so later pages run without it.
    if (parts.size() == 2) {
        const bool returned = std::any_of(m_query.fields.cbegin(), m_query.fields.cend(), [&](const QueryReturnField& f) {
            return f.component == parts[0] && (f.column == parts[1] || f.column == ComponentClass::AllKeyWord);
        });
        if (!returned)
            m_request.pageString.sortColumn = QString();
    }

    // A saved query is named by its id, any other is sent whole. Both replies arrive in
    // slotExecQuery.
    if (m_query.isSaved())
        inventory().execDBQuery(m_query.id, this, &QueryExecutor::slotExecQuery, m_request.pageString);
    else
        inventory().execInMemQuery(m_query, this, &QueryExecutor::slotExecQuery, m_request.pageString);
}

void QueryExecutor::slotExecQuery(const NetworkReply& reply)
{
    // Idle comes before the signals below, so a listener that asks for another page from its
    // handler starts it at once instead of queueing it.
    setRunningStatus(Idle);
    if (!reply.errorString.isEmpty()) {
        const QString text = errorText(QCoreApplication::translate("QueryExecutor", "Error while executing query: %1\n%2"), reply);
        LOG_FATAL("%1", text);
        Q_EMIT error(text);
    } else {
        const PagedQueryResult page = PagedQueryResult::fromVariant(reply.json.toMap());
        // The field list held here belongs to the version that was loaded. If version 3 was loaded
        // and the page reports 4, the page is dropped and queryChanged tells the listener to act;
        // nothing is reloaded here.
        if (m_query.isSaved() && m_query.hasKnownVersion() && page.version != m_query.version)
            Q_EMIT queryChanged();
        else
            Q_EMIT dataReceived(page, m_query.returnFieldsExtended());
    }
    checkNextRequest();
}

void QueryExecutor::slotGetQuery(const NetworkReply& reply)
{
    if (!reply.errorString.isEmpty()) {
        const QString text = errorText(QCoreApplication::translate("QueryExecutor", "Error while getting report : %1\n%2"), reply);
        LOG_FATAL("%1", text);
        setRunningStatus(Idle);
        Q_EMIT error(text);
        checkNextRequest();
        return;
    }
    // The loaded definition replaces the held query before listeners see it. refresh moves the
    // status from Loading straight to Executing, so no queued entry can start in between.
    m_query = Query::fromVariant(reply.json.toMap());
    Q_EMIT queryReceived(m_query);
    refresh();
}

void QueryExecutor::checkNextRequest()
{
    // A listener of the signals just sent may already have started a request. The queue then waits
    // for the end of that one.
    if (m_status != Idle)
        return;
    if (m_queue.isEmpty()) {
        Q_EMIT finishedLoading();
        return;
    }
    const QPair<Query, DataRequest> next = m_queue.takeFirst();
    // An entry without an id brings its complete request, and its query replaces the current one
    // if it is valid; otherwise the current query is run again with the new request. An entry with
    // an id is loaded from the server first.
    if (next.second.id == DataRequest::kNoId) {
        m_request = next.second;
        if (next.first.isValid())
            m_query = next.first;
        refresh();
    } else {
        setAndRunDBQuery(next.second.id, next.second.pageString.limit);
    }
}

void QueryExecutor::getData(const PagedQueryString& pageString)
{
    if (!canRun())
        return;
    // The queued request gets no id, so checkNextRequest runs it on the query then current.
    if (m_status != Idle) {
        appendRequest(Query(), DataRequest(pageString));
        return;
    }
    m_request.pageString = pageString;
    refresh();
}

void QueryExecutor::getData(qint32 offset, qint32 limit)
{
    // The new range goes into a copy, because m_request still describes the request under way and
    // appendRequest compares against its range.
    if (m_status != Idle) {
        DataRequest request = m_request;
        request.pageString.offset = offset;
        request.pageString.limit = limit;
        appendRequest(Query(), request);
        return;
    }
    m_request.pageString.offset = offset;
    m_request.pageString.limit = limit;
    refresh();
}

void QueryExecutor::sort(const QString& column, bool ascending)
{
    if (m_status != Idle) {
        DataRequest request = m_request;
        request.pageString.sortColumn = column;
        request.pageString.ascending = ascending;
        appendRequest(Query(), request);
        return;
    }
    m_request.pageString.sortColumn = column;
    m_request.pageString.ascending = ascending;
    // The sort is stored even when there is no query to run yet, and applies to the next run.
    if (canRun())
        refresh();
}

void QueryExecutor::setAndRunDBQuery(quint32 id, qint32 limit)
{
    if (m_status != Idle) {
        DataRequest request;
        request.pageString.limit = limit;
        request.id = id;
        appendRequest(m_query, request);
        return;
    }
    // The range starts afresh, while sort, search, attributes and column filters of the previous
    // request stay in force. Loading is set before the call, so that operations arriving before
    // the reply are queued.
    m_query.id = id;
    m_request.id = id;
    m_request.pageString.offset = 0;
    m_request.pageString.limit = limit;
    setRunningStatus(Loading);
    inventory().getQuery(id, this, &QueryExecutor::slotGetQuery);
}

void QueryExecutor::setSortInfo(DataRequest& request, const QString& column, bool ascending, bool force)
{
    // An empty column normally means "keep the present sort"; with force it clears the sort.
    if (force || !column.isEmpty()) {
        request.pageString.sortColumn = column;
        request.pageString.ascending = ascending;
    }
}

void QueryExecutor::setAndRunInMemQuery(const Query& query, qint32 limit, const QString& sortColumn, bool ascending,
                                        bool forceSort)
{
    // Refused before anything is changed, so a running request and the queue go on undisturbed.
    if (!query.isValid()) {
        const QString text =
            QCoreApplication::translate("QueryExecutor", "Error while executing report: invalid report %1").arg(query.name);
        LOG_FATAL("%1", text);
        Q_EMIT error(text);
        return;
    }
    // The copy loses its id and version, so it is executed by its content and its pages are not
    // compared with a stored version.
    Query inMemory = query;
    inMemory.id = Query::kNoId;
    inMemory.version = -1;
    if (m_status != Idle) {
        DataRequest request = m_request;
        request.id = DataRequest::kNoId;
        request.pageString.offset = 0;
        request.pageString.limit = limit;
        setSortInfo(request, sortColumn, ascending, forceSort);
        appendRequest(inMemory, request);
        return;
    }
    m_query = inMemory;
    // The request no longer names the saved query run before: a page queued from it would
    // otherwise reload that query instead of paging this one.
    m_request.id = DataRequest::kNoId;
    m_request.pageString.offset = 0;
    m_request.pageString.limit = limit;
    setSortInfo(m_request, sortColumn, ascending, forceSort);
    // Sent ahead of the first page, as for a loaded query, so a listener knows the query before
    // its rows arrive.
    Q_EMIT queryReceived(m_query);
    refresh();
}

void QueryExecutor::setSearchString(const QString& text)
{
    // Stored without starting anything; a later refresh sends it. getData with a page string
    // replaces it.
    m_request.pageString.searchString = text;
}

void QueryExecutor::setSearchColumns(const QStringList& columns)
{
    m_request.pageString.searchColumns = columns;
}

bool QueryExecutor::clearDataRequest()
{
    // The request under way is still needed by appendRequest as the running range, so it is not
    // reset before the reply.
    if (m_status != Idle)
        return false;
    // Sort and search survive; the range, the id, the extra attributes and the column filters
    // return to their defaults.
    DataRequest fresh;
    fresh.pageString.sortColumn = m_request.pageString.sortColumn;
    fresh.pageString.ascending = m_request.pageString.ascending;
    fresh.pageString.searchString = m_request.pageString.searchString;
    fresh.pageString.searchColumns = m_request.pageString.searchColumns;
    m_request = fresh;
    return true;
}

void QueryExecutor::appendRequest(const Query& query, const DataRequest& request)
{
    const QVariantMap queryDocument = query.toVariant();
    // Just the last entry is considered for merging, which keeps the order of different queries.
    // Queries are compared by their variant form.
    if (!m_queue.isEmpty() && m_queue.last().first.toVariant() == queryDocument) {
        PagedQueryString& last = m_queue.last().second.pageString;
        const PagedQueryString& next = request.pageString;
        if (next == last)
            return;
        // The new range starts inside the queued one or right at its end: offset 0 limit 50
        // followed by offset 50 limit 50 becomes offset 0 limit 100.
        if (last.offset <= next.offset && next.offset <= last.offset + last.limit) {
            last.limit = std::max(last.limit, next.offset - last.offset + next.limit);
        } else if (next.offset < last.offset && last.offset <= next.offset + next.limit) {
            // The mirrored case, where the new range starts earlier: queued offset 50 limit 50 and
            // new offset 0 limit 50 give offset 0 limit 100. The limit is computed first because
            // it needs the old offset.
            last.limit = std::max(next.limit, last.offset + last.limit - next.offset);
            last.offset = next.offset;
        } else {
            return;
        }
        // One entry has one sort: the later one wins, and an empty one leaves the queued sort
        // alone.
        if (!next.sortColumn.isEmpty()) {
            last.sortColumn = next.sortColumn;
            last.ascending = next.ascending;
        }
        return;
    }

    DataRequest trimmed = request;
    // For the same query, rows already on their way are cut off. With offset 0 limit 50 running,
    // offset 25 limit 50 is queued as offset 50 limit 25, and offset 10 limit 20 is dropped. A
    // range starting before the running one is queued whole.
    if (!query.isValid() || queryDocument == m_query.toVariant()) {
        const PagedQueryString& running = m_request.pageString;
        PagedQueryString& page = trimmed.pageString;
        // Summed in 64 bits, since offset plus limit can exceed 32.
        const qint64 runningEnd = qint64(running.offset) + running.limit;
        const qint64 end = qint64(page.offset) + page.limit;
        if (page.offset >= running.offset) {
            if (end <= runningEnd)
                return;
            // Moved to the running range's end, also from further on: the rows in between come too.
            page.limit = qint32(end - runningEnd);
            page.offset = qint32(runningEnd);
        }
    }
    m_queue.append({query, trimmed});
}

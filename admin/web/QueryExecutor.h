#pragma once
// Runs one inventory query on the inventory service page by page: loads a saved query by id or
// takes one held in memory, executes it with the current page request and delivers each page
// with the query's extended return fields. Page, sort and query changes that arrive while a
// request is under way are queued, adjacent ranges of the same query merged.
//
// Lives on its creator's thread; every operation and both reply handlers run there (replies
// come back to this object's thread and are dropped once it is destroyed). No lock.

#include "admin/web/PagedQueryResult.h"
#include "admin/web/PagedQueryString.h"
#include "admin/query/Query.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class NetworkReply;

class QueryExecutor : public QObject {
    Q_OBJECT
public:
    enum RunningStatus { Idle = 0, Loading = 1, Executing = 2 };

    struct DataRequest {
        static constexpr quint32 kNoId = 0xFFFFFFFFu;
        PagedQueryString pageString;
        quint32 id = kNoId;

        DataRequest() = default;
        explicit DataRequest(const PagedQueryString& page) : pageString(page) {}
    };

    explicit QueryExecutor(bool addClientId, QObject* parent = nullptr);
    ~QueryExecutor() override;

    void getData(const PagedQueryString& pageString);
    void getData(qint32 offset, qint32 limit);
    void sort(const QString& column, bool ascending);
    void setAndRunDBQuery(quint32 id, qint32 limit);
    void setAndRunInMemQuery(const Query& query, qint32 limit, const QString& sortColumn, bool ascending,
                             bool forceSort);
    void setSearchString(const QString& text);
    void setSearchColumns(const QStringList& columns);
    // Executes the current query with the current request now, whatever the status.
    void refresh();
    // False (nothing changed) while a request runs.
    bool clearDataRequest();

    RunningStatus runningStatus() const { return m_status; }
    const Query& query() const { return m_query; }
    const DataRequest& dataRequest() const { return m_request; }
    const QList<QPair<Query, DataRequest>>& queue() const { return m_queue; }

Q_SIGNALS:
    void queryChanged();
    void dataReceived(const PagedQueryResult& data, const QueryReturnFieldList& fields);
    void error(const QString& text);
    void queryReceived(const Query& query);
    void runningStatusChanged(bool running);
    void finishedLoading();

private:
    void appendRequest(const Query& query, const DataRequest& request);
    void checkNextRequest();
    void setRunningStatus(RunningStatus status);
    void slotGetQuery(const NetworkReply& reply);
    void slotExecQuery(const NetworkReply& reply);
    static void setSortInfo(DataRequest& request, const QString& column, bool ascending, bool force);
    bool canRun() const;

    RunningStatus m_status = Idle;
    Query m_query;
    DataRequest m_request;
    QList<QPair<Query, DataRequest>> m_queue;
    bool m_addClientId;
};

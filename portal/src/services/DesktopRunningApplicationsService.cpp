#include "portal/src/services/DesktopRunningApplicationsService.h"

#include "core/foundation/SystemRoot.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

class RunnerCallFailed : public std::runtime_error {
public:
    explicit RunnerCallFailed(const MethodReply& reply) : std::runtime_error(reply.describe().toStdString()) {}
};

LogError errorOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return LogError{QStringLiteral("PlatformException"), QString::fromUtf8(e.what())};
    } catch (...) {
        return LogError{QStringLiteral("PlatformException"), QStringLiteral("unknown error")};
    }
}

QString entryText(const QVariant& entry)
{
    const QJsonValue json = QJsonValue::fromVariant(entry);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    return entry.toString();
}

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

int& DesktopRunningApplicationsService::pollingPeriodMs()
{
    static int value = 3000;
    return value;
}

DesktopRunningApplicationsService::DesktopRunningApplicationsService(MethodChannelMessenger& messenger,
                                                                     QString ignoredApplicationsPath, QObject* parent)
    : RunningApplicationsService(parent),
      m_channel(KioskChannels::kRunningApplications, MethodChannelMessenger::Side::Portal, messenger),
      m_ignoredPath(ignoredApplicationsPath.isEmpty() ? HX::systemPath(IgnoredApplications::kSettingsPath)
                                                      : std::move(ignoredApplicationsPath)),
      m_logger(getPrefixLogger(QStringLiteral("[runningApps] ")))
{
    connect(&m_timer, &QTimer::timeout, this, &DesktopRunningApplicationsService::_refresh);
}

std::shared_ptr<StreamSubscription> DesktopRunningApplicationsService::applications(ListListener onList,
                                                                                     ErrorListener onError)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, Listener{std::move(onList), std::move(onError)});
    if (m_listeners.size() == 1) {
        m_timer.start(pollingPeriodMs());
        _refresh();
    }
    QPointer<DesktopRunningApplicationsService> self(this);
    return std::make_shared<StreamSubscription>([self, id] {
        if (!self)
            return;
        self->m_listeners.erase(id);
        if (self->m_listeners.empty())
            self->m_timer.stop();
    });
}

void DesktopRunningApplicationsService::_refresh()
{
    if (m_listeners.empty())
        return;
    QPointer<DesktopRunningApplicationsService> self(this);
    _list([self](const Outcome<QList<RunningApplication>>& list) {
        if (!self || self->m_listeners.empty())
            return;
        // A listener may leave while the others are told.
        const auto listeners = self->m_listeners;
        if (list.ok()) {
            for (const auto& [id, listener] : listeners) {
                if (listener.onList)
                    listener.onList(list.get());
            }
            return;
        }
        self->m_logger->w(QStringLiteral("Failed to list running applications"), errorOf(list.error()));
        for (const auto& [id, listener] : listeners) {
            if (listener.onError)
                listener.onError(list.error());
        }
    });
}

void DesktopRunningApplicationsService::_list(Completion<QList<RunningApplication>> done)
{
    QPointer<DesktopRunningApplicationsService> self(this);
    m_channel.invokeMethod(QStringLiteral("listRunningApplications"), QVariant(), [self, done](const MethodReply& reply) {
        if (!self)
            return;
        if (!reply.isValue()) {
            done(Outcome<QList<RunningApplication>>::failure(RunnerCallFailed(reply)));
            return;
        }
        const QVariantList entries = reply.result().toList();
        const QStringList ignoredList = IgnoredApplications::readIgnoredApplications(self->m_ignoredPath);
        const QSet<QString> ignored(ignoredList.begin(), ignoredList.end());

        // Each entry in turn, as its icon may have to be fetched first.
        struct Walk {
            QVariantList entries;
            int next = 0;
            QList<RunningApplication> found;
        };
        auto walk = std::make_shared<Walk>(Walk{entries, 0, {}});
        // The pending callback keeps the step alive; the step itself holds it weakly, so
        // nothing is left once the walk has ended.
        auto step = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> weakStep = step;
        *step = [self, walk, weakStep, ignored, done] {
            if (!self)
                return;
            if (walk->next >= walk->entries.size()) {
                QList<RunningApplication> list = walk->found;
                std::stable_sort(list.begin(), list.end(), [](const RunningApplication& a, const RunningApplication& b) {
                    return a.name.toLower() < b.name.toLower();
                });
                done(Outcome<QList<RunningApplication>>::success(list));
                return;
            }
            const QVariant entry = walk->entries.at(walk->next++);
            self->_parse(entry, [walk, strong = weakStep.lock(), ignored](std::optional<RunningApplication> app) {
                if (app && !(app->iconId && ignored.contains(*app->iconId)))
                    walk->found.append(*app);
                if (strong)
                    (*strong)();
            });
        };
        (*step)();
    });
}

void DesktopRunningApplicationsService::_parse(const QVariant& entry,
                                               std::function<void(std::optional<RunningApplication>)> done)
{
    if (entry.typeId() != QMetaType::QVariantMap) {
        done(std::nullopt);
        return;
    }
    const QVariantMap map = entry.toMap();
    const QVariant pid = map.value(QStringLiteral("pid"));
    const QVariant name = map.value(QStringLiteral("name"));
    if (!isInteger(pid) || name.typeId() != QMetaType::QString || name.toString().isEmpty()) {
        m_logger->w(QStringLiteral("Ignoring malformed running application entry: ") + entryText(entry));
        done(std::nullopt);
        return;
    }
    RunningApplication app;
    app.pid = pid.toLongLong();
    app.name = name.toString();
    const QVariant iconId = map.value(QStringLiteral("iconId"));
    if (iconId.typeId() != QMetaType::QString) {
        done(app);
        return;
    }
    app.iconId = iconId.toString();
    _icon(*app.iconId, [app, done](std::optional<QByteArray> icon) mutable {
        app.icon = std::move(icon);
        done(app);
    });
}

void DesktopRunningApplicationsService::_icon(const QString& iconId, std::function<void(std::optional<QByteArray>)> done)
{
    const auto cached = m_iconCache.constFind(iconId);
    if (cached != m_iconCache.constEnd()) {
        done(*cached);
        return;
    }
    QPointer<DesktopRunningApplicationsService> self(this);
    m_channel.invokeMethod(QStringLiteral("getApplicationIcon"), QVariantMap{{QStringLiteral("iconId"), iconId}},
                           [self, iconId, done](const MethodReply& reply) {
                               std::optional<QByteArray> icon;
                               if (reply.isValue() && reply.result().typeId() == QMetaType::QByteArray) {
                                   icon = reply.result().toByteArray();
                               } else if (self) {
                                   self->m_logger->w(QStringLiteral("Failed to get the icon of ") + iconId,
                                                     LogError{QStringLiteral("PlatformException"), reply.describe()});
                               }
                               if (self)
                                   self->m_iconCache.insert(iconId, icon);
                               done(icon);
                           });
}

void DesktopRunningApplicationsService::quit(const RunningApplication& application, std::function<void()> done)
{
    QPointer<DesktopRunningApplicationsService> self(this);
    const QString name = application.name;
    m_channel.invokeMethod(QStringLiteral("quitApplication"), QVariantMap{{QStringLiteral("pid"), application.pid}},
                           [self, name, done](const MethodReply& reply) {
                               if (self && !reply.isValue()) {
                                   self->m_logger->w(QStringLiteral("Failed to quit ") + name,
                                                     LogError{QStringLiteral("PlatformException"), reply.describe()});
                               }
                               if (done)
                                   done();
                           });
}

void DesktopRunningApplicationsService::quitAll(std::function<void()> done)
{
    QPointer<DesktopRunningApplicationsService> self(this);
    _list([self, done](const Outcome<QList<RunningApplication>>& list) {
        if (!self)
            return;
        if (!list.ok()) {
            self->m_logger->w(QStringLiteral("Failed to quit all applications"), errorOf(list.error()));
            if (done)
                done();
            return;
        }
        // One after the other, in list order.
        auto remaining = std::make_shared<QList<RunningApplication>>(list.get());
        auto next = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> weakNext = next;
        *next = [self, remaining, weakNext, done] {
            if (!self || remaining->isEmpty()) {
                if (done)
                    done();
                return;
            }
            const RunningApplication app = remaining->takeFirst();
            self->quit(app, [strong = weakNext.lock()] {
                if (strong)
                    (*strong)();
            });
        };
        (*next)();
    });
}

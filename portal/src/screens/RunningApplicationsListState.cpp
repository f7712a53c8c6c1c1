/*
 * Keeps the latest list of running applications and turns it into rows, a count text and labels.
 * The constructor subscribes to the service; each list that arrives replaces m_list and emits
 * changed, which tells QML to read applications() and countText() again. Quit requests go back to
 * the service, and dispose() ends the subscription.
 */
#include "portal/src/screens/RunningApplicationsListState.h"

#include "portal/src/utils/ScreenText.h"

#include <QPointer>

namespace {

// Written in the order English, French, German, while choose takes German before French.
const ScreenText R3{"Quit All", "Tout fermer", "Alle beenden"};
const ScreenText R4{"Quit", "Fermer", "Beenden"};

} // namespace

RunningApplicationsListState::RunningApplicationsListState(RunningApplicationsService& service, const Translate& translate,
                                                           QObject* parent)
    : QObject(parent), m_service(service), m_translate(translate)
{
    QPointer<RunningApplicationsListState> self(this);
    // Errors keep the last list on screen.
    m_subscription = m_service.applications([self](const QList<RunningApplication>& list) {
        // Should a list arrive after this object is deleted, the QPointer is null and the list is
        // dropped.
        if (!self)
            return;
        self->m_list = list;
        Q_EMIT self->changed();
    });
}

QVariantList RunningApplicationsListState::applications() const
{
    QVariantList out;
    for (const RunningApplication& app : m_list) {
        const QString icon = app.icon ? QStringLiteral("data:image/png;base64,") + QString::fromLatin1(app.icon->toBase64())
                                      : QString();
        out.append(QVariantMap{{QStringLiteral("pid"), app.pid}, {QStringLiteral("name"), app.name},
                               {QStringLiteral("icon"), icon}});
    }
    return out;
}

QString RunningApplicationsListState::countText() const
{
    const int n = int(m_list.size());
    // Zero takes the plural, so an empty list reads "0 applications are running".
    if (n == 1)
        return m_translate.choose(QStringLiteral("1 application is running"), QString::fromUtf8("1 Programm wird ausgeführt"),
                                  QStringLiteral("1 application en cours"));
    const QString count = QString::number(n);
    return m_translate.choose(count + QStringLiteral(" applications are running"),
                              count + QString::fromUtf8(" Programme werden ausgeführt"),
                              count + QStringLiteral(" applications en cours"));
}

QString RunningApplicationsListState::quitAllLabel() const
{
    return R3.in(m_translate);
}

QString RunningApplicationsListState::quitLabel() const
{
    return R4.in(m_translate);
}

QString RunningApplicationsListState::quitTooltip(const QString& name) const
{
    return m_translate.choose(QStringLiteral("Ask ") + name + QStringLiteral(" to quit"), name + QStringLiteral(" beenden"),
                              QStringLiteral("Fermer ") + name);
}

void RunningApplicationsListState::quit(int index)
{
    // index is a position in the last list received. Anything outside it is ignored: 3 with three
    // entries does nothing.
    if (index >= 0 && index < m_list.size())
        m_service.quit(m_list.at(index));
}

void RunningApplicationsListState::quitAll()
{
    m_service.quitAll();
}

// handOver in PortalScreens detects this method at compile time and calls it once the owning item
// is destroyed, before it queues the deletion.
void RunningApplicationsListState::dispose()
{
    if (m_subscription)
        m_subscription->cancel();
}

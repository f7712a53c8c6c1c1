// The portal-backed location source on its own: the attempts of one request, which answers end
// it, which errors are reported, and what giving up reports with and without a portal user.
#include "QtClient/kiosk/KioskGeoPositionInfoSource.h"
#include "QtClient/kiosk/RetryTimer.h"

#include <QGeoCoordinate>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Only the latitude varies; longitude, altitude and timestamp are fixed. Two calls with the same
// latitude therefore compare equal, which lets a test hold the source's stored position against a
// freshly built one.
QGeoPositionInfo position(double latitude)
{
    return QGeoPositionInfo(QGeoCoordinate(latitude, 8.5, 400), QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
}

TEST(RetryTimer, AsksAtOnceThenAtEachTickAndGivesUpAfterTheThird)
{
    RetryTimer timer;
    // Both spies are attached before startTrying, because the first tryAgain is emitted inside
    // that call and a later spy would miss it.
    QSignalSpy again(&timer, &RetryTimer::tryAgain);
    QSignalSpy done(&timer, &RetryTimer::noMoreRetries);
    timer.startTrying(5);
    EXPECT_EQ(again.count(), 1) << "the first attempt is immediate";
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(again.count(), 3);
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(timer.isTrying());

    // A restart counts from the beginning; stopping ends it without a signal.
    timer.startTrying(5);
    // The spy was not cleared: three attempts of the first run plus the immediate one of the
    // restart.
    EXPECT_EQ(again.count(), 4);
    timer.stopTrying();
    // Ten intervals of 5 ms: a timer still running would have asked again or given up by now.
    QTest::qWait(50);
    EXPECT_EQ(again.count(), 4);
    EXPECT_EQ(done.count(), 1);
}

TEST(KioskGeoPositionInfoSource, WithNoPortalGivingUpReportsTheClosedError)
{
    KioskGeoPositionInfoSource source(nullptr);
    QSignalSpy errors(&source, &QGeoPositionInfoSource::errorOccurred);
    source.requestUpdate(30);
    // The time allowed is split over three attempts: 30 / 3 = 10 ms.
    EXPECT_EQ(source.attemptIntervalMs(), 10);
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_EQ(errors.first().at(0).value<QGeoPositionInfoSource::Error>(), QGeoPositionInfoSource::ClosedError);
    EXPECT_EQ(source.error(), QGeoPositionInfoSource::ClosedError);
    EXPECT_FALSE(source.lastKnownPosition().isValid());
}

TEST(KioskGeoPositionInfoSource, AttemptIntervals)
{
    KioskGeoPositionInfoSource source(nullptr);
    source.requestUpdate(10);
    EXPECT_EQ(source.attemptIntervalMs(), 3) << "10 / 3, truncated";
    source.requestUpdate(30000);
    EXPECT_EQ(source.attemptIntervalMs(), 10000);
    // Zero and negative times take the minimum interval itself as the spacing, not a third of it:
    // 5000, not 1666.
    source.requestUpdate(0);
    EXPECT_EQ(source.attemptIntervalMs(), 5000) << "the minimum update interval";
    source.requestUpdate(-4);
    EXPECT_EQ(source.attemptIntervalMs(), 5000);
    EXPECT_EQ(source.minimumUpdateInterval(), 5000);
    EXPECT_EQ(source.supportedPositioningMethods(), QGeoPositionInfoSource::AllPositioningMethods);
}

TEST(KioskGeoPositionInfoSource, APositionEndsTheRequest)
{
    KioskGeoPositionInfoSource source(nullptr);
    QSignalSpy positions(&source, &QGeoPositionInfoSource::positionUpdated);
    QSignalSpy errors(&source, &QGeoPositionInfoSource::errorOccurred);
    source.requestUpdate(60);
    source.updateGeoLocation(position(47.4));
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(source.lastKnownPosition(), position(47.4));
    EXPECT_EQ(source.lastKnownPosition(true), position(47.4)) << "the flag is not looked at";
    EXPECT_EQ(source.error(), QGeoPositionInfoSource::NoError);
    // Two and a half times the 60 ms of the request, so a give-up that was still pending would
    // have been caught.
    QTest::qWait(150);
    EXPECT_EQ(errors.count(), 0) << "no give-up after the answer";
}

TEST(KioskGeoPositionInfoSource, OnlyTheFirstErrorAfterASuccessIsReported)
{
    KioskGeoPositionInfoSource source(nullptr);
    QSignalSpy errors(&source, &QGeoPositionInfoSource::errorOccurred);
    source.geoLocationError(QGeoPositionInfoSource::NoError);
    EXPECT_EQ(errors.count(), 0);
    source.geoLocationError(QGeoPositionInfoSource::AccessError);
    // The source already holds AccessError, so this second error is neither signalled nor stored.
    source.geoLocationError(QGeoPositionInfoSource::ClosedError);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).value<QGeoPositionInfoSource::Error>(), QGeoPositionInfoSource::AccessError);
    EXPECT_EQ(source.error(), QGeoPositionInfoSource::AccessError);

    // A position sets the stored error back to NoError, which lets the next error through: the
    // count goes from 1 to 2.
    source.updateGeoLocation(position(1));
    source.geoLocationError(QGeoPositionInfoSource::UnknownSourceError);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(source.error(), QGeoPositionInfoSource::UnknownSourceError);
}

TEST(KioskGeoPositionInfoSource, APortalUserThatDoesNotAnswerEndsTheWaitAsATimeOut)
{
    KioskGeoPositionInfoSource source(nullptr);
    // Called directly, as there is no server to report a login. From here on the source counts a
    // portal user, which changes what giving up reports.
    source.userLogin();
    QSignalSpy errors(&source, &QGeoPositionInfoSource::errorOccurred);
    source.requestUpdate(30);
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_EQ(errors.first().at(0).value<QGeoPositionInfoSource::Error>(), QGeoPositionInfoSource::UpdateTimeoutError);
    // The time-out is only signalled. The closed error of a source without a portal user is also
    // kept in error().
    EXPECT_EQ(source.error(), QGeoPositionInfoSource::NoError) << "nothing went wrong with the source";

    // Once that user logged out, giving up is the closed error again.
    source.userLogout();
    // Cleared so that first() below is the signal of the second request, not the earlier time-out.
    errors.clear();
    source.requestUpdate(30);
    ASSERT_TRUE(errors.wait(5000));
    EXPECT_EQ(errors.first().at(0).value<QGeoPositionInfoSource::Error>(), QGeoPositionInfoSource::ClosedError);
}

TEST(KioskGeoPositionInfoSource, PeriodicUpdatesRunOneTimer)
{
    KioskGeoPositionInfoSource source(nullptr);
    source.startUpdates();
    // Starts are not counted: after two of them a single stopUpdates ends the updates.
    source.startUpdates();
    EXPECT_TRUE(source.runsPeriodicUpdates());
    EXPECT_EQ(source.attemptIntervalMs(), 5000) << "the first request goes out at once";
    source.setUpdateInterval(20000);
    EXPECT_EQ(source.updateInterval(), 20000);
    EXPECT_TRUE(source.runsPeriodicUpdates());
    source.stopUpdates();
    EXPECT_FALSE(source.runsPeriodicUpdates());
}

TEST(GeoPositionInfoSourceFactory, MakesAPortalBackedSourceForTheCaller)
{
    QObject owner;
    QGeoPositionInfoSource* source = GeoPositionInfoSourceFactory::createPlatformSource(nullptr, &owner);
    // The factory returns the base type; qobject_cast yields null unless the object really is the
    // portal-backed source.
    ASSERT_NE(qobject_cast<KioskGeoPositionInfoSource*>(source), nullptr);
    EXPECT_EQ(source->parent(), &owner);
}

} // namespace

// An account's share of the listener's turn: spent after so many frames, given back at the
// start of the next turn, and the turn's end, queued on the listener's object, never reaches
// shares that went before it ran (the sanitized build sees the use after free).
#include "QtClient/kiosk/KioskAccountShares.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

TEST(KioskAccountShares, AnAccountsTurnIsSpentAfterItsShareAndComesBackInTheNextTurn)
{
    QObject context;
    KioskAccountShares shares(context);
    for (int frame = 0; frame < KioskAccountShares::kFramesPerTurn; ++frame) {
        EXPECT_FALSE(shares.turnSpent(1)) << frame;
        shares.countFrame(1);
    }
    EXPECT_TRUE(shares.turnSpent(1));
    EXPECT_FALSE(shares.turnSpent(2)) << "another account's share is its own";
    QCoreApplication::processEvents();
    EXPECT_FALSE(shares.turnSpent(1));
    // The next turn is counted and ended again.
    for (int frame = 0; frame < KioskAccountShares::kFramesPerTurn; ++frame)
        shares.countFrame(1);
    EXPECT_TRUE(shares.turnSpent(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shares.turnSpent(1));
}

TEST(KioskAccountShares, ATurnEndStillQueuedWhenTheSharesGoTouchesNothing)
{
    QObject context;
    auto shares = std::make_unique<KioskAccountShares>(context);
    shares->countFrame(1);
    shares.reset();
    // The context lives on: its queued turn end runs now, with the shares gone.
    QCoreApplication::processEvents();
    // Other shares on the same context are not disturbed by the stale one.
    KioskAccountShares next(context);
    for (int frame = 0; frame < KioskAccountShares::kFramesPerTurn; ++frame)
        next.countFrame(1);
    EXPECT_TRUE(next.turnSpent(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(next.turnSpent(1));
}

// A burst of 1,000 user notifications queued to the main thread, stored by the manager into a
// store that already holds 1,000 or 10,000: handled (the second argument 0), and handled and
// written (1). The counter "writes" says how many times the whole file was written for the burst.
// The handling should take as long for both stores; what the larger store adds is its write.
// The reference is one crash-safe write of the final file's bytes, without building them.
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SafeFile.h"
#include "core/messaging/Message.h"
#include "core/messaging/notifications/UserNotificationManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

QString g_folder;
constexpr int kBurst = 1000;

QByteArray notification(int n)
{
    const QJsonObject object{{"uuid", "burst-" + QString::number(n)},
                             {"title", "Maintenance"},
                             {"body", "The device restarts tonight at 22:00."},
                             {"device_ids", QJsonArray{5}},
                             {"expires_at", QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString storeHolding(int held)
{
    QJsonArray messages;
    const QString expires = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate);
    for (int i = 1; i <= held; ++i)
        messages.append(QJsonObject{{"message_id", i},
                                    {"message_uuid", "held-" + QString::number(i)},
                                    {"message", QJsonObject{{"title", "t"}, {"body", "held"}}},
                                    {"expires_at", expires},
                                    {"acked_users", QJsonArray{}}});
    const QString path = g_folder + "/user_notifications-" + QString::number(held) + ".json";
    HX::SafeFile::write(path,
                        QJsonDocument(QJsonObject{{"messages", messages}, {"next_message_id", held + 1}})
                            .toJson(QJsonDocument::Compact));
    return path;
}

void BM_BurstIntoAStoreHolding(benchmark::State& state)
{
    const int held = int(state.range(0));
    const bool written = state.range(1) != 0;
    int writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = storeHolding(held);
        // The daemon reads its store once, at the start.
        auto owned = std::make_unique<notifications::UserNotificationManager>(nullptr, path, ucgid_t(5));
        notifications::UserNotificationManager& manager = *owned;
        benchmark::DoNotOptimize(manager.getMessagesForUser("ann").size());
        QObject::connect(&manager, &notifications::UserNotificationManager::messageReceived, [&writes] { ++writes; });
        state.ResumeTiming();
        int n = 0;
        for (int i = 0; i < kBurst; ++i)
            QMetaObject::invokeMethod(
                &manager, [&manager, &n] { manager.handleMessage(msg::Message("n", notification(n++))); },
                Qt::QueuedConnection);
        while (n < kBurst)
            QCoreApplication::processEvents();
        // The write that follows the burst.
        if (written)
            manager.flush();
        state.PauseTiming();
        if (manager.getMessagesForUser("ann").size() != std::size_t(held + kBurst) || (written && writes == 0))
            state.SkipWithError("not all stored");
        owned.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["writes"] = double(writes) / double(state.iterations());
}

void BM_ReferenceOneWriteOfTheFinalStore(benchmark::State& state)
{
    const QString path = storeHolding(int(state.range(0)) + kBurst);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(HX::SafeFile::write(path + ".reference", bytes, 0644));
}

BENCHMARK(BM_BurstIntoAStoreHolding)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceOneWriteOfTheFinalStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setUnitTesting();
    // On the disk (not a memory file system), so the fsync is a real one.
    QTemporaryDir root(QStringLiteral("/var/tmp/hx-notification-bench-XXXXXX"));
    g_folder = root.path();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

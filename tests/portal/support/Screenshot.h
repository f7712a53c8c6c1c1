#pragma once
// Screenshots of the portal's screens: kept as test artefacts in the build tree and compared
// with the stored picture of the same name within a tolerance (anti-aliasing and font hinting
// may move a few pixels). HX_UI_RECORD=1 stores the new picture instead of comparing.

#include <QImage>
#include <QQuickWindow>
#include <QString>

namespace portaltest {

struct ScreenshotComparison {
    bool ok = false;
    QString detail;
};

inline constexpr int kChannelTolerance = 16;
inline constexpr double kMaxDifferingShare = 0.002;

// Waits until the window is exposed and drawn, then grabs it.
QImage grabWindow(QQuickWindow& window);
// Share of pixels whose colour differs by more than the channel tolerance (0..1).
double differingShare(const QImage& a, const QImage& b, int channelTolerance = kChannelTolerance);
ScreenshotComparison compareWithReference(const QImage& shot, const QString& name, double maxShare = kMaxDifferingShare);

} // namespace portaltest

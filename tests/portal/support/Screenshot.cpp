/*
 * Draws a window, counts the pixels whose colour is off, and turns that count into a verdict with
 * a message. compareWithReference takes the picture grabWindow made, writes it to the artefact
 * folder ahead of any verdict, and hands it with the stored one to differingShare. Failures come
 * back as values, a null image, a share of 1.0 or ok = false, so the asserting is left to the
 * caller.
 */
#include "support/Screenshot.h"

#include "support/PortalTestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cstdlib>

namespace portaltest {

QImage grabWindow(QQuickWindow& window)
{
    if (!window.isVisible())
        window.show();
    if (!QTest::qWaitForWindowExposed(&window, 10000))
        return QImage();
    // Two frames: the first may still carry the size of the initial expose.
    for (int i = 0; i < 2; ++i) {
        bool swapped = false;
        // Connected before update(), so the swap it causes cannot be missed; disconnected each
        // round because the lambda refers to that round's flag.
        auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        window.update();
        waitUntil([&] { return swapped; }, 5000);
        QObject::disconnect(c);
    }
    return window.grabWindow().convertToFormat(QImage::Format_ARGB32);
}

double differingShare(const QImage& a, const QImage& b, int channelTolerance)
{
    // Two null images have equal sizes, so isNull() is what keeps them from the division by zero
    // pixels below.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // Alpha is ignored, and the limit itself still passes: at a tolerance of 16, 100
            // against 116 is equal and 100 against 117 differs.
            if (std::abs(qRed(p[col]) - qRed(q[col])) > channelTolerance
                || std::abs(qGreen(p[col]) - qGreen(q[col])) > channelTolerance
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > channelTolerance)
                ++differing;
        }
    }
    return double(differing) / double(qint64(x.width()) * x.height());
}

ScreenshotComparison compareWithReference(const QImage& shot, const QString& name, double maxShare)
{
    QDir().mkpath(QStringLiteral(HX_UI_ARTEFACT_DIR));
    const QString artefact = QStringLiteral(HX_UI_ARTEFACT_DIR "/") + name + QStringLiteral(".png");
    shot.save(artefact);
    const QString reference = QStringLiteral(HX_UI_REFERENCE_DIR "/") + name + QStringLiteral(".png");
    if (qEnvironmentVariable("HX_UI_RECORD") == QLatin1String("1")) {
        shot.save(reference);
        return {true, QStringLiteral("recorded ") + reference};
    }
    const QImage stored(reference);
    if (stored.isNull())
        return {false, QStringLiteral("no stored picture ") + reference + QStringLiteral("; this run's is ") + artefact};
    const double share = differingShare(shot, stored);
    // For a 1024x600 window and a maxShare of 0.002, up to 1228 of the 614400 pixels may differ.
    return {share <= maxShare, QStringLiteral("%1 % of the pixels differ from %2 (see %3)")
                                   .arg(share * 100, 0, 'f', 2)
                                   .arg(reference, artefact)};
}

} // namespace portaltest

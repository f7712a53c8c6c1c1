// A stand-in for another desktop application in the runner's screen tests: a plain Qt program
// that makes the windows its arguments name, prints "ready" and runs until it is asked to quit.
//   hx_runner_test_app [--window normal|tool|popup|hidden]...
#include <QGuiApplication>
#include <QRasterWindow>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::vector<std::unique_ptr<QRasterWindow>> windows;
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) != QLatin1String("--window"))
            continue;
        const QString kind = arguments.at(++i);
        auto window = std::make_unique<QRasterWindow>();
        window->setGeometry(50 + int(windows.size()) * 20, 50, 200, 120);
        if (kind == QLatin1String("tool"))
            window->setFlags(Qt::Tool);
        else if (kind == QLatin1String("popup"))
            window->setFlags(Qt::Popup);
        if (kind == QLatin1String("hidden"))
            window->create();
        else
            window->show();
        windows.push_back(std::move(window));
    }
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}

// The portal's entry as a program of its own, for tests that meet it as a process: stands in
// for the runner (the application object and its answer to "getLoggedInUserName") and hands
// the remaining arguments to App's entry.
//   hx_portal_probe ROOT [portal arguments...]   ROOT: the system root the portal reads below
#include "portal/src/PortalMain.h"
#include "portal/src/channels/MethodChannel.h"

#include "core/foundation/SystemRoot.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    HX::setSystemRoot(arguments.takeFirst());
    MethodChannel(KioskChannels::kNative, MethodChannelMessenger::Side::Runner)
        .setMethodCallHandler([](const QString& method, const QVariant&, MethodChannelMessenger::ReplyCallback reply) {
            reply(method == QLatin1String("getLoggedInUserName") ? MethodReply::value(QStringLiteral("probe-user"))
                                                                   : MethodReply::notImplemented());
        });
    if (!PortalMain::main(arguments))
        return 3;
    return app.exec();
}

// The policy payload registrars run in statically linked programs: hxcld holds every registrar
// object of the core and the client, and a program linked and started like it finds every
// payload class registered.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Runs a program to its end and returns its standard output. The checks do not abort, so after a
// failed start, a timeout of 60 seconds or a nonzero exit the caller still gets whatever was
// printed and fails on its own comparison too.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(PolicyRegistryLinking, AProgramLinkedLikeTheDaemonHasEveryPayloadRegistered)
{
    const QString probe = QStringLiteral(HX_BUILD_DIR "/tests/hx_policy_registry_probe");
    ASSERT_TRUE(QFile::exists(probe));
    // Lines are compared whole and in order. The expected list is alphabetical, and a new payload
    // class needs its own line at the right place.
    EXPECT_EQ(run(probe, {}).split('\n', Qt::SkipEmptyParts),
              (QStringList{"com.halvex.ddm.asset.general ok", "com.halvex.ddm.general ok",
                           "com.halvex.policy.blocker_script ok", "com.halvex.policy.general ok",
                           "com.halvex.policy.geofence ok", "com.halvex.policy.privacy_justification ok",
                           "com.halvex.policy.river2 ok", "com.halvex.policy.software_update ok"}));
}

TEST(PolicyRegistryLinking, TheDaemonBinaryHoldsEveryRegistrar)
{
    const QString daemon = QStringLiteral(HX_BUILD_DIR "/QtClient/hxcld");
    ASSERT_TRUE(QFile::exists(daemon));
    // -C demangles the C++ names so that the registrars can be searched for as written in the
    // source. nm has to be on the path, otherwise run reports the failure.
    const QString symbols = run("nm", {"-C", daemon});
    QStringList registrars;
    for (const char* type : {"PolicyGeneralPayload", "DDMGeneralPayload", "DDMAssetGeneralPayload", "GeofencePayload",
                             "KioskPayload", "BlockerScriptPayload", "SoftwareUpdatePayload",
                             "PrivacyJustificationPayload"})
        registrars << QStringLiteral("s__%1__payloadRegistrar").arg(type);
    // Client registrars are expected for four of the eight payload classes, and blocker registrars
    // for two of those four, which makes 14 symbols in all.
    for (const char* type :
         {"BlockerScriptPayload", "SoftwareUpdatePayload", "KioskPayload", "PrivacyJustificationPayload"})
        registrars << QStringLiteral("s__%1__clientRegistrar").arg(type);
    for (const char* type : {"BlockerScriptPayload", "SoftwareUpdatePayload"})
        registrars << QStringLiteral("s__%1__blockerRegistrar").arg(type);
    // The leading white space and the end-of-line anchor demand the whole symbol name, so a longer
    // name that merely contains it does not count.
    for (const QString& registrar : registrars)
        EXPECT_TRUE(symbols.contains(QRegularExpression("\\s" + registrar + "$", QRegularExpression::MultilineOption)))
            << registrar.toStdString();
}

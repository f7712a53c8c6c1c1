/*
 * Provides two sources of package receipts: one answers from a map filled by the test and logs the
 * identifiers asked for, the other runs pkgutil through the process launcher and parses its
 * output. The first replaces the second while it lives.
 */
#include "support/FakePackageReceipts.h"

#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessLauncher.h"

namespace hxtest {

FakePackageReceipts::FakePackageReceipts(VersionOrder order, bool install)
    : m_order(order)
    , m_installed(install)
{
    if (m_installed)
        HX::installPackageReceipts(this);
}

FakePackageReceipts::~FakePackageReceipts()
{
    // Goes back to the pkgutil receipts rather than to null, so the following tests find the run's
    // default again.
    if (m_installed)
        HX::installPackageReceipts(&pkgutilReceipts());
}

void FakePackageReceipts::setInstalled(const QString& identifier, const QString& version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receipts.insert(identifier, version);
}

QStringList FakePackageReceipts::queries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queries;
}

std::optional<QString> FakePackageReceipts::installedVersion(const QString& identifier)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logged before the lookup, so identifiers without a receipt appear in queries() as well,
    // repeated if asked repeatedly.
    m_queries.append(identifier);
    const auto found = m_receipts.constFind(identifier);
    if (found == m_receipts.cend())
        return std::nullopt;
    return *found;
}

namespace {

class PkgutilReceipts final : public HX::PackageReceipts {
public:
    std::optional<QString> installedVersion(const QString& identifier) override
    {
        // Gives the program up to 30000 ms, or 30 seconds. The result's status is not examined;
        // what was printed decides.
        const HX::ProcessResult result = HX::runProcess(HX::ProcessRequest::command(
            QStringLiteral("/usr/sbin/pkgutil"), {QStringLiteral("--pkg-info-plist"), identifier}, 30000));
        const PListDocument receipt(result.standardOutput);
        const QVariant pkgid = receipt.value(QStringLiteral("pkgid"));
        // Output without a non-empty string pkgid counts as not installed.
        if (pkgid.typeId() != QMetaType::QString || pkgid.toString().isEmpty())
            return std::nullopt;
        // A receipt that lacks pkg-version gives an empty string, not no value: the package is
        // installed, its version unknown.
        return receipt.value(QStringLiteral("pkg-version")).toString();
    }
    VersionOrder versionOrder() const override { return VersionOrder::Dotted; }
};

} // namespace

HX::PackageReceipts& pkgutilReceipts()
{
    static PkgutilReceipts receipts;
    return receipts;
}

} // namespace hxtest

// What the catalogue entry, the details page and the action area decide from a fileset: the
// error texts and dialogs, the indicators and badges, the description's forms, the outcome
// report told once, and the action area's buttons and requests against a scripted client.
#include "portal/src/KioskAppState.h"
#include "portal/src/screens/fileset/DescriptionText.h"
#include "portal/src/screens/fileset/FilesetActionsState.h"
#include "portal/src/screens/fileset/FilesetInstallationStatusLib.h"
#include "portal/src/screens/fileset/FilesetStatusReport.h"
#include "portal/src/screens/fileset/FilesetView.h"

#include "support/FakeServerApi.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

// Rows name only the fields they need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using FI = FilesetInstallability;
using FS = FilesetStatus;

// The defaults describe an app that is not installed and can be both installed and uninstalled, so
// {} is a valid ordinary entry. Many rows fill it by position, so a new field belongs at the end:
// one put in the middle would shift the values of those rows.
struct Entry {
    FS status = FS::notInstalled;
    FilesetType type = FilesetType::app;
    std::optional<FI> installability = FI::installable;
    std::optional<FI> uninstallability = FI::uninstallable;
    // The status held before the last request. A timeout alone does not tell what was asked: with
    // installed here it reads as a failed uninstall, with notInstalled as a failed install.
    std::optional<FS> before;
    bool updateAvailable = false;
    bool isVpp = false;
    std::optional<QString> storeUrl;
    std::optional<FilesetRebootMode> reboot;
    QString description;
};

// Turns an Entry into the model the portal code takes. The id 7 and the title Foo are fixed
// because expected values further down contain them, such as "install 7" and "Uninstall Foo".
FilesetModel make(const Entry& entry)
{
    FilesetModel model;
    model.filesetRevisionId = 7;
    model.title = "Foo";
    model.type = entry.type;
    // Each call makes its own status object. It is held by shared pointer, so a test that changes
    // it through one copy of the model is seen through the others, while rows stay independent of
    // each other.
    model.installationStatus = std::make_shared<FilesetInstallationStatusModel>();
    model.installationStatus->status = entry.status;
    model.installationStatus->statusBeforeRequest = entry.before;
    model.installability = entry.installability;
    model.uninstallability = entry.uninstallability;
    model.updateAvailable = entry.updateAvailable;
    model.isVpp = entry.isVpp;
    model.itunesStoreUrl = entry.storeUrl;
    model.rebootMode = entry.reboot;
    model.description = entry.description;
    return model;
}

const TranslateEn en;
const TranslateFr fr;
const TranslateDe de;

// The first two rows show the order of the rules: a blocked dependency or a dependent that is
// still installed wins over the status. The first row has the status of a missing VPP user, yet
// gets the licence title and not "Organization invite needed".
TEST(FilesetErrorTexts, FirstMatchingRuleOfTheFailureDialog)
{
    struct Row {
        const char* name;
        Entry entry;
        const char* title;
        const char* description;
        // A null pointer asks for the key to be absent from the map, which differs from a key with
        // an empty text.
        const char* note;   // nullptr: no note key
    };
    const Row rows[] = {
        {"dependency before status", {FS::appStoreNoVppUser, FilesetType::app, FI::dependencyIsNotInstallable},
         "We were unable to process your license for", "Fileset has an uninstallable dependency. Please contact your admin.", nullptr},
        {"dependent installed", {FS::invalid, FilesetType::app, FI::installable, FI::dependentIsInstalled},
         "We were unable to process your license for", "Dependent fileset is still installed. Please contact your admin", nullptr},
        {"installation error", {FS::installationError}, "There was a problem while trying to install",
         "Please try again or contact your admin.", nullptr},
        {"not enough licenses", {FS::appStoreNotEnoughLicenses}, "We were unable to process your license for",
         "Not enough licenses. Please contact your admin.", nullptr},
        {"no vpp user", {FS::appStoreNoVppUser}, "Organization invite needed",
         "can be downloaded after you join the relevant organization.", "Ask your admin for an invite."},
        {"not associated", {FS::appStoreVppUserNotAssociated}, "VPP License needed",
         "can be downloaded after you join the relevant organization.",
         "After joining it will maybe take some time for changes to apply."},
        {"retired", {FS::appStoreVppUserIsRetired}, "VPP User is retired",
         "can be downloaded after you join the relevant organization.", "Ask your admin for an invite."},
    };
    for (const Row& row : rows) {
        const QVariantMap message = getErrorMessage(make(row.entry), en);
        EXPECT_EQ(message.value("title").toString(), row.title) << row.name;
        EXPECT_EQ(message.value("description").toString(), row.description) << row.name;
        // Presence is compared on its own, since value() on a missing key would give an empty
        // string and hide the difference.
        EXPECT_EQ(message.contains("note"), row.note != nullptr) << row.name;
        if (row.note) {
            EXPECT_EQ(message.value("note").toString(), row.note) << row.name;
        }
    }
    EXPECT_EQ(getErrorMessage(make({FS::appStoreNoVppToken}), de).value("description").toString(),
              QString::fromUtf8("Es ist kein VPP-Token konfiguriert. Bitte wenden Sie sich an Ihren Administrator."));
    // Written out instead of EXPECT_THROW because the message is checked too: it has to carry the
    // name of the status. FAIL() ends the test when nothing is thrown.
    try {
        getErrorMessage(make({FS::installed}), en);
        FAIL() << "no error status";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unexpected installation error status installed");
    }
}

// This is the one-line counterpart of the dialog texts. Dependency and dependent again come before
// the status: both rows carry installationError, but neither says "Installation failed". For a
// timeout the wording is chosen by the status before the request.
TEST(FilesetErrorTexts, ShortTextOfTheEntryAndTheStatusLine)
{
    struct Row {
        const char* name;
        Entry entry;
        const char* text;
    };
    const Row rows[] = {
        {"dependency first", {FS::installationError, FilesetType::app, FI::dependencyIsNotInstallable},
         "Fileset has an uninstallable dependency"},
        {"dependent", {FS::installationError, FilesetType::app, FI::installable, FI::dependentIsInstalled},
         "Dependent fileset is still installed"},
        {"install failed", {FS::installationError}, "Installation failed"},
        {"uninstall failed", {FS::uninstallationError}, "Uninstallation failed"},
        {"timeout after uninstall", {FS::timeout, FilesetType::app, FI::installable, FI::uninstallable, FS::installed},
         "Uninstallation timeout expired"},
        {"timeout after install", {FS::timeout, FilesetType::app, FI::installable, FI::uninstallable, FS::notInstalled},
         "Installation timeout expired"},
        {"retired", {FS::appStoreVppUserIsRetired}, "Acquired (but your VPP account was retired)"},
        {"mdm", {FS::mdmEnrollmentMissing}, "Device should be MDM-enrolled."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(getInstallationErrorMessage(make(row.entry), en), row.text) << row.name;
    EXPECT_EQ(getInstallationErrorMessage(make({FS::appStoreFatalError}), fr),
              QString::fromUtf8("Apple Web Services a renvoyé une erreur inattendue."));
    // A pending installation is no error, so asking for its error text is a mistake of the caller
    // and throws. Callers have to check the status first.
    EXPECT_THROW(getInstallationErrorMessage(make({FS::pendingInstallation}), en), std::logic_error);
}

// The answer needs both the status and the dependency state. invalid and appStoreFatalError allow
// a retry by themselves, but not while a dependency cannot be installed or a dependent is still
// installed.
TEST(FilesetErrorTexts, TryAgainOnlyWhereARetryCanHelp)
{
    EXPECT_TRUE(isRetryStatus(make({FS::installationError})));
    EXPECT_TRUE(isRetryStatus(make({FS::invalid})));
    EXPECT_TRUE(isRetryStatus(make({FS::appStoreFatalError})));
    EXPECT_FALSE(isRetryStatus(make({FS::appStoreNotEnoughLicenses})));
    EXPECT_FALSE(isRetryStatus(make({FS::invalid, FilesetType::app, FI::dependencyIsNotInstallable})));
    EXPECT_FALSE(isRetryStatus(make({FS::appStoreFatalError, FilesetType::app, FI::installable, FI::dependentIsInstalled})));
    // Together with the next line this fixes the order as well as the number: mid(10) takes
    // everything from index 10, so the last two of twelve must be uninstallationError and then
    // timeout.
    EXPECT_EQ(allErrorStatuses().size(), 12);
    EXPECT_EQ(allErrorStatuses().mid(10), (QList<FS>{FS::uninstallationError, FS::timeout}));
}

// Icon, badge and reinstall are decided separately, and the rows show where they part. A timeout
// after an uninstall has the problem badge but no icon, a failed uninstall has neither but still
// offers reinstall, and a failed VPP install has both without offering it.
TEST(FilesetIndicators, EntryAndDetailsPage)
{
    struct Row {
        const char* name;
        Entry entry;
        bool highlighted;
        bool updateIndicator;
        // An empty string means that no icon is shown; the same holds for the badge below.
        const char* problemIcon;
        const char* badge;
        bool updateBadge;
        bool reinstall;
    };
    const Row rows[] = {
        {"update not installed", {FS::notInstalled, FilesetType::update}, true, true, "", "", true, false},
        {"installed with update available", {FS::installed, FilesetType::app, FI::installable, FI::uninstallable, {}, true},
         false, true, "", "installed", false, true},
        {"timeout after uninstall", {FS::timeout, FilesetType::app, FI::installable, FI::uninstallable, FS::installed},
         false, false, "", "problem", false, false},
        {"uninstallation error", {FS::uninstallationError}, false, false, "", "", false, true},
        {"install error", {FS::installationError}, false, false, "assets/icons/warning--alt.svg", "problem", false, true},
        {"dependency", {FS::notInstalled, FilesetType::app, FI::dependencyIsNotInstallable}, false, false,
         "assets/icons/information.svg", "dependency", false, false},
        {"vpp install error", {FS::appStoreFatalError, FilesetType::app, FI::installable, FI::uninstallable, {}, false, true},
         false, false, "assets/icons/warning--alt.svg", "problem", false, false},
    };
    // A new view is built for each row, so nothing decided for one status can carry over to the
    // next.
    for (const Row& row : rows) {
        FilesetView view(make(row.entry), en);
        EXPECT_EQ(view.highlighted(), row.highlighted) << row.name;
        EXPECT_EQ(view.showsUpdateIndicator(), row.updateIndicator) << row.name;
        EXPECT_EQ(view.problemIcon(), row.problemIcon) << row.name;
        EXPECT_EQ(view.statusBadge(), row.badge) << row.name;
        EXPECT_EQ(view.showsUpdateBadge(), row.updateBadge) << row.name;
        EXPECT_EQ(view.showsReinstall(), row.reinstall) << row.name;
    }
    // The status line of a timeout after an uninstall tells it.
    FilesetView timeout(make({FS::timeout, FilesetType::app, FI::installable, FI::uninstallable, FS::installed}), en);
    // The badge key for this entry is only "problem"; the text beside it comes from the short
    // error message, which knows the earlier status.
    EXPECT_EQ(timeout.statusBadgeText(), "Uninstallation timeout expired");
    // Neither a problem nor installed nor an update: no status view.
    EXPECT_FALSE(FilesetView(make({FS::uninstallationError}), en).statusViewShown());
    // The counterpart of the check above: installed alone is enough to show the status view,
    // without a problem or an update.
    EXPECT_TRUE(FilesetView(make({FS::installed}), en).statusViewShown());
    EXPECT_EQ(FilesetView(make({FS::installed}), fr).statusBadgeText(), QString::fromUtf8("Installé"));
}

// An unset mode and an explicit none must look the same, with no icon. Hard and soft differ in
// both icon and text: hard announces a restart during the installation, soft says that the
// installation needs one.
TEST(FilesetIndicators, RebootModeIconAndText)
{
    Entry entry;
    EXPECT_EQ(FilesetView(make(entry), en).rebootIcon(), "");
    entry.reboot = FilesetRebootMode::none;
    EXPECT_EQ(FilesetView(make(entry), en).rebootIcon(), "");
    entry.reboot = FilesetRebootMode::hard;
    EXPECT_EQ(FilesetView(make(entry), en).rebootIcon(), "assets/icons/reboot--hard.svg");
    EXPECT_EQ(FilesetView(make(entry), en).rebootText(), "Device will restart during installation");
    entry.reboot = FilesetRebootMode::soft;
    EXPECT_EQ(FilesetView(make(entry), en).rebootIcon(), "assets/icons/reboot--soft.svg");
    EXPECT_EQ(FilesetView(make(entry), de).rebootText(), QString::fromUtf8("Diese Installation erfordert einen Neustart des Geräts"));
}

// Being a VPP app is not enough: without an address there is nothing for the button to open, so it
// stays hidden.
TEST(FilesetIndicators, AppStoreButtonNeedsTheStoreAddress)
{
    EXPECT_FALSE(FilesetView(make({.isVpp = true}), en).showsAppStore());
    EXPECT_TRUE(FilesetView(make({.isVpp = true, .storeUrl = QString("https://apps.example/1")}), en).showsAppStore());
}

// Markup goes, and so does the content of title, style, script and comments. Named, decimal and
// hexadecimal entities are decoded: &#228; becomes U+00E4 and &#x20AC; becomes U+20AC. A
// non-breaking space stays one and is not turned into a plain blank. A lone "<" and an unknown
// entity are kept as written.
TEST(Description, PlainTextOfHtml)
{
    struct Row {
        const char* html;
        const char* text;
    };
    const Row rows[] = {
        {"<p>Hello <b>world</b></p>", "Hello world"},
        {"<html><head><title>T</title><style>p{}</style></head><body>A &amp; B&nbsp;C &#228;&#x20AC;</body></html>",
         "A & B\u00a0C \u00e4\u20ac"},
        {"a<!-- hidden -->b<script>x()</script>c", "abc"},
        {"1 < 2 and &unknown; stays", "1 < 2 and &unknown; stays"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(convertHtmlToPlainString(QString::fromUtf8(row.html)), QString::fromUtf8(row.text)) << row.html;
}

// The font declaration is removed up to its semicolon and the blank after it stays, which is why
// the expected style starts with a space. The line break written with a blank before the slash
// becomes a non-breaking space.
TEST(Description, FormattingBeforeRendering)
{
    EXPECT_EQ(formatHtml("<p style=\"font-family: Arial; color: red;\">a<br />b</p>"),
              "<p style=\" color: red;\">a&nbsp;b</p>");
    // The shortest run up to the next semicolon.
    EXPECT_EQ(removeFontFamily("font-family:a;x;font-family:b;"), "x;");
    // Only the form with a blank before the slash is replaced; the first break, written without
    // one, stays.
    EXPECT_EQ(replaceEmptyLines("<br/><br />"), "<br/>&nbsp;");
}

// The limit is 1000 counted characters: exactly 1000 is still short, 1001 is long. The count is
// taken after markup has been reduced, so the raw length of the HTML does not decide.
TEST(Description, LongAfterMarkupCountsAsOneBlank)
{
    const QString thousand(1000, 'x');
    EXPECT_FALSE(DescriptionText::isLong(thousand));
    EXPECT_TRUE(DescriptionText::isLong(thousand + "y"));
    // 999 characters and a tag that counts as one blank: 1000, not long, but HTML.
    const QString withTag = QString(999, 'x') + "<b>";
    EXPECT_FALSE(DescriptionText::isLong(withTag));
    EXPECT_TRUE(DescriptionText::isHtml(withTag));
    // The entity comes on top of the 1000 counted above, 999 characters and one for the tag, and
    // so takes the text past the limit.
    EXPECT_TRUE(DescriptionText::isLong(QString(999, 'x') + "<b>" + "&amp;"));
    EXPECT_FALSE(DescriptionText::isHtml(thousand));
    // The short form cuts the HTML text itself.
    const QString html = "<p>" + QString(1200, 'z') + "</p>";
    // The cut is made at 1000 raw characters, tags included: 3 for the opening tag and 997 of the
    // 1200 letters, then the three dots. The closing tag lies behind the cut.
    EXPECT_EQ(DescriptionText::shortHtml(html), "<p>" + QString(997, 'z') + "...");
    FilesetView view(make({.description = html}), en);
    EXPECT_TRUE(view.descriptionLong());
    // The full form wraps the description in its own font size and line height, so these have to
    // appear although the HTML above sets neither.
    EXPECT_TRUE(view.fullDescription().contains("font-size: 16px; line-height: 1.5"));
}

// The catalogue entry shows the text without tags. With an empty description it shows a translated
// placeholder instead, so hasDescription() is the way to tell a real text from the placeholder.
TEST(Description, EntryTextAndEmptyDescription)
{
    EXPECT_EQ(FilesetView(make({.description = "<p>Hi <i>there</i></p>"}), en).plainDescription(), "Hi there");
    FilesetView empty(make({}), fr);
    EXPECT_FALSE(empty.hasDescription());
    EXPECT_EQ(empty.plainDescription(), "Pas de description");
}

TEST(Description, OnlyWebLinksOpen)
{
    EXPECT_TRUE(DescriptionText::isOpenableLink("https://www.example.com/path?x=1"));
    EXPECT_TRUE(DescriptionText::isOpenableLink("http://example.org"));
    EXPECT_FALSE(DescriptionText::isOpenableLink("file:///etc/passwd"));
    EXPECT_FALSE(DescriptionText::isOpenableLink("javascript:alert(1)"));
    EXPECT_FALSE(DescriptionText::isOpenableLink("HTTPS://EXAMPLE.COM"));
    EXPECT_FALSE(DescriptionText::isOpenableLink("https://example"));
}

// The kind depends on the status now and the one before the request. A reached goal gives a
// success text, a failed request an error text, and licence or validity problems a dialog, for
// which the text stays empty because the dialog has its own.
TEST(FilesetStatusReport, ToldOnceByOutcome)
{
    struct Row {
        const char* name;
        Entry entry;
        // The reason that came with the status, if there was one; it is placed after the colon in
        // the error text.
        std::optional<QString> error;
        FilesetStatusReport::Kind kind;
        const char* text;
        // Whether the dialog offers another try. This is not the answer of isRetryStatus: missing
        // licences give false there but true here after an install request, while invalid after an
        // uninstall gives false here.
        bool retry;
    };
    using K = FilesetStatusReport::Kind;
    // An update that reaches installed is told as scheduled for installation, an app as installed.
    // For an uninstall the type makes no difference: the row with an update reads "successfully
    // uninstalled".
    const Row rows[] = {
        {"installed", {FS::installed, FilesetType::app, FI::installable, FI::uninstallable, FS::notInstalled}, {},
         K::success, "Foo successfully installed", false},
        {"update", {FS::installed, FilesetType::update, FI::installable, FI::uninstallable, FS::notInstalled}, {},
         K::success, "Foo successfully scheduled for installation", false},
        {"uninstalled", {FS::notInstalled, FilesetType::update, FI::installable, FI::uninstallable, FS::installed}, {},
         K::success, "Foo successfully uninstalled", false},
        {"timeout after uninstall", {FS::timeout, FilesetType::app, FI::installable, FI::uninstallable, FS::installed}, {},
         K::error, "Uninstallation of Foo failed: Installation timeout expired. Please try again later or contact your Administrator", false},
        {"install error without text", {FS::installationError, FilesetType::app, FI::installable, FI::uninstallable, FS::notInstalled}, {},
         K::error, "Installation of Foo failed: . Please try again later or contact your Administrator", false},
        {"install error text", {FS::installationError, FilesetType::app, FI::installable, FI::uninstallable, FS::notInstalled},
         QString("disk full"), K::error, "Installation of Foo failed: disk full. Please try again later or contact your Administrator", false},
        {"licences", {FS::appStoreNotEnoughLicenses, FilesetType::app, FI::installable, FI::uninstallable, FS::notInstalled}, {},
         K::installationFailedModal, "", true},
        {"invalid after uninstall", {FS::invalid, FilesetType::app, FI::installable, FI::uninstallable, FS::installed}, {},
         K::installationFailedModal, "", false},
        {"no vpp user", {FS::appStoreNoVppUser, FilesetType::app, FI::installable, FI::uninstallable, FS::notInstalled}, {},
         K::vppLicenseNeededModal, "", false},
    };
    for (const Row& row : rows) {
        FilesetModel model = make(row.entry);
        model.installationStatus->errorMessage = row.error;
        // Marks the outcome as not yet told. Without it the call below would return nothing,
        // whatever the status is.
        model.installationStatus->reportPending = true;
        // The call also clears the mark in the shared status object, so it has an effect on the
        // model and must not be made just to look at the outcome.
        const FilesetStatusReport report = reportFilesetStatus(model, en);
        EXPECT_EQ(int(report.kind), int(row.kind)) << row.name;
        EXPECT_EQ(report.text, row.text) << row.name;
        EXPECT_EQ(report.retry, row.retry) << row.name;
        // Told once: a later redraw tells nothing.
        EXPECT_FALSE(model.installationStatus->reportPending) << row.name;
        EXPECT_EQ(int(reportFilesetStatus(model, en).kind), int(K::nothing)) << row.name;
    }
}

// Runs the action area against a scripted client. Each test gets its own fixture, so a scripted
// failure, the list of sent requests and the views do not pass from one test to another; within a
// test they do, and loops over rows must reset what they depend on.
class ActionArea : public ::testing::Test {
protected:
    ActionArea() : kiosk(api, std::make_unique<TranslateEn>(), defaultUiSettingsData(), WindowOptions{}) {}

    // The area receives only a plain pointer to its view, so the view is stored in the fixture,
    // which outlives the areas held by a test body. views.back() is then the view of the area made
    // last, and tests use it to reach the model.
    std::unique_ptr<FilesetActionsState> area(const Entry& entry, bool withMoreOptions = true)
    {
        views.push_back(std::make_unique<FilesetView>(make(entry), kiosk.translate()));
        return std::make_unique<FilesetActionsState>(views.back().get(), api, kiosk, true, withMoreOptions);
    }
    // Reduces the menu to its ids in display order, so a row checks both which entries exist and
    // how they are ordered.
    static QStringList optionIds(const FilesetActionsState& state)
    {
        QStringList ids;
        for (const QVariant& option : state.options())
            ids << option.toMap().value("id").toString();
        return ids;
    }

    // The order of these members matters. The client is built first because the kiosk state takes
    // it in its constructor, and the views are destroyed first because they were made with the
    // kiosk's translator.
    portaltest::FakeServerApi api;
    KioskAppState kiosk;
    // Held by unique_ptr so that a view keeps its address when the vector grows; areas made
    // earlier still point to it.
    std::vector<std::unique_ptr<FilesetView>> views;
};

TEST_F(ActionArea, ButtonsByStatus)
{
    struct Row {
        const char* name;
        Entry entry;
        // False stands for the details screen. There is then no menu, and the uninstall button
        // carries the trash can icon that it lacks in the catalogue.
        bool withMenu;
        ConnectionStatus connection;
        const char* mode;
        const char* label;
        const char* icon;
        bool enabled;
        bool light;
        QStringList options;
    };
    const ConnectionStatus up = ConnectionStatus::connected;
    const ConnectionStatus down = ConnectionStatus::notConnectedToHXCLD;
    // While a request is sent, pending or being carried out the button is disabled and its label
    // names the stage. The menu is separate from that: a requested store app still offers the
    // store. A failed install offers both a new install and reinstall.
    const Row rows[] = {
        {"not installable, not connected", {.installability = FI::notInstalled}, true, down, "install", "Install",
         "assets/icons/download.svg", true, false, {}},
        {"mdm enrolment needed", {.installability = FI::deviceRequiresMDMEnrolment}, true, up, "install", "Install",
         "assets/icons/download.svg", false, true, {}},
        {"not uninstallable", {FS::installed, FilesetType::app, FI::installable, FI::notUninstallable}, true, up,
         "uninstall", "Uninstall", "", false, true, {"reinstall"}},
        {"installed in the catalogue", {FS::installed}, true, up, "uninstall", "Uninstall", "", true, true, {"reinstall"}},
        {"installed in the details screen", {FS::installed}, false, up, "uninstall", "Uninstall",
         "assets/icons/trash-can.svg", true, true, {}},
        {"store app requested", {.status = FS::pendingInstallation, .isVpp = true, .storeUrl = QString("https://s/1")}, true,
         up, "requested", "Requested", "", false, true, {"appStore"}},
        {"uninstalling", {FS::pendingUninstallation}, true, up, "uninstalling", "Uninstalling...", "", false, false, {}},
        {"request sent", {FS::installationRequestSent}, true, up, "requesting", "Requesting...", "", false, false, {}},
        {"install error offers reinstall", {FS::installationError}, true, up, "install", "Install",
         "assets/icons/download.svg", true, false, {"reinstall"}},
    };
    for (const Row& row : rows) {
        // Set before the area is made, so the area sees this connection from the start. Every row
        // sets it, since the client is shared by all rows.
        api.status = row.connection;
        const auto state = area(row.entry, row.withMenu);
        EXPECT_EQ(state->mode(), row.mode) << row.name;
        EXPECT_EQ(state->label(), row.label) << row.name;
        EXPECT_EQ(state->iconAsset(), row.icon) << row.name;
        EXPECT_EQ(state->enabled(), row.enabled) << row.name;
        EXPECT_EQ(state->lightStyle(), row.light) << row.name;
        EXPECT_EQ(optionIds(*state), row.options) << row.name;
    }
}

// A new area for an installed app offers uninstall even when an update is waiting. Only redraw()
// takes the update into account, switches to install and drops reinstall from the menu, so a check
// made straight after construction sees a different button.
TEST_F(ActionArea, InstalledWithAnUpdateOffersInstallFromItsFirstRedraw)
{
    const auto state = area({FS::installed, FilesetType::app, FI::installable, FI::uninstallable, {}, true});
    EXPECT_EQ(state->mode(), "uninstall");
    state->redraw();
    EXPECT_EQ(state->mode(), "install");
    EXPECT_EQ(optionIds(*state), QStringList{});
}

TEST_F(ActionArea, InstallRequestAndItsOutcome)
{
    // The spy has to exist before the request, since it records only signals emitted after it was
    // connected.
    QSignalSpy strips(&kiosk, &KioskAppState::snackBarRequested);
    const auto state = area({});
    state->install();
    // Checked before any waiting: the button must change at once, not when the answer comes, so
    // that a second press finds it no longer on install.
    EXPECT_EQ(state->mode(), "requesting");
    ASSERT_TRUE(portaltest::waitUntil([&] { return strips.size() == 1; }));
    // Comparing the whole list also proves that the press sent one request and not two.
    EXPECT_EQ(api.sent, QStringList{"install 7"});
    EXPECT_EQ(state->mode(), "requested");
    EXPECT_EQ(strips.at(0).at(0).toString(), "Installation successfully requested");
    EXPECT_EQ(strips.at(0).at(1).toString(), "success");

    // Reinstall says the same.
    state->runOption("reinstall");
    // The spy keeps earlier strips, so the second request is finished when the count reaches two,
    // and its strip is at index 1.
    ASSERT_TRUE(portaltest::waitUntil([&] { return strips.size() == 2; }));
    EXPECT_EQ(api.sent.last(), "reinstall 7");
    EXPECT_EQ(strips.at(1).at(0).toString(), "Installation successfully requested");
}

TEST_F(ActionArea, FailedRequestsGoBackWithTheirMessage)
{
    QSignalSpy strips(&kiosk, &KioskAppState::snackBarRequested);
    // The client's own message is for the log or a developer, not the user: the strip expected
    // below has the general text and does not contain "fileset (id:7) not found".
    api.filesetRequestFailure = std::make_exception_ptr(ServerApiException(QStringLiteral("fileset (id:7) not found")));
    const auto install = area({});
    install->install();
    ASSERT_TRUE(portaltest::waitUntil([&] { return strips.size() == 1; }));
    EXPECT_EQ(install->mode(), "install");
    // Both the button and the shown status return to what they were before the press, so the user
    // can try again from the same place.
    EXPECT_EQ(install->shownStatus(), FS::notInstalled);
    EXPECT_EQ(strips.at(0).at(0).toString(),
              "Installation of Foo failed. Please try again later or contact your Administrator");
    EXPECT_EQ(strips.at(0).at(1).toString(), "error");

    const auto uninstall = area({FS::installed});
    uninstall->uninstall();
    EXPECT_EQ(uninstall->mode(), "requesting");
    // The failure set above stays in force for this second area too, so no new one is scripted.
    ASSERT_TRUE(portaltest::waitUntil([&] { return strips.size() == 2; }));
    EXPECT_EQ(uninstall->shownStatus(), FS::installed);
    EXPECT_EQ(strips.at(1).at(0).toString(),
              "Uninstallation of Foo failed. Please try again later or contact your Administrator");
}

// A request the portal did not send because the account may not act is told as refused, with
// what the user can do, not as a failure to try again.
TEST_F(ActionArea, ARequestRefusedForAnAccountThatMayNotActSaysSo)
{
    QSignalSpy strips(&kiosk, &KioskAppState::snackBarRequested);
    api.filesetRequestFailure =
        std::make_exception_ptr(ServerApiException(QStringLiteral("Your account is not signed in on this computer")));
    const auto install = area({});
    install->install();
    // The account loses its right to act only after the press, while the request is still under
    // way. The outcome must be told by that, although the button was pressed before.
    api.setAccountMayAct(false);
    ASSERT_TRUE(portaltest::waitUntil([&] { return strips.size() == 1; }));
    EXPECT_EQ(install->shownStatus(), FS::notInstalled);
    EXPECT_EQ(strips.at(0).at(0).toString(),
              "Not done: this account is not signed in on this computer. Sign in to install or change apps.");
    // About the account, not the connection: the strip stays when the daemon closes it.
    EXPECT_EQ(strips.at(0).at(1).toString(), "refused");
}

// The daemon refuses a request it received by sending the fileset back as it was, with why
// (here: the portal named another user): the area tells only the refusal, never "successfully
// requested" first, and the fileset keeps its state.
TEST_F(ActionArea, ARefusedRequestIsToldOnlyAsRefused)
{
    const QString why = QStringLiteral("This portal may not act for the user it named");
    struct Row {
        const char* name;
        // Serves as the status before the request and as the one the daemon sends back, because a
        // refusal changes nothing.
        FS from;
        const char* option;   // runOption id, or nullptr for the main button
        // The method that marks the status object as requested. It is kept as a member pointer so
        // that one loop can cover the three kinds of request.
        void (FilesetInstallationStatusModel::*marked)();
        const char* mode;
        QString told;
    };
    const Row rows[] = {
        {"install", FS::notInstalled, nullptr, &FilesetInstallationStatusModel::requestInstallation, "install",
         "Installation of Foo failed: " + why + ". Please try again later or contact your Administrator"},
        {"reinstall", FS::installed, "reinstall", &FilesetInstallationStatusModel::requestReinstallation, "uninstall",
         "Installation of Foo failed: " + why + ". Please try again later or contact your Administrator"},
        {"uninstall", FS::installed, nullptr, &FilesetInstallationStatusModel::requestUninstallation, "uninstall",
         "Uninstallation of Foo failed: " + why + ". Please try again later or contact your Administrator"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The client is shared by the rows; without clearing, the wait for one sent request would
        // never be met from the second row on.
        api.sent.clear();
        QSignalSpy strips(&kiosk, &KioskAppState::snackBarRequested);
        const auto state = area({row.from});
        // This is the status object the view itself uses, so changes made through it below stand
        // for what arrives from the daemon.
        const auto model = views.back()->model().installationStatus;
        if (row.option)
            state->runOption(row.option);
        else if (row.from == FS::installed)
            state->uninstall();
        else
            state->install();
        // The answer may only be played once the request has gone out; marking the status earlier
        // would test an order that does not occur.
        ASSERT_TRUE(portaltest::waitUntil([&] { return api.sent.size() == 1; }));
        // What the API client does with a written request, then the daemon's answer.
        ((*model).*row.marked)();
        // The same status as before together with a reason is what makes this a refusal. The mark
        // set just before is what tells the report which request failed.
        model->updateStatus(row.from, why);
        // Changing the status object does not redraw the area; this update prompts it to look at
        // the status again.
        api.emitUpdate(ServerUpdate::appList);
        EXPECT_TRUE(portaltest::waitUntil([&] { return state->mode() == QLatin1String(row.mode); })) << state->mode().toStdString();
        EXPECT_EQ(model->status, row.from);
        // Past the wait for a refusal: still no success strip.
        QTest::qWait(FilesetActionsState::acceptanceWaitMs() + 200);
        // No error strip either: the area leaves the refusal to the status report, which is read
        // next, so the user is not told twice.
        EXPECT_EQ(strips.size(), 0);
        const FilesetStatusReport report = reportFilesetStatus(views.back()->model(), kiosk.translate());
        EXPECT_EQ(int(report.kind), int(FilesetStatusReport::Kind::error));
        EXPECT_EQ(report.text, row.told);
        // The badge goes by the unchanged status, so a refused request does not leave the fileset
        // marked as a problem.
        EXPECT_EQ(views.back()->statusBadge(), row.from == FS::installed ? "installed" : "");
    }
}

TEST_F(ActionArea, AnAreaNoLongerShownTellsNothing)
{
    QSignalSpy strips(&kiosk, &KioskAppState::snackBarRequested);
    const auto state = area({FS::installed});
    state->uninstall();
    // Disposed right after the press, before any answer could be handled. The request itself is
    // not taken back, as the list of sent requests shows.
    state->dispose();
    QTest::qWait(20);
    EXPECT_EQ(api.sent, QStringList{"uninstall 7"});
    EXPECT_EQ(strips.size(), 0);
    // The answer no longer changes the state either, so the mode stays where the press left it.
    EXPECT_EQ(state->mode(), "requesting");
}

// Both texts name the fileset by its title, so the user sees which one is about to be removed.
TEST_F(ActionArea, ConfirmationTexts)
{
    const auto state = area({FS::installed});
    EXPECT_EQ(state->confirmTitle(), "Uninstall Foo");
    EXPECT_EQ(state->confirmText(), "Are you sure you want to uninstall Foo?");
}

// The daemon's refusal for an account that is not signed in comes as its state (the fileset
// as it was, carrying why) and then the close of the connection: told as "not done" and why,
// whatever was asked, as a strip that the close does not take away.
TEST_F(ActionArea, TheDaemonsRefusalForASignedOutAccountIsToldAsNotDone)
{
    const struct {
        const char* name;
        FS from;
        void (FilesetInstallationStatusModel::*marked)();
    } rows[] = {
        {"install", FS::notInstalled, &FilesetInstallationStatusModel::requestInstallation},
        {"reinstall", FS::installed, &FilesetInstallationStatusModel::requestReinstallation},
        {"uninstall", FS::installed, &FilesetInstallationStatusModel::requestUninstallation},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No button is pressed in this test; the area is made for the view it adds, whose status
        // object is then driven by hand.
        const auto state = area({row.from});
        const auto model = views.back()->model().installationStatus;
        ((*model).*row.marked)();
        // The reason decides the kind here: another reason with the same unchanged status is
        // reported as an error that names the request, while this one gives refused and the same
        // text for all three requests.
        model->updateStatus(row.from, ServerApi::notSignedInReason());
        const FilesetStatusReport report = reportFilesetStatus(views.back()->model(), kiosk.translate());
        EXPECT_EQ(int(report.kind), int(FilesetStatusReport::Kind::refused));
        EXPECT_EQ(report.text,
                  "Not done: this account is not signed in on this computer. Sign in to install or change apps.");
    }
}

} // namespace

#include "admin/EmailInvitationTemplatePreferencesEMM.h"
#include "admin/EmailInvitationTemplatePreferencesVPP.h"

#include <gtest/gtest.h>

TEST(EmailInvitationTemplatePreferences, VppChecksPlaceholders)
{
    const EmailInvitationTemplatePreferencesVPP good("Join at {invite_url}", "Welcome");
    QList<QString> messages{"earlier"};
    EXPECT_TRUE(good.IsValid());
    EXPECT_TRUE(good.IsValid(messages));
    EXPECT_EQ(messages, (QList<QString>{"earlier", "WARNING: Subject can contain the text '{vpp_organization}'.",
                                        "WARNING: Body can contain the text '{vpp_organization}'."}));

    const EmailInvitationTemplatePreferencesVPP bad("", "Welcome");
    QList<QString> badMessages;
    EXPECT_FALSE(bad.IsValid(badMessages));
    ASSERT_EQ(badMessages.size(), 3);
    EXPECT_EQ(badMessages[0], "ERROR: Body MUST contain the text '{invite_url}'.");
}

TEST(EmailInvitationTemplatePreferences, EmmOnlyPlainCheckNeedsTheToken)
{
    const EmailInvitationTemplatePreferencesEMM emm("no token", "s");
    QList<QString> messages;
    EXPECT_FALSE(emm.IsValid());
    EXPECT_TRUE(emm.IsValid(messages));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(EmailInvitationTemplatePreferencesEMM("code {emm_frp_token}", "s").IsValid());
}

TEST(EmailInvitationTemplatePreferences, FromVariantKeepsTheServersEntriesAndAssignmentCopiesTwo)
{
    const QVariantMap server{{"subject", "S"}, {"body", "B"}, {"extra", 1}};
    const auto fromServer = EmailInvitationTemplatePreferencesVPP::fromVariant(server);
    EXPECT_EQ(fromServer.toVariant(), server);

    EmailInvitationTemplatePreferencesVPP target("x", "y");
    target = fromServer;
    EXPECT_EQ(target.toVariant(), (QVariantMap{{"subject", "S"}, {"body", "B"}}));
    EXPECT_FALSE(target == fromServer);
    EXPECT_TRUE(target == EmailInvitationTemplatePreferencesVPP("B", "S"));

    const auto empty = EmailInvitationTemplatePreferencesEMM::fromVariant({});
    EXPECT_TRUE(empty.toVariant().isEmpty());
    EXPECT_FALSE(empty.HasAnyContent());
    EXPECT_TRUE(empty.getSubject().isEmpty());
}

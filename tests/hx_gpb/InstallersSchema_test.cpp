#include "support/DescriptorTable.h"
#include "support/ProtocEncode.h"

#include "halvex/hx_gpb/InstallersInfo.pb.h"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

TEST(InstallersSchema, FileHeader)
{
    const auto* file = gpb_installer::InstallerInfo::descriptor()->file();
    EXPECT_EQ(file->name(), "halvex/hx_gpb/InstallersInfo.proto");
    EXPECT_EQ(file->package(), "gpb_installer");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_TRUE(file->options().has_optimize_for());
    EXPECT_EQ(file->options().optimize_for(), google::protobuf::FileOptions::SPEED);
    ASSERT_EQ(file->message_type_count(), 2);
    EXPECT_EQ(file->message_type(0)->name(), "InstallerInfo");
    EXPECT_EQ(file->message_type(1)->name(), "InstallerInfoList");
    ASSERT_EQ(file->enum_type_count(), 3);
    EXPECT_EQ(file->enum_type(0)->name(), "InstallerType");
    EXPECT_EQ(file->enum_type(1)->name(), "Severity");
    EXPECT_EQ(file->enum_type(2)->name(), "Platform");
}

TEST(InstallersSchema, DescriptorsMatchTables)
{
    // InstallerInfo
    hxtest::expectFields(gpb_installer::InstallerInfo::descriptor(), {
        {1, "unique_identifier", "required", "string", ""},
        {2, "version", "optional", "string", ""},
        {3, "pkg_name", "optional", "string", ""},
        {4, "locale", "optional", "string", ""},
        {5, "install_parameters", "optional", "string", ""},
        {6, "installer_type", "optional", "InstallerType", ""},
    });
    // InstallerInfoList
    hxtest::expectFields(gpb_installer::InstallerInfoList::descriptor(), {
        {1, "installer_info_list", "repeated", "InstallerInfo", ""},
    });
    // InstallerType
    hxtest::expectEnum(gpb_installer::InstallerType_descriptor(), {
        {1, "MacOSX_PKG"}, {2, "WindowsEXE"}, {3, "WindowsMSI"}, {4, "WindowsMSP"}, {5, "WindowsCBS"},
    });
    // Severity
    hxtest::expectEnum(gpb_installer::Severity_descriptor(), {
        {1, "kUnknownSeverity"}, {2, "kLowSeverity"}, {3, "kModerateSeverity"}, {4, "kImportantSeverity"}, {5, "kCriticalSeverity"},
    });
    // Platform
    hxtest::expectEnum(gpb_installer::Platform_descriptor(), {
        {0, "kMac"}, {1, "kWin"}, {2, "kIosMDM"}, {3, "kMacMDM"}, {4, "kWinOnline"}, {5, "kTvosMDM"}, {6, "kIpadosMDM"}, {7, "kVisionosMDM"}, {8, "kLinux"},
    });
}

TEST(InstallersSchema, InstallerInfoListMatchesProtocEncoding)
{
    QByteArray golden;
    QString error;
    ASSERT_TRUE(hxtest::protocEncode(QStringLiteral("halvex/hx_gpb/InstallersInfo.proto"),
                                     QStringLiteral("gpb_installer.InstallerInfoList"),
                                     hxtest::readTestData(QStringLiteral("hx_gpb/testdata/installer_info_list.txtpb")),
                                     &golden, &error))
        << qPrintable(error);
    gpb_installer::InstallerInfoList list;
    auto* pkg = list.add_installer_info_list();
    pkg->set_unique_identifier("com.example.office.pkg");
    pkg->set_version("16.80.1");
    auto* deb = list.add_installer_info_list();
    deb->set_unique_identifier("curl");
    deb->set_version("7.88.1-10+deb12u5");
    deb->set_pkg_name("curl");
    deb->set_installer_type(gpb_installer::WindowsMSI);
    EXPECT_EQ(list.SerializeAsString(), golden.toStdString());

    gpb_installer::InstallerInfoList parsed;
    ASSERT_TRUE(parsed.ParseFromArray(golden.constData(), golden.size()));
    EXPECT_FALSE(parsed.installer_info_list(0).has_installer_type());
    EXPECT_EQ(parsed.installer_info_list(0).installer_type(), gpb_installer::MacOSX_PKG);
    EXPECT_FALSE(parsed.installer_info_list(0).has_pkg_name());
}

TEST(InstallersSchema, ElementWithoutIdentifierFailsTheList)
{
    gpb_installer::InstallerInfoList list;
    list.add_installer_info_list()->set_version("1.0");
    EXPECT_FALSE(list.IsInitialized());
    gpb_installer::InstallerInfoList parsed;
    EXPECT_FALSE(parsed.ParseFromString(list.SerializePartialAsString()));
    EXPECT_TRUE(gpb_installer::InstallerInfoList().IsInitialized());
}

TEST(InstallersSchema, EnumRanges)
{
    EXPECT_EQ(gpb_installer::InstallerType_MIN, gpb_installer::MacOSX_PKG);
    EXPECT_FALSE(gpb_installer::InstallerType_IsValid(0));
    EXPECT_EQ(gpb_installer::Severity_MIN, gpb_installer::kUnknownSeverity);
    EXPECT_EQ(gpb_installer::Platform_MIN, gpb_installer::kMac);
    EXPECT_EQ(static_cast<int>(gpb_installer::kMac), 0);
    EXPECT_EQ(gpb_installer::Platform_Name(gpb_installer::kLinux), "kLinux");
}

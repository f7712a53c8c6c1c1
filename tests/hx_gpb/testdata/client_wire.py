#!/usr/bin/env python3
"""Hand-encodes client messages from their field tables (number, wire type), without any
schema file or protobuf library, and prints "<case> <hex>" per line. The field numbers here
are typed from the tables, so a renumbered or retyped field in the schema shows as a
difference."""
import sys


def varint(n):
    if n < 0:
        n += 1 << 64  # negative int32/int64: ten bytes, two's complement
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def key(number, wire):
    return varint((number << 3) | wire)


def uint(number, value):  # uint32, uint64, int32, int64, bool, enum
    return key(number, 0) + varint(int(value))


def text(number, value):
    data = value.encode("utf-8") if isinstance(value, str) else value
    return key(number, 2) + varint(len(data)) + data


def sub(number, *fields):
    return text(number, b"".join(fields))


CASES = {
    # Login: 1 client_name, 2 fingerprint, 3 root_free_space, 5 ipAddress, 6 client_version,
    # 7 serial_number.
    "login": [
        text(1, "B\u00fcro-Mac 7"),
        text(2, "8C1F0A4E-52D1-4B3A-9F77-0E6A1B2C3D4E"),
        uint(3, 123456789012),
        text(5, "192.168.10.42"),
        text(6, "5.2.1"),
        text(7, "C02XK1ABJG5H"),
    ],
    # FilesetStatus: 1 fs_revision_id, 2 status, 3 percentage, 5 version, 6 installType,
    # 7 scripts, 8 is_selected_by_default, 9 trigger_association_id.
    # FilesetScriptStatus: 1 file_id, 2 script_path, 3 activation_state, 4 execution_date,
    # 5 exit_code, 6 script_type (Installer = 1).
    "fileset_status": [
        uint(1, 501),
        uint(2, 4),
        uint(3, 100),
        uint(5, 3),
        uint(6, 1),
        sub(7, uint(1, 12), text(2, "/Library/Scripts/post.sh"), uint(3, 4), uint(4, 1700000123), uint(5, -1)),
        sub(7, uint(1, 0), text(2, "/tmp/Office.pkg"), uint(3, 8), uint(4, 1700000200), uint(5, 0), uint(6, 1)),
        uint(8, 0),
        uint(9, 9001),
    ],
    # FileToExecuteArray: 1 filesToExecute. FileToExecute: 1 id, 2 wait, 3 wait_minutes,
    # 4 dos_window, 5 arguments, 6 wait_seconds, 7 env_variables. EnvironmentVariable: 1 name,
    # 2 value.
    "file_to_execute_array": [
        sub(1, uint(1, 12), uint(2, 0), text(5, "--quiet"), text(5, "two words"),
            sub(7, text(1, "HX_MODE"), text(2, "silent"))),
        sub(1, uint(1, 13), uint(3, 2), uint(4, 0), uint(6, 5)),
    ],
    # TickleResponse: 1 last_model_version, 2 user_locked, 3 inventory_settings, 4 mdm_settings,
    # 5 reinstall_filesets (unpacked), 7 allow_user_data_collection, 9 state, 10 management_mode,
    # 11 current_client_name, 12 reinstall_filesets_with_dependencies_list, 13 feature_flags,
    # 14 scheduled_for_upgrade, 15 available_upgrader_version, 16 available_client_version,
    # 17 available_client_version_revision. DjangoServerData: 1 host, 2 server_ssl_port,
    # 5 enable_server. FilesetIdList: 1 top_fs, 2 dependencies (unpacked). FeatureFlags:
    # 1 kiosk_policy_enabled, 3 is_http_filesets_enabled.
    "tickle_response": [
        uint(1, 812),
        uint(2, 0),
        sub(3, text(1, "inventory.example.com"), uint(2, 443)),
        sub(4, text(1, "mdm.example.com"), uint(5, 0)),
        uint(5, 17),
        uint(5, 18),
        uint(7, 0),
        uint(9, 2),
        uint(10, 1),
        text(11, "lab-07"),
        sub(12, uint(1, 4001), uint(2, 4002), uint(2, 4002), uint(2, 4003)),
        sub(13, uint(1, 0), uint(3, 1)),
        uint(14, 1),
        text(15, "1.4.0"),
        text(16, "5.3.0"),
        text(17, "r1234"),
    ],
    # UserManifest: 1 model_number, 2 user_id, 3 macAddresses, 4 serialNumber, 5 client_name,
    # 10 filesets, 12 restrictions, 14 excluded_deployments (unpacked), 15 single_apply_configs.
    # UserManifestFileset: 1 revision_id, 2 version, 4 kiosk, 5 download_time, 6 activate_time,
    # 7 passive_time, 8 delete_time, 9 dependencies, 10 applink_id, 11 license_assignment
    # (kAssignLicenseToDevice = 2), 12 applink_type, 13 reboot_deadline_time, 14 critical_level,
    # 15 id, 16 revision_selected_by_default, 17 distance_to_target, 18 association_id,
    # 19 fileset_name, 20 fileset_revision_name, 21 allowed_timeslot_id, 22 allowed_timeslot,
    # 23 deployment_id. UserFilesetDependency: 1 fileset_revision_id, 2 version, 3 fileset_id,
    # 4 revision_selected_by_default. UserManifestRestriction: 1 bundle_id, 2 fileset_revision_id,
    # 3 fileset_version, 5 fileset_id, 6 distance_to_target, 7 association_id, 8 deployment_id,
    # 9 is_unique. UserManifestSingleApplyDDMConfig: 1 bundle_id, 2 fileset_revision_id,
    # 3 fileset_version, 4 fileset_id, 5 distance_to_target, 6 association_id.
    "user_manifest": [
        uint(1, 812),
        uint(2, 9000000001),
        text(3, "00:11:22:33:44:55"),
        text(4, "C02XK1ABJG5H"),
        text(5, "lab-07"),
        sub(10, uint(1, 501), uint(2, 3), uint(4, 1), uint(5, 1700000000), uint(6, 1700003600),
            uint(7, 0), uint(8, 1800000000),
            sub(9, uint(1, 502), uint(2, 1), uint(3, 60), uint(4, 1)),
            uint(10, 77), uint(11, 2), uint(12, 3), uint(13, 1700090000), uint(14, 2), uint(15, 50),
            uint(16, 0), uint(17, 1), uint(18, 9001), text(19, "Office"), text(20, "Office 16.80"),
            uint(21, 5), text(22, "BEGIN:VCALENDAR\nEND:VCALENDAR\n"), uint(23, 12345678901)),
        sub(10, uint(1, 66)),
        sub(12, text(1, "com.example.blocked"), uint(2, 700), uint(3, 2), uint(5, 70), uint(6, 0),
            uint(7, 9100), uint(8, 42), uint(9, 0)),
        uint(14, 42),
        uint(14, 43),
        sub(15, text(1, "com.example.ddm"), uint(2, 800), uint(3, 4), uint(4, 80), uint(5, 2),
            uint(6, 9200)),
    ],
}

if __name__ == "__main__":
    for name in sys.argv[1:] or CASES:
        print(name, b"".join(CASES[name]).hex())

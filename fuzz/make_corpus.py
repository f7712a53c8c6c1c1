#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/.

Inputs that showed a fault stay in the folders (named for the fault); the others come from
the generators the tests use (the legacy record and header builders,
protoc over the schema fixtures, plistlib, the openssl command) and from the tests' JSON
fixtures, framed the way each target reads its input. Certificates and keys are new on
every run, so the committed seeds are one run's output; rerun only to change the seeds.

usage: fuzz/make_corpus.py [BUILD_DIR]   (BUILD_DIR holds hx_gpb's generated files; default build)
"""
import hashlib
import json
import os
import plistlib
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, 'fuzz', 'corpus')
TESTS = os.path.join(ROOT, 'tests')


def chunk(data):
    return struct.pack('>H', len(data)) + data


def run(*args, stdin=None):
    return subprocess.run(args, input=stdin, check=True, capture_output=True).stdout


def tool(path, *args):
    return run(sys.executable, os.path.join(TESTS, path), *args)


class Target:
    def __init__(self, name):
        # Inputs that once showed a fault are kept beside the generated ones.
        self.folder = os.path.join(CORPUS, name)
        os.makedirs(self.folder, exist_ok=True)

    def add(self, name, data):
        with open(os.path.join(self.folder, name), 'wb') as f:
            f.write(data)


def read(path):
    with open(os.path.join(ROOT, path), 'rb') as f:
        return f.read()


# --- readers that existed before the seeds ---------------------------------------------------

def legacy_records():
    fixtures = {
        'HXUserManifest_fuzz': ['manifest', 'built_manifest', 'built_imaging_manifest', 'manifest_restrictions_only'],
        'HXFilesetContainer_fuzz': ['container'],
        'HXACE_fuzz': ['ace', 'ace_null_array'],
        'HXRegDiff_fuzz': ['regdiff_header', 'regdiff_key', 'regdiff_value_old', 'regdiff_value_v2'],
        'MonitorRecords_fuzz': ['monitor_request', 'monitor_reply', 'monitor_reply_dirty_pad'],
        'FilterMatch_fuzz': ['filter_wide', 'filter_narrow'],
    }
    for target, names in fixtures.items():
        t = Target(target)
        for name in names:
            data = tool('core/foundation/records/testdata/make_records.py', name)
            if target == 'HXUserManifest_fuzz':
                for version in range(3):
                    t.add('%s_v%d' % (name, version), bytes([version]) + data)
            else:
                t.add(name, data)


def headers():
    t = Target('DravikHeaders_fuzz')
    for name in ['request_default', 'request_download_container', 'request_download_all', 'reply_v1_file_info',
                 'reply_v2_download', 'reply_v2_missing_file', 'server_reply_status']:
        t.add(name, tool('core/transport/testdata/dravik_headers.py', name))


def encode(build, message, txtpb):
    include = os.path.join(ROOT, 'hx_gpb')
    files = [f for f in os.listdir(os.path.join(include, 'halvex', 'hx_gpb')) if f.endswith('.proto')]
    return run('protoc', '-I' + include, '--encode=' + message,
               *['halvex/hx_gpb/' + f for f in sorted(files)], stdin=txtpb)


def frames(build):
    t = Target('GPBFrame_fuzz')
    props = encode(build, 'gpb_server.FilesetPropertiesList', b'')
    kiosk = encode(build, 'gpb_kiosk.KioskCategoryResponse', b'')
    framed = struct.pack('>I', len(props)) + props + struct.pack('>I', len(kiosk)) + kiosk
    t.add('binary_frames', b'\xff' + framed)
    t.add('binary_frames_small_limit', b'\x01' + framed)
    text = b'{"hash": "abc"}'
    t.add('json_frame', b'\xff' + struct.pack('>I', len(text)) + text)
    t.add('length_past_limit', b'\x00' + struct.pack('>I', 0x7FFFFFFC) + b'x')

    f = Target('FramesAndPlistFiles_fuzz')
    f.add('frame_empty', b'\x00\x00\x00')
    f.add('frame_properties', b'\x00' + struct.pack('>H', len(props)) + props + b'tail')
    f.add('frame_cut', b'\x00\x00\x40' + b'\x0a\x05abc')
    f.add('frame_unknown_field', b'\x00\x00\x06' + b'\xf8\x01\x01\x0a\x01x')
    return f


def plists(f):
    p = Target('PListDocument_fuzz')
    fixtures = ['core/inventory/testdata/SystemVersion-14.5.plist',
                'core/inventory/testdata/SystemVersion-13.6.7-binary.plist',
                'core/inventory/testdata/ServerApp-Info.plist',
                'core/fileset/testdata/windows-script-fileset.plist']
    for path in fixtures:
        data = read('tests/' + path)
        p.add(os.path.basename(path), data)
        f.add('file_' + os.path.basename(path), b'\x01' + data)
    mixed = {'name': 'Bell\x07 and tab\t', 'list': [1, 2.5, True, b'\x00\x01'], 'nested': {'k': 'v'}}
    binary = plistlib.dumps(mixed, fmt=plistlib.FMT_BINARY)
    p.add('binary_control_characters', binary)
    f.add('file_binary_control_characters', b'\x01' + binary)
    xml = plistlib.dumps({'text': 'plain'}, fmt=plistlib.FMT_XML).replace(b'plain', b'pl\x01ain\x1f')
    p.add('xml_control_characters', xml)
    f.add('file_xml_control_characters', b'\x01' + xml)


def texts():
    t = Target('HalvexVersion_fuzz')
    for text in ['17.0.1', '17.0.1.1234', '9.9', '', '1..2', '65536.1.1']:
        t.add('version_' + (text or 'empty'), text.encode())
    j = Target('JsonHelpers_fuzz')
    j.add('client', read('tests/model/testdata/macos_client_with_unknown_keys.json'))
    j.add('escapes', b'{"a": "\\u00e9\\n\\"", "b": [1e308, -0, null]}')
    m = Target('MiniXml_fuzz')
    m.add('entries', b'<port>3<end>abc<a>1<b>')
    m.add('hex', b'<a 0x4>41424344')


def relay():
    t = Target('RelayRequests_fuzz')
    t.add('records', b'\x00' + tool('core/foundation/records/testdata/make_records.py', 'container'))
    t.add('properties', b'\x01' + struct.pack('>I', 3) + b'abc')
    t.add('monitor_xml', b'\x02<command 0x4>73746174')
    t.add('monitor_json', b'\x03{"command": "status", "clients": [1, 2]}')


# --- readers of server replies ---------------------------------------------------------------

def http():
    t = Target('HttpReply_fuzz')
    held = b'0123456789'
    # resumed download: status, sink, origin, range form, requested, content range
    t.add('partial_continues', b'\x00\x00' + chunk(held) + bytes([10, 0, 10, 1]) + b'bytes 10-19/20')
    t.add('partial_elsewhere', b'\x00\x00' + chunk(held) + bytes([10, 0, 10, 1]) + b'bytes 0-19/20')
    t.add('partial_unreadable', b'\x00\x00' + chunk(held) + bytes([10, 0, 10, 1]) + b'bytes */20')
    t.add('whole_restarts', b'\x00\x01' + chunk(held) + bytes([10, 0, 4, 0]))
    t.add('whole_for_closed_range', b'\x00\x01' + chunk(held) + bytes([10, 1, 4, 9, 0]))
    t.add('our_range_unreadable', b'\x00\x00' + chunk(held) + bytes([10, 2]) + chunk(b'bytes=-5') + b'\x00')
    # Retry-After and a JSON error body
    t.add('retry_after_seconds', b'\x01' + chunk(b'Server') + chunk(b'nginx') + chunk(b' 120 ') +
          b'{"detail": "Try later"}')
    t.add('retry_after_date', b'\x01' + chunk(b'') + chunk(b'') + chunk(b'Wed, 21 Oct 2015 07:28:00 GMT') +
          b'{"message": ""}')
    t.add('retry_after_negative', b'\x01' + chunk(b'') + chunk(b'') + chunk(b'-1') + b'[1]')


def http_answers():
    t = Target('HttpResponse_fuzz')
    # piece size, a second byte making it bytes or KiB, stall pattern, body read size, the answer
    answers = {
        'length': b'HTTP/1.1 200 OK\r\nContent-Length: 5\r\nLast-Modified: Wed, 21 Oct 2015 07:28:00 GMT\r\n\r\nhello',
        'chunked': b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;a=b\r\nhello\r\n1\r\n!\r\n0\r\nX: y\r\n\r\n',
        'interim_then_partial': b'HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 206 Partial Content\r\n'
                                b'Content-Range: bytes 10-19/20\r\nContent-Length: 10\r\n\r\n0123456789',
        'until_close': b'HTTP/1.0 200 OK\r\nServer: old\r\n\r\nall of it',
        'error_body': b'HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: 26\r\n\r\n'
                      b'{"detail":"no such thing"}',
        'redirect': b'HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n'
                    b'Content-Length: 0\r\n\r\n',
        'cut_body': b'HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort',
        'lengths_differ': b'HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!',
        'folded_and_lf_only': b'HTTP/1.1 200 OK\nX-Long: one\n two\nContent-Length: 2\n\nok',
        'bad_chunk': b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n0\r\n\r\n',
    }
    for name, answer in answers.items():
        t.add(name + '_whole', bytes([63, 0, 0, 199]) + answer)
        t.add(name + '_bytewise', bytes([0, 1, 0x55, 6]) + answer)


def server_json():
    t = Target('ServerJson_fuzz')
    t.add('component_schema', b'\x00' + read('tests/model/testdata/component_schema.json'))
    t.add('component_base_loop', b'\x00' + json.dumps({
        'A': {'base_component': 'B', 'fields': [{'column': 'a', 'type': 'B'}]},
        'B': {'base_component': 'A', 'parent': 'A', 'fields': [{'column': 'b', 'type': 'int'}]}}).encode())
    t.add('field_types', b'\x01' + json.dumps({
        'ip': {'list': [['eq', 'is'], ['ne', 'is not']], 'is': 'eq', 'isnot': 'ne', 'incompatible_units': ['minutes']},
        'timespan': {'list': ['lt', [], ['within', 'within the last', 'timespan']], 'default': 'within',
                     'units': ['seconds', 'minutes', 'days'], 'default_unit': 'days'}}).encode())
    t.add('report_metadata', b'\x02' + json.dumps([
        {'type': 1, 'name': 'Licences', 'description': 'All licences'},
        {'type': 300, 'name': 'Out of range'}, {'type': -1}, {'type': 2.5}]).encode())
    t.add('mail_smtp', b'\x03' + json.dumps(
        {'provider': 'smtp', 'host': 'mail.example', 'port': 587, 'use_tls': True, 'username': 'u',
         'password': ''}).encode())
    t.add('mail_google', b'\x03' + json.dumps(
        {'provider': 'google', 'google': {'client_id': 'cid', 'client_secret': '', 'has_token': True},
         'client_id': 12, 'mac_address': ['aa:bb'], 'fileset_ids': [1, 'x', None], 'enabled': True,
         'subject': 'Hello {organization}', 'body': 'Join'}).encode())
    t.add('mail_m365', b'\x03' + json.dumps(
        {'provider': 'm365', 'm365': {'client_id': 'c', 'client_secret': 's', 'tenant_id': 't'}}).encode())
    client = read('tests/model/testdata/macos_client_with_unknown_keys.json')
    t.add('macos_client', b'\x04' + client)
    t.add('client_list', b'\x04[' + client + b', 7, {"applications": "not a list"}]')
    records = os.path.join(TESTS, 'model', 'testdata', 'records')
    for name in ['ReportDefinition.json', 'DesktopClient.json']:
        if os.path.exists(os.path.join(records, name)):
            t.add('record_' + name[:-5], b'\x04' + read('tests/model/testdata/records/' + name))
    md5 = hashlib.md5(b'package').hexdigest()
    t.add('trusted_hashes', b'\x05' + json.dumps({'hashes': ['0' * 32, md5]}).encode())
    t.add('trusted_hashes_upper', b'\x05' + json.dumps({'hashes': [md5.upper()]}).encode())
    t.add('trusted_hashes_not_list', b'\x05' + json.dumps({'hashes': md5}).encode())
    t.add('edit_lock_owner', b'\x06' + json.dumps(
        {'resource': 'device:12', 'owner': {'user_id': 7, 'session_key_hash': 'h'}, 'watchers': [{'user_id': 8}]}).encode())
    t.add('edit_lock_owner_as_text', b'\x06' + json.dumps(
        {'resource': 'fileset:3', 'owner': {'user_id': '15', 'session_key_hash': 'h'}}).encode())
    t.add('edit_lock_owner_not_a_user', b'\x06'
          + b'{"resource": "model_revert", "owner": {"user_id": -1}, "watchers": []}')
    t.add('edit_lock_owner_past_double', b'\x06'
          + b'{"resource": "report:3", "owner": {"user_id": 9007199254740993}}')
    t.add('edit_lock_list', b'\x06' + json.dumps({'results': [
        {'resource': 'device:12', 'owner': {'user_id': 1e300}},
        {'resource': 'device:13', 'owner': {'user_id': '-5'}, 'watchers': [{'user_id': 2}]}]}).encode())


def openssl(*args, stdin=None):
    return run('openssl', *args, stdin=stdin)


def pki(folder):
    def path(name):
        return os.path.join(folder, name)
    openssl('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
            '-keyout', path('ca.key'), '-out', path('ca.crt'), '-days', '3650', '-subj', '/CN=Clients CA',
            '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=keyCertSign,cRLSign')
    openssl('genpkey', '-algorithm', 'EC', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-out', path('device.key'))
    openssl('req', '-new', '-key', path('device.key'), '-subj', '/CN=device-1', '-out', path('device.csr'))
    with open(path('ext'), 'w') as f:
        f.write('subjectAltName=DNS:device-1\nextendedKeyUsage=clientAuth\n')
    openssl('x509', '-req', '-in', path('device.csr'), '-CA', path('ca.crt'), '-CAkey', path('ca.key'),
            '-set_serial', '0x1F2E3D4C5B6A79880123456789ABCDEF', '-days', '800', '-extfile', path('ext'),
            '-out', path('device.crt'))
    # A revocation list signed by the CA, revoking another serial.
    os.makedirs(path('db'))
    open(path('db/index'), 'w').close()
    with open(path('db/crlnumber'), 'w') as f:
        f.write('01\n')
    with open(path('ca.cnf'), 'w') as f:
        f.write('[ca]\ndefault_ca=d\n[d]\ndatabase=%s\ncrlnumber=%s\ndefault_md=sha256\n'
                'default_crl_days=30\n' % (path('db/index'), path('db/crlnumber')))
    openssl('ca', '-gencrl', '-config', path('ca.cnf'), '-keyfile', path('ca.key'), '-cert', path('ca.crt'),
            '-out', path('ca.crl'))
    openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', path('other.key'), '-out',
            path('other.crt'), '-days', '30', '-subj', '/CN=Other')
    openssl('genpkey', '-algorithm', 'EC', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-out', path('new.key'))
    openssl('pkey', '-in', path('device.key'), '-pubout', '-out', path('device.pub'))
    openssl('pkey', '-in', path('device.key'), '-pubout', '-outform', 'DER', '-out', path('device.pub.der'))
    openssl('pkcs8', '-topk8', '-nocrypt', '-in', path('other.key'), '-outform', 'DER', '-out', path('other.p8.der'))
    return {name: open(path(name), 'rb').read() for name in os.listdir(folder) if os.path.isfile(path(name))}


def certificates(m):
    t = Target('CertificateReplies_fuzz')

    def seed(name, selector, status, key=b'', cert=b'', ca=b'', crl=b'', reply=b''):
        t.add(name, bytes([selector, status]) + chunk(key) + chunk(cert) + chunk(ca) + chunk(crl) + reply)

    key, cert, ca, crl = m['device.key'], m['device.crt'], m['ca.crt'], m['ca.crl']
    seed('ca_for_clients', 0, 0, key, cert, ca)
    seed('ca_for_clients_foreign', 0, 0, key, cert, m['other.crt'])
    seed('fetched_certificate', 1, 0, key, b'', ca, crl, cert)
    seed('fetched_refused', 1, 4, key, b'', ca, crl, b'{"csr_pending": true}')
    seed('renewed_same_key', 2, 0, key, cert, ca, b'', cert)
    seed('renewed_foreign_certificate', 2, 1, key, cert, ca, m['new.key'], m['other.crt'])
    seed('signing_request_answer', 3, 0, key, b'', ca, crl,
         json.dumps({'certificate': cert.decode()}).encode())
    seed('signing_request_refused', 3, 2, key, b'', ca, crl, b'{"csr_already_existed": true}')
    seed('chain_extension', 4, 0, b'', cert, b'', b'', ca)
    seed('chain_extension_foreign', 4, 0, b'', cert, b'', b'', m['other.crt'])
    seed('trusted_folder', 5, 0, b'', b'', m['other.crt'], b'', ca)
    seed('checks_and_serials', 6, 0, b'', b'', ca, crl, cert + m['other.crt'])


def crypto(m):
    t = Target('CryptoHelpers_fuzz')
    key, iv = bytes(range(32)), bytes(range(12))
    t.add('nats_payload', b'\x00' + chunk(key) + chunk(iv) + chunk(b'\x00' * 16) + b'ciphertext')
    t.add('nats_short_key', b'\x00' + chunk(key[:8]) + chunk(iv) + chunk(b'') + b'x')
    t.add('rsa_decrypt', b'\x01\x00' + bytes(256))
    t.add('rsa_key', b'\x01\x01' + m['other.p8.der'])
    t.add('aes_decrypt', b'\x02' + chunk(key) + chunk(bytes(16)) + bytes(32))
    t.add('aes_short_iv', b'\x02' + chunk(key) + chunk(bytes(4)) + bytes(16))
    t.add('encapsulated_key', b'\x03' + chunk(bytes(1088)) + bytes(72))
    t.add('signature_own_key', b'\x04\x01' + chunk(b'data') + bytes.fromhex('3006020101020101'))
    t.add('signature_peer_key', b'\x04\x00' + chunk(b'data') + m['device.pub'])
    t.add('key_agreement_pem', b'\x05' + m['device.pub'])
    t.add('key_agreement_der', b'\x05' + m['device.pub.der'])
    t.add('key_loader_private', b'\x06' + m['device.key'])
    t.add('key_loader_rsa', b'\x06' + m['other.key'])
    t.add('key_loader_garbage', b'\x06-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n')


def certificate_data(m):
    t = Target('CertificateData_fuzz')
    t.add('crl', m['ca.crl'])
    t.add('chain', m['device.crt'] + m['ca.crt'])
    t.add('der', openssl('x509', '-outform', 'DER', stdin=m['ca.crt']))


def smart_groups_and_portal():
    t = Target('SmartGroupReader_fuzz')
    folder = os.path.join(TESTS, 'admin', 'smartgroup', 'testdata')
    for name in ['nested.json', 'legacy_nested.bin', 'legacy_one_child.bin', 'legacy_values.bin', 'every_field.json']:
        if os.path.exists(os.path.join(folder, name)):
            t.add(name.replace('.', '_'), read('tests/admin/smartgroup/testdata/' + name))
    p = Target('PortalLink_fuzz')
    messages = [b'{"msgType":"verifyResp"}',
                '{"msgType":"controllerState","controllerState":{"statusText":"Z\u00fcrich"}}'.encode(),
                b'{"msgType":"newUserNotifications","newUserNotifications":{}}']
    framed = b''.join(struct.pack('>I', len(m)) + m for m in messages)
    p.add('three_frames_whole', b'\x10' + framed)
    p.add('three_frames_byte_by_byte', b'\x00' + framed)
    p.add('length_past_the_end', b'\x03' + struct.pack('>I', 1 << 30) + b'{}')
    for name in ['client_status.json', 'controller_state.json', 'general_information.json']:
        body = read('tests/portal/testdata/' + name)
        p.add('frame_' + name[:-5], b'\x07' + struct.pack('>I', len(body)) + body)


def installer_archives():
    """Small archives made by bsdtar and dpkg-deb for the zip, flat-package and Debian readers."""
    with tempfile.TemporaryDirectory() as folder:
        def put(relative, data):
            path = os.path.join(folder, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as f:
                f.write(data)

        def made(*args):
            run(*args)

        put('src/a.txt', b'alpha\n')
        put('src/d/b.txt', b'beta\n' * 20)
        os.symlink('a.txt', os.path.join(folder, 'src', 'link'))
        z = Target('ZipArchive_fuzz')
        made('bsdtar', '--format', 'zip', '-cf', os.path.join(folder, 'plain.zip'), '-C', os.path.join(folder, 'src'),
             'a.txt', 'd', 'link')
        z.add('files_folder_link', read_abs(os.path.join(folder, 'plain.zip')))
        made('bsdtar', '--format', 'zip', '-P', '-cf', os.path.join(folder, 'escape.zip'), '-C', os.path.join(folder, 'src'),
             '-s', '|^a.txt$|../evil.txt|', 'a.txt')
        z.add('parent_entry', read_abs(os.path.join(folder, 'escape.zip')))
        made('bsdtar', '--format', 'zip', '--options', 'zip:compression=store', '-cf', os.path.join(folder, 'store.zip'),
             '-C', os.path.join(folder, 'src'), 'a.txt')
        z.add('stored', read_abs(os.path.join(folder, 'store.zip')))

        put('pkg/Distribution', b'<installer-gui-script/>')
        put('pkg/a.pkg/PackageInfo', b'<?xml version="1.0"?><pkg-info identifier="com.example.a" version="1.0"/>')
        put('pkg/b.pkg/PackageInfo', b'<pkg-info identifier="com.example.b"><payload/></pkg-info>')
        x = Target('XarPackage_fuzz')
        made('bsdtar', '--format', 'xar', '-cf', os.path.join(folder, 'product.pkg'), '-C', os.path.join(folder, 'pkg'),
             'Distribution', 'a.pkg', 'b.pkg')
        x.add('two_components', read_abs(os.path.join(folder, 'product.pkg')))

        d = Target('DebianPackage_fuzz')
        for compression in ('gzip', 'xz', 'zstd', 'none'):
            tree = os.path.join(folder, 'deb-' + compression)
            put(os.path.join(tree, 'DEBIAN', 'control'),
                b'Package: seed\nVersion: 1:2.3-4\nArchitecture: all\nMaintainer: x <x@example.com>\nDescription: d\n')
            put(os.path.join(tree, 'usr', 'share', 'doc', 'seed', 'readme'), b'payload\n')
            out = tree + '.deb'
            made('dpkg-deb', '-Z' + compression, '--root-owner-group', '--build', tree, out)
            d.add('control_' + compression, read_abs(out))


def read_abs(path):
    with open(path, 'rb') as f:
        return f.read()


def security_descriptors():
    """Descriptor byte forms: QDataStream big-endian words and byte arrays."""
    t = Target('SecurityDescriptor_fuzz')

    def array(b):
        return b'\xff\xff\xff\xff' if b is None else struct.pack('>I', len(b)) + b

    def ace(words, sid):
        w = [0] * 31
        for k, v in words.items():
            w[k] = v
        return struct.pack('>31I', *w) + array(sid)

    def descriptor(form, owner, group, entries):
        return (struct.pack('>4I', len(owner or b''), len(group or b''), len(entries), form)
                + array(owner) + array(group) + b''.join(entries))

    allow = ace({0: 1, 1: 501, 3: 1, 4: 1, 5: 124, 6: 16, 8: 1, 9: 1}, bytes(range(16)))
    deny = ace({0: 2, 2: 20, 5: 124, 6: 8, 11: 1, 21: 1, 22: 1}, b'S-1-5-18')
    t.add('empty', b'')
    t.add('form_only', descriptor(1, None, None, []))
    t.add('sid_owner_two_entries', descriptor(2, b'S-1-5-21-1-2-3-500', b'S-1-5-32-544', [allow, deny]))
    t.add('count_past_the_end', descriptor(1, bytes(16), bytes(16), [allow])[:8] + b'\xff\xff\xff\xff'
          + descriptor(1, bytes(16), bytes(16), [allow])[12:])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build')
    legacy_records()
    headers()
    plist_target = frames(build)
    plists(plist_target)
    texts()
    relay()
    http()
    http_answers()
    server_json()
    with tempfile.TemporaryDirectory() as folder:
        material = pki(folder)
    certificates(material)
    crypto(material)
    certificate_data(material)
    smart_groups_and_portal()
    installer_archives()
    security_descriptors()


if __name__ == '__main__':
    main()

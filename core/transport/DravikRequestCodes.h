#pragma once
// The four-character request codes and download sub-types of the binary request protocol.
// A code travels as its four ASCII bytes, first character first, i.e. as the 32-bit value a
// big-endian read of them gives; that value is what the code compares.

#include "core/foundation/records/RecordStream.h"

#include <QString>
#include <QtGlobal>

namespace HX::dravik {

using HX::records::fourCC;

constexpr quint32 kMagic = fourCC("Kemu");

constexpr quint32 DR_SERVER_LOGON_2 = fourCC("F2BL");
constexpr quint32 DR_SERVER_IMAGING_LOGON = fourCC("HXIL");
constexpr quint32 DR_SERVER_SEND_TICKLE = fourCC("HXtk");
constexpr quint32 DR_SERVER_GET_RESTRICTIONS = fourCC("HXgr");
constexpr quint32 DR_GET_KIOSK_CATEGORY_LIST = fourCC("FKCL");
constexpr quint32 DR_GET_KIOSK_FILESET_INFO_LIST = fourCC("FSil");
constexpr quint32 DR_SERVER_SEND_IDENTITY = fourCC("FSsi");
constexpr quint32 DR_SERVER_SEND_FULL_STATUS_2 = fourCC("fsV2");
constexpr quint32 DR_SERVER_SEND_FS_STATUS = fourCC("ssV2");
constexpr quint32 DR_SERVER_SEND_SOFTWARE_UPDATE_LIST = fourCC("Fsul");
constexpr quint32 DR_REQUEST_GET_FS_PROPERTIES_LIST = fourCC("FSpt");
constexpr quint32 DR_REQUEST_DOWNLOAD_FILE_2 = fourCC("dlFI");
constexpr quint32 DR_REQUEST_DOWNLOAD_FILE = fourCC("dlFi");
constexpr quint32 DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES = fourCC("dLAF");
constexpr quint32 DR_REQUEST_FILE_INFO_2 = fourCC("gFIN");
constexpr quint32 DR_REQUEST_FILE_INFO = fourCC("gFIn");
constexpr quint32 DR_SESSION_INIT = fourCC("FBSI");
constexpr quint32 DR_SESSION_HEARTBEAT = fourCC("FBHB");
constexpr quint32 DR_DRAVIK_GET_STATUS = fourCC("HXBg");
constexpr quint32 DR_DRAVIK_GET_PREFS = fourCC("HXGP");
constexpr quint32 DR_DRAVIK_WRITE_PREFS = fourCC("HXwP");
constexpr quint32 DR_SERVER_DRAVIK_PREFS = fourCC("HXbp");
constexpr quint32 DR_SERVER_SEND_STATUS = fourCC("HXss");

// Download sub-types (DravikRequest::subType).
constexpr quint8 kREQUEST_DATA_FORK = 'D';
constexpr quint8 kREQUEST_FILESET_CONTAINER = 'F';
constexpr quint8 kREQUEST_IMAGING_MANIFEST = 'I';
constexpr quint8 kREQUEST_USER_MANIFEST = 'M';
constexpr quint8 kREQUEST_RESOURCE_FORK = 'R';
constexpr quint8 kREQUEST_FILTER_MANIFEST = 'S';
constexpr quint8 kREQUEST_FS_PROPERTIES = 'P';

// The code as its four characters, first character first, for log lines.
QString codeLetters(quint32 code);

} // namespace HX::dravik

// Whether a request with this code may be sent over the message bus (its 32-byte header
// followed by its body as the payload; the reply payload reads as if from the socket).
bool isNatsCompatible(unsigned code);
